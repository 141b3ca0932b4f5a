#pragma once

// The application's one way to record product events and identities. Identity steps (identify,
// reset) form a chain: each starts when every earlier one has finished, runs with a limit of
// kStepTimeLimit on the clock, and a failure or time-out is logged and ignored, so the chain
// never fails. capture is not part of the chain, and its failures reach the caller.
//
// In a development build every operation does nothing at all.

#include "core/async/async_mutex.h"
#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "shared/services/analytics/analytics_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace velmo {

// How a feature records a product event without holding the service: the root binds it to
// PostHogService::capture; a failure reaches the caller.
using ProductEventCapture =
    std::function<QCoro::Task<void>(QString event, json::Object properties)>;

class PostHogService
{
public:
    static constexpr std::chrono::milliseconds kStepTimeLimit{5000};

    // `development`: Constant::isDevelopment() of the running build. The client and the clock
    // must outlive the service.
    PostHogService(AnalyticsClient &client, Clock &clock, bool development);
    PostHogService(const PostHogService &) = delete;
    PostHogService &operator=(const PostHogService &) = delete;

    bool isDevelopment() const { return m_development; }

    // Hands the event to the client and completes once the client accepted it.
    QCoro::Task<void> capture(QString event, json::Object properties = {});
    // Queues the step "identify": the device belongs to `userId` with `userProperties`, then a
    // feature-flag reload that nobody waits for. Completes when the step has finished.
    QCoro::Task<void> identify(QString userId, json::Object userProperties = {});
    // Queues the step "reset": the client forgets the identified user. Completes when the step
    // has finished.
    QCoro::Task<void> reset();

private:
    using StepAction = std::function<QCoro::Task<void>()>;
    QCoro::Task<void> runStep(QString name, StepAction action);

    AnalyticsClient &m_client;
    Clock &m_clock;
    bool m_development;
    AsyncMutex m_chain;
    LifetimeGuard m_lifetime{"The analytics service"};
};

} // namespace velmo
