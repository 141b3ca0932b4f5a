#pragma once

// The application configuration holder over the loopback server, a fake clock, a fake
// connectivity monitor and an in-memory persisted-state store. The server answers the requests
// every holder makes at creation (channel flags, and the expression catalog once consent is
// stored); tests script the routes they look at before create().

#include "core/api_client/api_client.h"
#include "core/time/server_clock.h"
#include "features/app_config/app_config_cubit.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace velmo::testing {

inline json::Object languageJson(const QString &code)
{
    return json::Object{{"code", json::Value(code.toStdString())},
                        {"language", "语言"},
                        {"languageEn", "Language"},
                        {"countryCode", "xx"}};
}

// A server language list of `count` entries.
inline json::Array languageList(int count)
{
    json::Array list;
    for (int i = 0; i < count; ++i)
        list.push_back(languageJson(QStringLiteral("l%1").arg(i)));
    return list;
}

class AppConfigFixture : public ::testing::Test
{
protected:
    AppConfigFixture()
    {
        server.on("GET", "/app-version/channel-flags", {ServerResponse::envelope(json::Object{})});
        server.on("GET", "/health", {ServerResponse::json(200, json::Object{{"ok", true}})});
        server.on("GET", "/config/expression-catalog",
                  {ServerResponse::envelope(ExpressionCatalog::builtIn().toJson())});
    }

    ~AppConfigFixture() override
    {
        cubit.reset();
        ExpressionTypeConfig::setCatalog(ExpressionCatalog::builtIn());
        AppVisibility::setLifecycleState(AppLifecycleState::resumed);
    }

    std::unique_ptr<ApiClient> makeClient()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.isOffline = [this] { return processState.appOffline(); };
        settings.clock = &clock;
        settings.serverClock = &serverClockInstance;
        settings.networkStatus = &networkStatus;
        // Failed requests fail at once; the holder's own waits are what the tests time.
        settings.retryDelays.clear();
        return std::make_unique<ApiClient>(std::move(settings));
    }

    // Stores a record as an earlier run left it.
    void storeRecord(const AppConfigState &record)
    {
        store->write(QStringLiteral("AppConfigCubit"), json::toText(json::Value(record.toJson())));
    }
    void storeText(const QByteArray &text) { store->write(QStringLiteral("AppConfigCubit"), text); }
    std::optional<QByteArray> storedText() const
    {
        return store->read(QStringLiteral("AppConfigCubit"));
    }

    AppConfigEnvironment environment()
    {
        AppConfigEnvironment environment;
        environment.client = client.get();
        environment.networkStatus = &networkStatus;
        environment.store = store.get();
        environment.clock = &clock;
        environment.processState = &processState;
        environment.lifecycle = &lifecycle;
        environment.flushLearningSync = [this] { ++flushes; };
        environment.refreshTimezone = [this] { ++timezoneRefreshes; };
        environment.retryTranscriptDiagnostics = [this] { ++diagnosticsRetries; };
        return environment;
    }

    // A new holder over the fixture's objects (an earlier one goes first); waits until the work
    // of its creation has settled.
    AppConfigCubit &create()
    {
        cubit.reset();
        cubit = std::make_unique<AppConfigCubit>(repository, connectivity, environment());
        settle();
        return *cubit;
    }

    // Waits until no request of the client is in flight (each arms time-outs on the clock).
    void settle()
    {
        ASSERT_TRUE(waitUntil([this] { return clock.pendingTimers() == timersBesidesRequests(); }))
            << "timers pending: " << clock.pendingTimers();
    }

    // The timers the holder keeps while idle: the poll while offline, a retry delay.
    int timersBesidesRequests() const
    {
        return (cubit && cubit->isOfflinePollRunning() ? 1 : 0) + expectedIdleTimers;
    }

    // Advances the clock once the next timer is due in exactly `delay`.
    void advanceWhenDueIn(std::chrono::milliseconds delay)
    {
        ASSERT_TRUE(waitUntil([&] { return clock.nextTimerDueIn() == delay; }))
            << "next timer due in "
            << (clock.nextTimerDueIn() ? clock.nextTimerDueIn()->count() : -1) << " ms";
        clock.advance(delay);
    }

    qsizetype requestsTo(QByteArrayView path) const { return server.requestsTo(path).size(); }

    // Goes offline through a connectivity event without a connection while "/health" fails.
    void goOffline()
    {
        server.on("GET", "/health", {ServerResponse::json(503, json::Object{})});
        connectivity.change({ConnectionKind::none});
        ASSERT_TRUE(waitUntil([this] { return !cubit->state().networkAvailable; }));
        settle();
    }

    FakeClock clock;
    ServerClock serverClockInstance{clock};
    NetworkStatus networkStatus;
    LoopbackHttpServer server;
    AppProcessState processState;
    std::unique_ptr<ApiClient> client = makeClient();
    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
    AppLifecycleEvents lifecycle;
    FakeConnectivityMonitor connectivity;
    ConfigRepository repository{*client};
    int flushes = 0;
    int timezoneRefreshes = 0;
    int diagnosticsRetries = 0;
    int expectedIdleTimers = 0;
    std::unique_ptr<AppConfigCubit> cubit;
};

} // namespace velmo::testing
