#pragma once

// The crash reporter behind the CrashEventSink of the lower layers: each report becomes one
// captured error event with its message, level and tags, sent without waiting.

#include "core/services/crash_event_sink.h"
#include "shared/services/crash_reporting/crash_reporting_client.h"

namespace velmo {

class CrashReportingEventSink final : public CrashEventSink
{
public:
    explicit CrashReportingEventSink(CrashReportingClient &client)
        : m_client(client)
    {}

    void reportCrashEvent(CrashEventReport report) override;

    // The event a report stands for; an unknown level is "error".
    static CrashEvent eventOf(const CrashEventReport &report);

private:
    CrashReportingClient &m_client;
};

} // namespace velmo
