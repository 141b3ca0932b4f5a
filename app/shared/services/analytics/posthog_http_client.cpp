#include "shared/services/analytics/posthog_http_client.h"

#include "core/logging/log.h"
#include "shared/services/analytics/analytics_log.h"
#include "shared/services/analytics/posthog_transport.h"
#include "shared/storage/preferences_store.h"

#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <coroutine>
#include <stdexcept>
#include <utility>

namespace velmo {

namespace posthog_client_detail {

// One wait of a coroutine of the client: for an answer of the worker or for a delay. The client
// ends every wait that is still open when it closes, so no coroutine stays suspended after it.
struct Wait
{
    bool done = false;
    TransportResult result;
    std::coroutine_handle<> waiter;
    std::unique_ptr<ScheduledTimer> timer;

    void complete(TransportResult answer)
    {
        if (done)
            return;
        done = true;
        result = std::move(answer);
        if (std::coroutine_handle<> handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

class WaitAwaiter
{
public:
    explicit WaitAwaiter(std::shared_ptr<Wait> wait)
        : m_wait(std::move(wait))
    {}
    bool await_ready() const noexcept { return m_wait->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_wait->waiter = handle; }
    TransportResult await_resume() { return m_wait->result; }

private:
    std::shared_ptr<Wait> m_wait;
};

QString closedText()
{
    return QStringLiteral("the analytics client is closed");
}

} // namespace posthog_client_detail

using namespace posthog_client_detail;

PostHogHttpClient::PostHogHttpClient(PreferencesStore &preferences, AppLifecycleEvents &lifecycle,
                                     Clock &clock, PostHogHttpClientOptions options)
    : m_preferences(preferences)
    , m_lifecycle(lifecycle)
    , m_clock(clock)
    , m_options(options)
    , m_context(std::make_unique<QObject>())
    , m_transport(std::make_unique<Transport>(options.requestTimeout))
{
    m_options.flushAt = std::max(1, m_options.flushAt);
    m_options.maxBatchSize = std::max(1, m_options.maxBatchSize);
    m_options.maxQueueSize = std::max(1, m_options.maxQueueSize);
    m_options.maxAttempts = std::max(1, m_options.maxAttempts);
}

PostHogHttpClient::~PostHogHttpClient()
{
    m_lifetime.release();
    close();
}

QCoro::Task<void> PostHogHttpClient::setup(AnalyticsClientConfig config)
{
    if (m_setUp || m_closed)
        throw AnalyticsSetupError("the analytics client is already set up");
    if (config.apiKey.trimmed().isEmpty())
        throw AnalyticsSetupError("the analytics project key is empty");
    const QUrl host(config.host.trimmed());
    if (!host.isValid() || host.host().isEmpty() ||
        (host.scheme() != QLatin1String("https") && host.scheme() != QLatin1String("http")))
        throw AnalyticsSetupError("the analytics address is not an http(s) address: " +
                                  config.host.toStdString());
    config.host = config.host.trimmed();
    m_config = std::move(config);

    m_anonymousId =
        m_preferences.getString(QString::fromLatin1(kAnonymousIdKey)).value_or(QString());
    if (m_anonymousId.isEmpty())
        m_anonymousId = newAnonymousId();
    m_identifiedId =
        m_preferences.getString(QString::fromLatin1(kDistinctIdKey)).value_or(QString());
    m_transport->start();
    m_setUp = true;
    if (m_config.debug) {
        analytics_log::debug(
            lcPostHogClient(),
            logEvent(QStringLiteral("analytics_setup"),
                     {{QStringLiteral("host"), m_config.host},
                      {QStringLiteral("distinct_id"), distinctId()},
                      {QStringLiteral("lifecycle"), m_config.captureApplicationLifecycleEvents
                                                        ? QStringLiteral("true")
                                                        : QStringLiteral("false")}}));
    }
    if (m_config.captureApplicationLifecycleEvents) {
        QObject::connect(&m_lifecycle, &AppLifecycleEvents::lifecycleStateChanged, m_context.get(),
                         [this](AppLifecycleState state) { onLifecycleState(state); });
        captureLifecycleStart();
    }
    co_return;
}

QCoro::Task<void> PostHogHttpClient::capture(QString event, json::Object properties)
{
    enqueue(event, std::move(properties), distinctId());
    co_return;
}

QCoro::Task<void> PostHogHttpClient::identify(QString distinctId, json::Object userProperties)
{
    if (!m_setUp || m_closed)
        co_return;
    if (distinctId.trimmed().isEmpty())
        throw std::invalid_argument("the distinct id to identify is empty");
    json::Object properties;
    properties["$anon_distinct_id"] = json::fromQString(m_anonymousId);
    properties["$set"] = std::move(userProperties);
    enqueue(QStringLiteral("$identify"), std::move(properties), distinctId);
    m_identifiedId = distinctId;
    m_preferences.setString(QString::fromLatin1(kDistinctIdKey), distinctId);
}

QCoro::Task<void> PostHogHttpClient::reloadFeatureFlags()
{
    if (!m_setUp || m_closed)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const QString requestedFor = distinctId();
    json::Object body;
    body["api_key"] = json::fromQString(m_config.apiKey);
    body["distinct_id"] = json::fromQString(requestedFor);
    if (!m_identifiedId.isEmpty())
        body["$anon_distinct_id"] = json::fromQString(m_anonymousId);
    QUrl url = endpoint(QStringLiteral("/decide/"));
    url.setQuery(QStringLiteral("v=3"));

    const TransportResult answer = co_await post(url, json::toText(body));
    alive.throwIfGone();
    if (m_closed)
        throw std::runtime_error(closedText().toStdString());
    if (!answer.ok())
        throw std::runtime_error("feature flags request failed: " +
                                 answer.describe().toStdString());
    json::Value decoded;
    try {
        decoded = json::parse(answer.body);
    } catch (const json::FormatError &) {
        throw std::runtime_error("the feature flags answer is not JSON");
    }
    if (!decoded.is_object())
        throw std::runtime_error("the feature flags answer is not a JSON object");
    // An answer for an identity that was replaced meanwhile is not this identity's.
    if (distinctId() != requestedFor)
        co_return;
    const json::Value *flags = decoded.as_object().if_contains("featureFlags");
    if (!flags || !flags->is_object())
        co_return;
    json::Object kept;
    for (const auto &flag : flags->as_object()) {
        if (flag.value().is_bool() || flag.value().is_string())
            kept[flag.key()] = flag.value();
    }
    m_featureFlags = std::move(kept);
    if (m_config.debug) {
        analytics_log::debug(
            lcPostHogClient(),
            logEvent(QStringLiteral("analytics_flags_loaded"),
                     {{QStringLiteral("count"), QString::number(m_featureFlags.size())}}));
    }
}

QCoro::Task<void> PostHogHttpClient::reset()
{
    if (!m_setUp || m_closed)
        co_return;
    m_identifiedId.clear();
    m_preferences.remove(QString::fromLatin1(kDistinctIdKey));
    m_featureFlags = json::Object();
    m_anonymousId = newAnonymousId();
    co_return;
}

QString PostHogHttpClient::distinctId() const
{
    return m_identifiedId.isEmpty() ? m_anonymousId : m_identifiedId;
}

std::optional<json::Value> PostHogHttpClient::featureFlag(const QString &key) const
{
    if (const json::Value *value = m_featureFlags.if_contains(json::fromQString(key)))
        return *value;
    return std::nullopt;
}

QUrl PostHogHttpClient::endpoint(const QString &path) const
{
    QUrl url(m_config.host);
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

json::Object PostHogHttpClient::commonProperties() const
{
    json::Object properties;
    properties["$lib"] = "velmorakinto-desktop";
    properties["$lib_version"] = json::fromQString(m_config.appVersion);
    properties["$app_version"] = json::fromQString(m_config.appVersion);
    properties["$os"] = json::fromQString(QSysInfo::productType());
    properties["$os_version"] = json::fromQString(QSysInfo::productVersion());
    properties["$device_type"] = "Desktop";
    return properties;
}

void PostHogHttpClient::enqueue(const QString &event, json::Object properties,
                                const QString &distinctId)
{
    if (!m_setUp || m_closed)
        return;
    AnalyticsEvent candidate{event, std::move(properties)};
    if (m_config.beforeSend) {
        std::optional<AnalyticsEvent> kept = m_config.beforeSend(std::move(candidate));
        if (!kept) {
            if (m_config.debug) {
                analytics_log::debug(lcPostHogClient(),
                                     logEvent(QStringLiteral("analytics_event_filtered"),
                                              {{QStringLiteral("event"), event}}));
            }
            return;
        }
        candidate = std::move(*kept);
    }
    json::Object merged = commonProperties();
    for (const auto &property : candidate.properties)
        merged[property.key()] = property.value();

    json::Object item;
    item["event"] = json::fromQString(candidate.name);
    item["distinct_id"] = json::fromQString(distinctId);
    item["properties"] = std::move(merged);
    item["timestamp"] = json::fromQString(m_clock.now().toUTC().toString(Qt::ISODateWithMs));
    item["uuid"] = json::fromQString(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (m_queue.size() >= m_options.maxQueueSize) {
        m_queue.removeFirst();
        analytics_log::warning(
            lcPostHogClient(),
            logEvent(QStringLiteral("analytics_queue_full_dropped_oldest"),
                     {{QStringLiteral("limit"), QString::number(m_options.maxQueueSize)}}));
    }
    m_queue.append(std::move(item));
    if (m_config.debug) {
        analytics_log::debug(
            lcPostHogClient(),
            logEvent(QStringLiteral("analytics_event_queued"),
                     {{QStringLiteral("event"), candidate.name},
                      {QStringLiteral("distinct_id"), distinctId},
                      {QStringLiteral("queued"), QString::number(m_queue.size())}}));
    }
    if (m_queue.size() >= m_options.flushAt) {
        // A batch under way takes the new events with it when it is done.
        if (!m_sending)
            flush();
    } else {
        scheduleFlush();
    }
}

void PostHogHttpClient::scheduleFlush()
{
    if (m_flushTimer && m_flushTimer->isActive())
        return;
    m_flushTimer = m_clock.schedule(m_options.flushInterval, [this] { flush(); });
}

QCoro::Task<void> PostHogHttpClient::flush()
{
    const LifetimeToken alive = m_lifetime.token();
    while (m_sending) {
        co_await m_idle.wait();
        if (!alive)
            co_return;
    }
    if (!m_setUp || m_closed || m_queue.isEmpty())
        co_return;
    m_sending = true;
    if (m_flushTimer)
        m_flushTimer->cancel();
    while (!m_queue.isEmpty()) {
        qsizetype count = 0;
        QByteArray body = takeBatch(count);
        co_await sendBatch(std::move(body), count);
        if (!alive)
            co_return;
        if (m_closed)
            break;
    }
    m_sending = false;
    m_idle.notifyAll();
}

QByteArray PostHogHttpClient::takeBatch(qsizetype &count)
{
    count = std::min<qsizetype>(m_queue.size(), m_options.maxBatchSize);
    json::Array batch;
    batch.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        batch.emplace_back(m_queue.takeFirst());
    json::Object body;
    body["api_key"] = json::fromQString(m_config.apiKey);
    body["batch"] = std::move(batch);
    return json::toText(body);
}

QCoro::Task<bool> PostHogHttpClient::sendBatch(QByteArray body, qsizetype eventCount)
{
    const LifetimeToken alive = m_lifetime.token();
    const QUrl url = endpoint(QStringLiteral("/batch/"));
    const bool debug = m_config.debug;
    TransportResult answer;
    for (int attempt = 1; attempt <= m_options.maxAttempts; ++attempt) {
        answer = co_await post(url, body);
        if (!alive || m_closed)
            co_return false;
        if (answer.ok()) {
            if (debug) {
                analytics_log::debug(
                    lcPostHogClient(),
                    logEvent(QStringLiteral("analytics_batch_sent"),
                             {{QStringLiteral("events"), QString::number(eventCount)}}));
            }
            co_return true;
        }
        if (!answer.retryable() || attempt == m_options.maxAttempts)
            break;
        analytics_log::info(lcPostHogClient(),
                            logEvent(QStringLiteral("analytics_batch_retry"),
                                     {{QStringLiteral("attempt"), QString::number(attempt)},
                                      {QStringLiteral("error"), answer.describe()}}));
        co_await waitFor(m_options.retryDelay * attempt);
        if (!alive || m_closed)
            co_return false;
    }
    analytics_log::warning(lcPostHogClient(),
                           logEvent(QStringLiteral("analytics_batch_dropped"),
                                    {{QStringLiteral("events"), QString::number(eventCount)},
                                     {QStringLiteral("error"), answer.describe()}}));
    co_return false;
}

QCoro::Task<TransportResult> PostHogHttpClient::post(QUrl url, QByteArray body)
{
    std::shared_ptr<Wait> wait = newWait();
    m_transport->post(std::move(url), std::move(body), m_context.get(),
                      [weak = std::weak_ptr<Wait>(wait)](TransportResult answer) {
                          if (std::shared_ptr<Wait> open = weak.lock())
                              open->complete(std::move(answer));
                      });
    co_return co_await WaitAwaiter(std::move(wait));
}

QCoro::Task<void> PostHogHttpClient::waitFor(std::chrono::milliseconds delay)
{
    std::shared_ptr<Wait> wait = newWait();
    wait->timer = m_clock.schedule(delay, [weak = std::weak_ptr<Wait>(wait)] {
        if (std::shared_ptr<Wait> open = weak.lock())
            open->complete(TransportResult{});
    });
    co_await WaitAwaiter(std::move(wait));
}

std::shared_ptr<Wait> PostHogHttpClient::newWait()
{
    std::erase_if(m_waits, [](const std::weak_ptr<Wait> &wait) { return wait.expired(); });
    auto wait = std::make_shared<Wait>();
    m_waits.push_back(wait);
    return wait;
}

void PostHogHttpClient::releaseWaits()
{
    const std::vector<std::weak_ptr<Wait>> waits = std::exchange(m_waits, {});
    for (const std::weak_ptr<Wait> &weak : waits) {
        if (std::shared_ptr<Wait> wait = weak.lock())
            wait->complete(TransportResult{0, {}, closedText()});
    }
}

void PostHogHttpClient::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_flushTimer.reset();
    QObject::disconnect(&m_lifecycle, nullptr, m_context.get(), nullptr);
    if (m_setUp) {
        // The last events go as they are, once each, while the worker still runs.
        const QUrl url = endpoint(QStringLiteral("/batch/"));
        while (!m_queue.isEmpty()) {
            qsizetype count = 0;
            m_transport->post(url, takeBatch(count), m_context.get(), {});
        }
    }
    m_queue.clear();
    m_transport->stop(m_options.closeTimeout);
    releaseWaits();
    m_sending = false;
    m_idle.notifyAll();
}

void PostHogHttpClient::captureLifecycleStart()
{
    const QString version = m_config.appVersion;
    const QString key = QString::fromLatin1(kAppVersionKey);
    const std::optional<QString> previous = m_preferences.getString(key);
    if (!previous) {
        enqueue(QStringLiteral("Application Installed"),
                json::Object{{"version", json::fromQString(version)}}, distinctId());
    } else if (*previous != version) {
        enqueue(QStringLiteral("Application Updated"),
                json::Object{{"version", json::fromQString(version)},
                             {"previous_version", json::fromQString(*previous)}},
                distinctId());
    }
    if (previous != version)
        m_preferences.setString(key, version);
    enqueue(QStringLiteral("Application Opened"),
            json::Object{{"version", json::fromQString(version)}, {"from_background", false}},
            distinctId());
}

void PostHogHttpClient::onLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused) {
        if (m_backgrounded)
            return;
        m_backgrounded = true;
        enqueue(QStringLiteral("Application Backgrounded"), json::Object(), distinctId());
        // What is queued goes now: the application may not come back.
        flush();
    } else if (state == AppLifecycleState::resumed && m_backgrounded) {
        m_backgrounded = false;
        enqueue(QStringLiteral("Application Opened"),
                json::Object{{"version", json::fromQString(m_config.appVersion)},
                             {"from_background", true}},
                distinctId());
    }
}

QString PostHogHttpClient::newAnonymousId()
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_preferences.setString(QString::fromLatin1(kAnonymousIdKey), id);
    return id;
}

} // namespace velmo
