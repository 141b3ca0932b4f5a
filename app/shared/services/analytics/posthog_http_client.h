#pragma once

// Our client of the analytics service's HTTP capture API. Events are queued in memory and sent
// in batches, POST <host>/batch/ with {"api_key", "batch": [{"event", "distinct_id",
// "properties", "timestamp", "uuid"}]}, when the queue reaches `flushAt` events, when
// `flushInterval` has passed since the first queued event (on the injected clock), on flush(),
// when the application goes to the background and on close. An identity is an "$identify" event
// with "$set"; feature flags come from POST <host>/decide/?v=3.
//
// The requests run on a worker thread with its own network manager, so a slow or unreachable
// service never blocks the UI thread; the queue, the timers and the retries live on the UI
// thread. A batch that fails is tried again after a short wait on the clock, and dropped with a
// log line after `maxAttempts` tries.
//
// Nothing is sent before setup (the user's consent): what is given before is dropped, not
// queued. The anonymous id of the installation and the identified id are kept in the
// preferences store, so they survive restarts; reset() forgets the identified id and starts a
// new anonymous id.

#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "core/services/app_process_state.h"
#include "core/time/clock.h"
#include "shared/services/analytics/analytics_client.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class PreferencesStore;

namespace posthog_client_detail {
class Transport;
struct TransportResult;
struct Wait;
} // namespace posthog_client_detail

struct PostHogHttpClientOptions
{
    // A batch goes as soon as this many events are queued.
    int flushAt = 20;
    // ... or this long after the first event of the batch was queued.
    std::chrono::milliseconds flushInterval{30000};
    // Events per request; a longer queue goes in several requests.
    int maxBatchSize = 100;
    // Past this the oldest queued events are dropped.
    int maxQueueSize = 1000;
    // Tries per batch; the waits between them grow from retryDelay.
    int maxAttempts = 3;
    std::chrono::milliseconds retryDelay{2000};
    // The longest silence of one request (the worker's own timer).
    std::chrono::milliseconds requestTimeout{30000};
    // How long close() lets the last requests run before it aborts them.
    std::chrono::milliseconds closeTimeout{3000};
};

class PostHogHttpClient final : public AnalyticsClient
{
public:
    // Preference keys: the installation's anonymous id, the identified id, and the version the
    // lifecycle events last saw.
    static constexpr char kAnonymousIdKey[] = "posthog_anonymous_id";
    static constexpr char kDistinctIdKey[] = "posthog_distinct_id";
    static constexpr char kAppVersionKey[] = "posthog_app_version";

    // `lifecycle` is the source of the application's lifecycle events; the client follows it
    // once set up with captureApplicationLifecycleEvents. All four must outlive the client.
    PostHogHttpClient(PreferencesStore &preferences, AppLifecycleEvents &lifecycle, Clock &clock,
                      PostHogHttpClientOptions options = {});
    // close().
    ~PostHogHttpClient() override;
    PostHogHttpClient(const PostHogHttpClient &) = delete;
    PostHogHttpClient &operator=(const PostHogHttpClient &) = delete;

    // Throws AnalyticsSetupError for an empty key, an address that is not http(s) with a host,
    // and a second setup. Starts the worker thread; with lifecycle events, queues "Application
    // Installed" or "Application Updated" when the stored version differs, then "Application
    // Opened".
    QCoro::Task<void> setup(AnalyticsClientConfig config) override;
    // Queues the event under the current distinct id (dropped before setup, after close, and
    // when the filter drops it).
    QCoro::Task<void> capture(QString event, json::Object properties) override;
    // Queues "$identify" from the anonymous id to `distinctId` with "$set": userProperties, and
    // keeps `distinctId` for the events that follow. Throws AnalyticsSetupError for an empty id.
    QCoro::Task<void> identify(QString distinctId, json::Object userProperties) override;
    // Asks for the flags of the current distinct id; throws when the request fails or the answer
    // is not a JSON object. A "featureFlags" object replaces the flags (true, false or a variant
    // name each; other values are left out); an answer without one keeps them.
    QCoro::Task<void> reloadFeatureFlags() override;
    // Forgets the identified id and the flags and starts a new anonymous id.
    QCoro::Task<void> reset() override;

    // Sends everything queued now; completes when those events were sent or dropped.
    QCoro::Task<void> flush();
    // Hands what is queued to the worker, lets the requests under way run for up to
    // closeTimeout (blocking; meant for the application's shutdown), aborts the rest and stops
    // the worker. Nothing is queued or sent afterwards.
    void close();

    bool isSetUp() const { return m_setUp; }
    bool isClosed() const { return m_closed; }
    // The id events are sent under: the identified id, else the anonymous id; empty before
    // setup.
    QString distinctId() const;
    const QString &anonymousId() const { return m_anonymousId; }
    qsizetype queuedCount() const { return m_queue.size(); }
    // The flags of the last successful reload.
    const json::Object &featureFlags() const { return m_featureFlags; }
    std::optional<json::Value> featureFlag(const QString &key) const;

private:
    using TransportResult = posthog_client_detail::TransportResult;

    QUrl endpoint(const QString &path) const;
    json::Object commonProperties() const;
    // Applies the filter and queues; starts a batch when the queue is full enough.
    void enqueue(const QString &event, json::Object properties, const QString &distinctId);
    void scheduleFlush();
    // The request body of the oldest queued events, at most maxBatchSize, taken off the queue;
    // `count` says how many.
    QByteArray takeBatch(qsizetype &count);
    QCoro::Task<bool> sendBatch(QByteArray body, qsizetype eventCount);
    // Runs the request on the worker; the answer, or an error when the client closes first.
    QCoro::Task<TransportResult> post(QUrl url, QByteArray body);
    QCoro::Task<void> waitFor(std::chrono::milliseconds delay);
    std::shared_ptr<posthog_client_detail::Wait> newWait();
    void releaseWaits();
    void captureLifecycleStart();
    void onLifecycleState(AppLifecycleState state);
    QString newAnonymousId();

    PreferencesStore &m_preferences;
    AppLifecycleEvents &m_lifecycle;
    Clock &m_clock;
    PostHogHttpClientOptions m_options;
    AnalyticsClientConfig m_config;
    bool m_setUp = false;
    bool m_closed = false;
    bool m_backgrounded = false;
    QString m_anonymousId;
    QString m_identifiedId;
    json::Object m_featureFlags;
    QList<json::Object> m_queue;
    std::unique_ptr<ScheduledTimer> m_flushTimer;
    bool m_sending = false;
    AsyncEvent m_idle;
    std::vector<std::weak_ptr<posthog_client_detail::Wait>> m_waits;
    // Receives the worker's answers and the lifecycle events on the UI thread.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<posthog_client_detail::Transport> m_transport;
    LifetimeGuard m_lifetime{"The analytics client"};
};

} // namespace velmo
