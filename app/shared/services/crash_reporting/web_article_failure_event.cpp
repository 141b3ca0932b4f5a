#include "shared/services/crash_reporting/web_article_failure_event.h"

#include "shared/services/crash_reporting/crash_event_reduction.h"

namespace velmo {

std::optional<CrashEvent> sanitizeWebArticleFailureEvent(const CrashEvent &event)
{
    const QString message = QLatin1String(kWebArticleFailureMessage);
    if (formattedMessageText(event) != message)
        return std::nullopt;

    CrashEvent copy = crashEventIdentity(event);
    copy.fingerprint = event.fingerprint;
    copy.message = CrashMessage{message, std::nullopt, {}};
    copy.contexts =
        keptContexts(event.contexts, {"app", "device", "os", "runtimes", "web_article"});
    for (const QString &tag :
         {QStringLiteral("feature"), QStringLiteral("stage"), QStringLiteral("transcript_id")}) {
        if (auto value = event.tags.value(tag))
            copy.tags.insert(tag, *value);
    }
    for (const CrashException &exception : event.exceptions) {
        CrashException rebuilt;
        rebuilt.type = exception.type;
        rebuilt.value = message;
        if (exception.stackTrace)
            rebuilt.stackTrace = reducedStackTrace(*exception.stackTrace, std::nullopt);
        copy.exceptions.append(rebuilt);
    }
    copy.debugImages = reducedDebugImages(event.debugImages);
    return copy;
}

} // namespace velmo
