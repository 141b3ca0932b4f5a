#include "shared/services/analytics/posthog_service.h"

#include "core/async/time_limit.h"
#include "shared/services/analytics/analytics_log.h"

#include <exception>

namespace velmo {

namespace posthog_service_detail {

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<void> nothing()
{
    co_return;
}

QCoro::Task<bool> finished(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// Outside the chain: nobody waits for it, and a failure is only logged.
QCoro::Task<void> reloadFeatureFlags(AnalyticsClient &client)
{
    std::exception_ptr failure;
    try {
        co_await client.reloadFeatureFlags();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        analytics_log::warning(lcPostHogService(),
                               QStringLiteral("PostHog feature flag reload failed (ignored): ") +
                                   errorText(failure));
    }
}

QCoro::Task<void> identifyAction(AnalyticsClient &client, LifetimeToken alive, QString userId,
                                 json::Object userProperties)
{
    co_await client.identify(std::move(userId), std::move(userProperties));
    // The service (and so its client) may have gone while a slow identify ran past its limit.
    if (!alive)
        co_return;
    reloadFeatureFlags(client);
}

} // namespace posthog_service_detail

using namespace posthog_service_detail;

PostHogService::PostHogService(AnalyticsClient &client, Clock &clock, bool development)
    : m_client(client)
    , m_clock(clock)
    , m_development(development)
{}

QCoro::Task<void> PostHogService::capture(QString event, json::Object properties)
{
    if (m_development)
        co_return;
    co_await m_client.capture(std::move(event), std::move(properties));
}

QCoro::Task<void> PostHogService::identify(QString userId, json::Object userProperties)
{
    if (m_development)
        return nothing();
    AnalyticsClient &client = m_client;
    StepAction action = [&client, alive = m_lifetime.token(), userId = std::move(userId),
                         userProperties = std::move(userProperties)] {
        return identifyAction(client, alive, userId, userProperties);
    };
    return runStep(QStringLiteral("identify"), std::move(action));
}

QCoro::Task<void> PostHogService::reset()
{
    if (m_development)
        return nothing();
    AnalyticsClient &client = m_client;
    return runStep(QStringLiteral("reset"), [&client] { return client.reset(); });
}

QCoro::Task<void> PostHogService::runStep(QString name, StepAction action)
{
    const LifetimeToken alive = m_lifetime.token();
    Clock &clock = m_clock;
    AsyncMutex::Guard turn = co_await m_chain.lock();
    if (!alive)
        co_return;
    std::exception_ptr failure;
    bool timedOut = false;
    try {
        const std::optional<bool> done =
            co_await withTimeLimit(clock, kStepTimeLimit, finished(action()));
        timedOut = !done.has_value();
    } catch (...) {
        failure = std::current_exception();
    }
    if (timedOut) {
        analytics_log::warning(
            lcPostHogService(),
            QStringLiteral("PostHog ") + name +
                QStringLiteral(" failed (ignored): timed out after %1 s")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(kStepTimeLimit).count()));
    } else if (failure) {
        analytics_log::warning(lcPostHogService(), QStringLiteral("PostHog ") + name +
                                                       QStringLiteral(" failed (ignored): ") +
                                                       errorText(failure));
    }
}

} // namespace velmo
