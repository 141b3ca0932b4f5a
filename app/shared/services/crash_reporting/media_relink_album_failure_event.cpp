#include "shared/services/crash_reporting/media_relink_album_failure_event.h"

#include "shared/services/crash_reporting/crash_event_reduction.h"

#include <QRegularExpression>

namespace velmo {

namespace {

// One album-pick log line, whole: the step, the transcript id, then either the mount state and
// whether files were picked, or an error code of 1 to 80 letters, digits, "_", ".", blanks and
// "-".
const QRegularExpression &albumPickLine()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\[") + QLatin1String(kMediaRelinkLogTag) +
        QStringLiteral("\\] media_relink_pick_album_(start|done|error|skip_no_path|skip_unmounted)"
                       " transcriptId=([0-9]+)"
                       "(?: mounted=(true|false) hasFiles=(true|false)"
                       "| errorCode=([A-Za-z0-9_. -]{1,80}))?")));
    return pattern;
}

std::optional<CrashBreadcrumb> albumPickBreadcrumb(const CrashBreadcrumb &breadcrumb)
{
    const QRegularExpressionMatch line =
        albumPickLine().match(breadcrumb.message.value_or(QString()));
    if (!line.hasMatch())
        return std::nullopt;
    bool isNumber = false;
    const qint64 transcriptId = line.captured(2).toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;

    CrashBreadcrumb kept;
    kept.timestamp = breadcrumb.timestamp;
    kept.category = QStringLiteral("media_relink.album");
    kept.message = QStringLiteral("media_relink_pick_album_") + line.captured(1);
    kept.level = CrashLevel::debug;
    kept.data["transcript_id"] = json::toValue(transcriptId);
    if (line.hasCaptured(3)) {
        kept.data["mounted"] = json::toValue(line.captured(3) == QLatin1String("true"));
        kept.data["has_files"] = json::toValue(line.captured(4) == QLatin1String("true"));
    }
    if (line.hasCaptured(5))
        kept.data["error_code"] = json::toValue(line.captured(5));
    return kept;
}

} // namespace

std::optional<CrashEvent> sanitizeMediaRelinkAlbumFailureEvent(const CrashEvent &event)
{
    if (formattedMessageText(event) != QLatin1String(kMediaRelinkAlbumFailureMessage))
        return std::nullopt;

    CrashEvent copy = crashEventIdentity(event);
    copy.message = event.message;
    copy.fingerprint = event.fingerprint;
    copy.contexts =
        keptContexts(event.contexts, {"app", "device", "os", "runtimes", "media_relink"});
    copy.user = userIdOnly(event.user);
    for (const QString &tag :
         {QStringLiteral("media_relink.error_code"), QStringLiteral("media_relink.stage")}) {
        if (auto value = event.tags.value(tag))
            copy.tags.insert(tag, *value);
    }
    for (const CrashBreadcrumb &breadcrumb : event.breadcrumbs) {
        if (auto kept = albumPickBreadcrumb(breadcrumb))
            copy.breadcrumbs.append(*kept);
    }
    return copy;
}

} // namespace velmo
