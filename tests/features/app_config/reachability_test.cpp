// Whether the server is reachable: connectivity events, the "/health" probe, the API client's
// unreachable reports, the poll while offline and the back-online work.

#include "app_config_test_support.h"

using namespace std::chrono_literals;
using namespace velmo;
using velmo::testing::AppConfigFixture;
using velmo::testing::LogCapture;
using velmo::testing::ServerResponse;
using velmo::testing::waitUntil;

namespace {

const ServerResponse kHealthy = ServerResponse::json(200, json::Object{{"ok", true}});
const ServerResponse kDown = ServerResponse::json(503, json::Object{});

class ReachabilityTest : public AppConfigFixture
{
protected:
    void setHealth(const ServerResponse &response) { server.on("GET", "/health", {response}); }

    bool online() const { return cubit->state().networkAvailable; }
};

TEST_F(ReachabilityTest, StartsOnlineAndTrustsAConnectionWithoutProbing)
{
    AppConfigCubit &holder = create();
    EXPECT_TRUE(holder.state().networkAvailable);
    EXPECT_FALSE(processState.appOffline());
    EXPECT_EQ(requestsTo("/health"), 0);
    EXPECT_EQ(connectivity.checks, 1);
}

TEST_F(ReachabilityTest, ANewHolderWithoutAConnectionAsksTheServer)
{
    for (const bool healthy : {true, false}) {
        SCOPED_TRACE(healthy ? "healthy" : "down");
        setHealth(healthy ? kHealthy : kDown);
        connectivity.kinds = {ConnectionKind::none};
        AppConfigCubit &holder = create();
        EXPECT_EQ(holder.state().networkAvailable, healthy);
        EXPECT_EQ(processState.appOffline(), !healthy);
        EXPECT_EQ(holder.isOfflinePollRunning(), !healthy);
        // The first decision never runs the back-online work.
        EXPECT_EQ(flushes, 0);
    }
}

TEST_F(ReachabilityTest, LosingTheConnectionWhileHealthAnswersInTimeStaysOnline)
{
    setHealth(std::move(ServerResponse(kHealthy)).withDelay(50ms));
    AppConfigCubit &holder = create();
    connectivity.change({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == 1; }));
    settle();
    EXPECT_TRUE(holder.state().networkAvailable);
    EXPECT_FALSE(processState.appOffline());
    EXPECT_FALSE(holder.isOfflinePollRunning());
}

TEST_F(ReachabilityTest, AProbeWithoutAnAnswerWithinFourSecondsMeansOffline)
{
    setHealth(ServerResponse::held(kHealthy));
    AppConfigCubit &holder = create();
    connectivity.change({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == 1; }));
    clock.advance(3999ms);
    EXPECT_TRUE(holder.state().networkAvailable);
    clock.advance(1ms);
    EXPECT_FALSE(holder.state().networkAvailable);
    EXPECT_TRUE(processState.appOffline());
    EXPECT_TRUE(holder.isOfflinePollRunning());
    server.releaseHeld();
}

TEST_F(ReachabilityTest, AConnectionIsTrustedEvenWithTheServerDownAndReturningRunsTheBackOnlineWork)
{
    storeText(R"({"privacyConsent": true})");
    AppConfigCubit &holder = create();
    goOffline();
    EXPECT_EQ(flushes, 0);
    const qsizetype probes = requestsTo("/health");
    const qsizetype flagFetches = requestsTo("/app-version/channel-flags");
    const qsizetype catalogFetches = requestsTo("/config/expression-catalog");

    connectivity.change({ConnectionKind::wifi});
    EXPECT_TRUE(holder.state().networkAvailable);
    EXPECT_FALSE(processState.appOffline());
    EXPECT_FALSE(holder.isOfflinePollRunning());
    expectedIdleTimers = 1; // the language fetch's first delay
    settle();
    EXPECT_EQ(requestsTo("/health"), probes) << "a trusted connection is not probed";
    EXPECT_EQ(requestsTo("/app-version/channel-flags"), flagFetches + 1);
    // One catalog fetch of its own, one that the language fetch starts.
    EXPECT_EQ(requestsTo("/config/expression-catalog"), catalogFetches + 2);
    EXPECT_TRUE(holder.isLanguageConfigFetchRunning())
        << "36 built-in languages are fewer than 100";
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(diagnosticsRetries, 1);
}

TEST_F(ReachabilityTest, OfTwoQuickConnectivityEventsOnlyTheSecondOnesResultApplies)
{
    // The first event's probe fails late; the second event's connection is trusted at once.
    setHealth(ServerResponse::held(kDown));
    AppConfigCubit &holder = create();
    connectivity.change({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == 1; }));
    connectivity.change({ConnectionKind::mobile});
    server.releaseHeld();
    settle();
    EXPECT_TRUE(holder.state().networkAvailable);
    EXPECT_FALSE(processState.appOffline());
    EXPECT_FALSE(holder.isOfflinePollRunning());
}

