#include "shared/services/crash_reporting/crash_reporting_event_sink.h"

namespace velmo {

CrashEvent CrashReportingEventSink::eventOf(const CrashEventReport &report)
{
    CrashEvent event;
    event.message = CrashMessage{report.message, std::nullopt, {}};
    const json::Value level(json::fromQString(report.level));
    event.level = crashLevelCodec().tryDecodeValue(&level).value_or(CrashLevel::error);
    event.tags = report.tags;
    return event;
}

void CrashReportingEventSink::reportCrashEvent(CrashEventReport report)
{
    try {
        CrashEvent event = eventOf(report);
        // Left running: the outcome is not awaited.
        if (report.error)
            m_client.captureException(report.error, std::move(event));
        else
            m_client.captureEvent(std::move(event));
    } catch (...) {
        // A report never disturbs its caller.
    }
}

} // namespace velmo
