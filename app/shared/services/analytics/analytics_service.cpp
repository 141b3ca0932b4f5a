#include "shared/services/analytics/analytics_service.h"

#include "core/config/constant.h"
#include "shared/services/analytics/analytics_log.h"
#include "shared/storage/persisted_state_diagnostics.h"

#include <exception>

namespace velmo {

namespace analytics_service_detail {

QString currentErrorText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace analytics_service_detail

using namespace analytics_service_detail;

AnalyticsSettings AnalyticsSettings::fromConstants()
{
    AnalyticsSettings settings;
    settings.apiKey = Constant::posthogApiKey();
    settings.host = Constant::posthogHost();
    settings.development = Constant::isDevelopment();
    settings.appVersion = Constant::version();
    return settings;
}

AnalyticsService::AnalyticsService(AnalyticsSwitches &switches, AnalyticsClient &client,
                                   PersistedStateDiagnostics &diagnostics,
                                   AnalyticsSettings settings)
    : m_switches(switches)
    , m_client(client)
    , m_diagnostics(diagnostics)
    , m_settings(std::move(settings))
{}

std::optional<AnalyticsEvent> AnalyticsService::filterEvent(const AnalyticsSwitches &switches,
                                                            AnalyticsEvent event)
{
    if (event.name == QLatin1String("$rageclick") && !switches.rageclickEventsEnabled())
        return std::nullopt;
    return event;
}

QCoro::Task<void> AnalyticsService::initialize(bool lifecycleEvents, bool rageclickEvents,
                                               bool screenEvents)
{
    // A start that is still setting up the client counts as done, so a second call never
    // changes the switches.
    if (m_switches.initialized() || m_started) {
        analytics_log::info(lcAnalyticsService(), QStringLiteral("分析服务已经初始化"));
        co_return;
    }
    m_started = true;
    const LifetimeToken alive = m_lifetime.token();

    if (screenEvents)
        m_switches.enableScreenEvents();
    if (rageclickEvents)
        m_switches.enableRageclickEvents();

    AnalyticsClientConfig config;
    config.apiKey = m_settings.apiKey;
    config.host = m_settings.host;
    config.debug = m_settings.development;
    // A development build sends no product event at all, the client's own ones included.
    config.captureApplicationLifecycleEvents = lifecycleEvents && !m_settings.development;
    config.appVersion = m_settings.appVersion;
    config.beforeSend = [&switches = m_switches](AnalyticsEvent event) {
        return filterEvent(switches, std::move(event));
    };
    QString setupFailure;
    bool setupFailed = false;
    try {
        co_await m_client.setup(std::move(config));
    } catch (...) {
        setupFailed = true;
        setupFailure = currentErrorText();
    }
    if (!alive)
        co_return;
    if (setupFailed)
        analytics_log::warning(lcAnalyticsService(),
                               QStringLiteral("PostHog 初始化失败: ") + setupFailure);
    else
        analytics_log::info(lcAnalyticsService(), QStringLiteral("PostHog 初始化成功"));

    try {
        try {
            m_switches.enableSentry();
            analytics_log::info(lcAnalyticsService(), QStringLiteral("Sentry 标记为已同意"));
        } catch (...) {
            analytics_log::warning(lcAnalyticsService(),
                                   QStringLiteral("启用 Sentry 失败: ") + currentErrorText());
        }
        // Left running: the report of the held measurements is not awaited.
        m_diagnostics.flush(m_switches.sentryEnabled());
        analytics_log::info(lcAnalyticsService(), QStringLiteral("Sentry 已启用"));
    } catch (...) {
        analytics_log::warning(lcAnalyticsService(),
                               QStringLiteral("Sentry 启用失败: ") + currentErrorText());
    }

    m_switches.markInitialized();
}

} // namespace velmo
