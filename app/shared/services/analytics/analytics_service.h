#pragma once

// Starts analytics once, after the user's privacy consent: sets the screen-view and rage-click
// switches, sets up the analytics client, turns crash reporting on and lets the persisted-state
// diagnostics report what they hold. The switches then stay as they are for the run; a second
// start changes nothing.

#include "core/async/lifetime_guard.h"
#include "core/services/analytics_switches.h"
#include "shared/services/analytics/analytics_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class PersistedStateDiagnostics;

struct AnalyticsSettings
{
    // The project key and the ingest address.
    QString apiKey;
    QString host;
    // A development build: no product events, and the client writes debug output.
    bool development = true;
    QString appVersion;

    // The environment file's values through Constant (POSTHOG_API_KEY, POSTHOG_HOST, ENV,
    // VERSION); throws EnvironmentNotInitializedError before the file is loaded.
    static AnalyticsSettings fromConstants();
};

class AnalyticsService
{
public:
    // The switches, the client and the diagnostics must outlive the service.
    AnalyticsService(AnalyticsSwitches &switches, AnalyticsClient &client,
                     PersistedStateDiagnostics &diagnostics, AnalyticsSettings settings);
    AnalyticsService(const AnalyticsService &) = delete;
    AnalyticsService &operator=(const AnalyticsService &) = delete;

    AnalyticsSwitches &switches() { return m_switches; }

    // The switches in this order: the client's own lifecycle events, rage-click events, screen
    // events. Logs every failure and goes on; never throws.
    QCoro::Task<void> initialize(bool lifecycleEvents, bool rageclickEvents, bool screenEvents);

    // The client's before-send filter: "$rageclick" is dropped unless the rage-click switch is
    // on; every other event passes unchanged.
    static std::optional<AnalyticsEvent> filterEvent(const AnalyticsSwitches &switches,
                                                     AnalyticsEvent event);

private:
    AnalyticsSwitches &m_switches;
    AnalyticsClient &m_client;
    PersistedStateDiagnostics &m_diagnostics;
    AnalyticsSettings m_settings;
    // A start is under way or done.
    bool m_started = false;
    LifetimeGuard m_lifetime{"The analytics start"};
};

} // namespace velmo