TEST_F(ReachabilityTest, AnUnreachableReportIsVerifiedByAProbeUnlessTheServerAnsweredRecently)
{
    // A probe that succeeds: the connection went, the server did not.
    AppConfigCubit &holder = create();
    connectivity.change({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == 1; }));
    settle();
    ASSERT_TRUE(online());

    setHealth(kDown);
    clock.advance(9999ms);
    networkStatus.reportApiUnreachable();
    settle();
    EXPECT_EQ(requestsTo("/health"), 1) << "within 10 s of a successful probe";
    EXPECT_TRUE(online());

    clock.advance(1ms);
    networkStatus.reportApiUnreachable();
    ASSERT_TRUE(waitUntil([&] { return !online(); }));
    EXPECT_EQ(requestsTo("/health"), 2);
    EXPECT_TRUE(processState.appOffline());
    EXPECT_TRUE(holder.isOfflinePollRunning());
    settle();
    // Offline already: further reports cost nothing.
    networkStatus.reportApiUnreachable();
    settle();
    EXPECT_EQ(requestsTo("/health"), 2);
    EXPECT_EQ(flushes, 0);
}

TEST_F(ReachabilityTest, AVerificationThatFindsTheServerRunsNoBackOnlineWork)
{
    setHealth(ServerResponse::held(kHealthy));
    AppConfigCubit &holder = create();
    const qsizetype flagFetches = requestsTo("/app-version/channel-flags");
    networkStatus.reportApiUnreachable();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == 1; }));
    // One verification at a time.
    networkStatus.reportApiUnreachable();
    server.releaseHeld();
    settle();
    EXPECT_EQ(requestsTo("/health"), 1);
    EXPECT_TRUE(holder.state().networkAvailable);
    EXPECT_EQ(flushes, 0);
    EXPECT_EQ(requestsTo("/app-version/channel-flags"), flagFetches);

    // The suspicion is gone: the next connectivity event with a connection is trusted again.
    connectivity.change({ConnectionKind::ethernet});
    settle();
    EXPECT_EQ(requestsTo("/health"), 1);
}

TEST_F(ReachabilityTest, ARequestFailingToConnectIsVerifiedByAProbe)
{
    AppConfigCubit &holder = create();
    setHealth(kDown);
    // A client of the application fails to connect and reports it through the shared signal.
    ApiClientSettings settings;
    settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1")
                                .arg(velmo::testing::LoopbackHttpServer::unusedPort()));
    settings.clock = &clock;
    settings.networkStatus = &networkStatus;
    settings.retryDelays.clear();
    ApiClient refused(std::move(settings));
    const ApiResult<json::Value> result = velmo::testing::awaitTask(refused.get<json::Value>(
        QStringLiteral("/library"), [](const json::Value &value) { return value; }));
    ASSERT_NE(result.failureValue(), nullptr);
    EXPECT_EQ(result.failureValue()->reason, ApiFailureReason::networkUnreachable);

    ASSERT_TRUE(waitUntil([&] { return !holder.state().networkAvailable; }));
    EXPECT_EQ(requestsTo("/health"), 1);
    EXPECT_TRUE(processState.appOffline());
    EXPECT_TRUE(holder.isOfflinePollRunning());
    EXPECT_EQ(flushes, 0);
}

TEST_F(ReachabilityTest, ThePollProbesEveryTwentySecondsAndTheServersReturnRunsTheBackOnlineWork)
{
    storeText(R"({"privacyConsent": true})");
    server.on("GET", "/config/learn-language",
              {ServerResponse::envelope(velmo::testing::languageList(3))});
    AppConfigCubit &holder = create();
    goOffline();
    const qsizetype probes = requestsTo("/health");
    const qsizetype flagFetches = requestsTo("/app-version/channel-flags");

    clock.advance(19999ms);
    EXPECT_EQ(requestsTo("/health"), probes);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == probes + 1; }));
    settle();
    EXPECT_FALSE(holder.state().networkAvailable) << "a failed poll changes nothing";
    EXPECT_EQ(flushes, 0);

    setHealth(kHealthy);
    clock.advance(20s);
    ASSERT_TRUE(waitUntil([&] { return holder.state().networkAvailable; }));
    EXPECT_FALSE(processState.appOffline());
    EXPECT_FALSE(holder.isOfflinePollRunning());
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(diagnosticsRetries, 1);
    expectedIdleTimers = 1; // the language fetch's first delay
    settle();
    EXPECT_EQ(requestsTo("/app-version/channel-flags"), flagFetches + 1);

    // The built-in list is short: the languages are fetched again, 2 s later.
    advanceWhenDueIn(2s);
    ASSERT_TRUE(waitUntil([&] { return holder.state().languageConfig.size() == 3; }));
    EXPECT_EQ(requestsTo("/config/learn-language"), 1);
}

TEST_F(ReachabilityTest, AFullLanguageListIsNotFetchedAgainOnReturn)
{
    AppConfigState stored;
    stored.privacyConsent = true;
    stored.languageConfig = {};
    for (int i = 0; i < 100; ++i)
        stored.languageConfig.append(
            LanguageConfig::fromJson(velmo::testing::languageJson(QString::number(i))));
    storeRecord(stored);
    AppConfigCubit &holder = create();
    goOffline();
    connectivity.change({ConnectionKind::wifi});
    settle();
    EXPECT_FALSE(holder.isLanguageConfigFetchRunning());
    EXPECT_EQ(flushes, 1);
}

TEST_F(ReachabilityTest, AFailedConnectivityQueryIsLoggedAndChangesNothing)
{
    connectivity.failing = true;
    LogCapture log;
    AppConfigCubit &holder = create();
    EXPECT_TRUE(holder.state().networkAvailable);
    EXPECT_EQ(log.linesOf(QStringLiteral("AppConfigCubit")),
              QStringList{QStringLiteral(
                  "AppConfigCubit._initNetworkStatus failed: connectivity unavailable")});
}

} // namespace
