#include "shared/services/crash_reporting/baidu_netdisk_failure_event.h"

#include "shared/services/crash_reporting/crash_event_reduction.h"

#include <QStringList>

namespace velmo {

namespace {

const QStringList &stageNames()
{
    static const QStringList names = {QStringLiteral("authStatus"), QStringLiteral("authUrl"),
                                      QStringLiteral("oauth"), QStringLiteral("token"),
                                      QStringLiteral("files")};
    return names;
}

const QStringList &kindNames()
{
    static const QStringList names = {
        QStringLiteral("api"),         QStringLiteral("invalidResponse"),
        QStringLiteral("cancelled"),   QStringLiteral("oauthRejected"),
        QStringLiteral("missingCode"), QStringLiteral("webviewUnavailable"),
        QStringLiteral("platform"),    QStringLiteral("unexpected"),
    };
    return names;
}

const QStringList &reasonNames()
{
    static const QStringList names = {
        QStringLiteral("networkUnreachable"),
        QStringLiteral("serverError"),
        QStringLiteral("serverRejected"),
        QStringLiteral("unauthorized"),
        QStringLiteral("unknown"),
    };
    return names;
}

// Copies the tag when its value is one of the names, compared exactly.
void keepListed(const StringMap &from, StringMap &to, const QString &tag, const QStringList &names)
{
    const std::optional<QString> value = from.value(tag);
    if (value && names.contains(*value))
        to.insert(tag, *value);
}

// A whole number of decimal digits from 100 to 599, written back without leading zeros.
std::optional<QString> httpStatusTag(const std::optional<QString> &value)
{
    if (!value || value->isEmpty() || value->size() > 9)
        return std::nullopt;
    for (const QChar c : *value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int status = value->toInt();
    if (status < 100 || status > 599)
        return std::nullopt;
    return QString::number(status);
}

} // namespace

std::optional<CrashEvent> sanitizeBaiduNetdiskFailureEvent(const CrashEvent &event)
{
    const QString message = QLatin1String(kBaiduNetdiskFailureMessage);
    if (formattedMessageText(event) != message)
        return std::nullopt;

    CrashEvent copy = crashEventIdentity(event);
    copy.message = CrashMessage{message, std::nullopt, {}};

    copy.tags.insert(QStringLiteral("feature"), QStringLiteral("baidu_netdisk"));
    keepListed(event.tags, copy.tags, QStringLiteral("stage"), stageNames());
    keepListed(event.tags, copy.tags, QStringLiteral("error_kind"), kindNames());
    keepListed(event.tags, copy.tags, QStringLiteral("api_reason"), reasonNames());
    if (auto status = httpStatusTag(event.tags.value(QStringLiteral("http_status"))))
        copy.tags.insert(QStringLiteral("http_status"), *status);

    copy.contexts = keptContexts(event.contexts, {"app", "device", "os", "runtimes"});
    copy.user = userIdOnly(event.user);

    copy.fingerprint.append(message);
    for (const auto &[tag, value] : copy.tags)
        copy.fingerprint.append(value);

    for (const CrashException &exception : event.exceptions) {
        CrashException rebuilt;
        rebuilt.type = QStringLiteral("BaiduNetdiskFailure");
        rebuilt.value = message;
        if (exception.stackTrace)
            rebuilt.stackTrace = reducedStackTrace(*exception.stackTrace, StringMap());
        copy.exceptions.append(rebuilt);
    }
    copy.debugImages = reducedDebugImages(event.debugImages);
    return copy;
}

} // namespace velmo
