// The analytics start and the HTTP client against the loopback server as the capture host:
// nothing before consent, batches with their key, ids and properties, the rage-click filter, the
// development build that sends nothing, identities, feature flags, batching, retries, lifecycle
// events and the last batch at close.

#include "core/config/environment.h"
#include "core/services/analytics_switches.h"
#include "shared/services/analytics/analytics_service.h"
#include "shared/services/analytics/posthog_http_client.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/preferences_store.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include "analytics_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::testing;
using namespace std::chrono_literals;

namespace {

// The application's analytics objects, built as the application root builds them.
struct AnalyticsApp
{
    AnalyticsApp(PreferencesStore &preferences, AppLifecycleEvents &lifecycle, FakeClock &clock,
                 PostHogHttpClientOptions options)
        : client(preferences, lifecycle, clock, options)
        , posthog(client, clock, AnalyticsSettings::fromConstants().development)
        , diagnostics(PersistedStateDiagnostics::developerLogReporter(), clock)
        , analytics(switches, client, diagnostics, AnalyticsSettings::fromConstants())
    {}

    AnalyticsSwitches switches;
    PostHogHttpClient client;
    PostHogService posthog;
    PersistedStateDiagnostics diagnostics;
    AnalyticsService analytics;
};

class AnalyticsCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        preferences = PreferencesStore::open(folder.filePath(QStringLiteral("preferences.json")));
        server.on("POST", "/batch/", {ServerResponse::json(200, json::Object{{"status", 1}})});
        server.on("POST", "/decide/",
                  {ServerResponse::json(
                      200, json::Object{{"featureFlags", json::Object{{"new-player", true},
                                                                      {"paywall", "variant-b"},
                                                                      {"odd", 3}}},
                                        {"errorsWhileComputingFlags", false}})});
    }
    void TearDown() override
    {
        stop();
        EnvironmentStore::clear();
    }

    // Sends what is queued first: the server, on this thread, cannot answer while a closing
    // client waits for its last requests.
    void stop()
    {
        if (app)
            awaitTask(app->client.flush());
        app.reset();
    }

    void start(const char *env, const char *apiKey = "phc_test",
               PostHogHttpClientOptions options = {})
    {
        stop();
        QByteArray file("ENV=");
        file += env;
        file += "\nVERSION=2.4.0\nPOSTHOG_API_KEY=";
        file += apiKey;
        file += "\nPOSTHOG_HOST=";
        file += server.baseUrl().toString().toUtf8();
        file += "\n";
        EnvironmentStore::install(Environment::parse(file));
        app = std::make_unique<AnalyticsApp>(*preferences, lifecycle, clock, options);
    }

    LoopbackHttpServer server;
    FakeClock clock;
    QTemporaryDir folder;
    std::unique_ptr<PreferencesStore> preferences;
    AppLifecycleEvents lifecycle;
    LogCapture log;
    std::unique_ptr<AnalyticsApp> app;
};

TEST_F(AnalyticsCaptureTest, NothingIsSentBeforeConsentAndEventsArriveInABatchAfter)
{
    start("production");
    awaitTask(app->posthog.capture(QStringLiteral("before_consent")));
    awaitTask(app->posthog.identify(QStringLiteral("user-0")));
    awaitTask(app->client.flush());
    clock.advance(60s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());

    awaitTask(app->analytics.initialize(false, false, false));
    awaitTask(app->posthog.capture(QStringLiteral("lesson_started"),
                                   json::Object{{"lesson", 7}, {"mode", "listen"}}));
    awaitTask(app->client.flush());

    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests()[0];
    EXPECT_EQ(request.target, QByteArray("/batch/"));
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    const json::Object body = request.jsonBody().as_object();
    EXPECT_EQ(text(body.at("api_key")), QStringLiteral("phc_test"));
    const QList<json::Object> events = sentEvents(server);
    ASSERT_EQ(events.size(), 1); // what came before consent was dropped, not queued
    const json::Object &event = events[0];
    EXPECT_EQ(text(event.at("event")), QStringLiteral("lesson_started"));
    EXPECT_FALSE(app->client.anonymousId().isEmpty());
    EXPECT_EQ(text(event.at("distinct_id")), app->client.anonymousId());
    EXPECT_EQ(text(event.at("timestamp")), QStringLiteral("2026-01-05T09:01:00.000Z"));
    EXPECT_EQ(text(event.at("uuid")).size(), 36);
    const json::Object &properties = event.at("properties").as_object();
    EXPECT_EQ(properties.at("lesson"), json::Value(7));
    EXPECT_EQ(text(properties.at("mode")), QStringLiteral("listen"));
    EXPECT_EQ(text(properties.at("$app_version")), QStringLiteral("2.4.0"));
    EXPECT_TRUE(properties.contains("$lib"));
}

struct RageclickCase
{
    bool rageclickSwitch;
    QStringList sent;
};

void PrintTo(const RageclickCase &row, std::ostream *out)
{
    *out << (row.rageclickSwitch ? "switch on" : "switch off");
}

class RageclickFilterTest : public AnalyticsCaptureTest,
                            public ::testing::WithParamInterface<RageclickCase>
{};

TEST_P(RageclickFilterTest, RageclicksPassOnlyWithTheirSwitch)
{
    start("production");
    awaitTask(app->analytics.initialize(false, GetParam().rageclickSwitch, false));
    awaitTask(
        app->posthog.capture(QStringLiteral("$rageclick"), json::Object{{"$el_text", "Next"}}));
    awaitTask(app->posthog.capture(QStringLiteral("tap")));
    awaitTask(app->client.flush());
    EXPECT_EQ(eventNames(sentEvents(server)), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, RageclickFilterTest,
    ::testing::Values(RageclickCase{false, {QStringLiteral("tap")}},
                      RageclickCase{true, {QStringLiteral("$rageclick"), QStringLiteral("tap")}}),
    [](const ::testing::TestParamInfo<RageclickCase> &info) {
        return std::string(info.param.rageclickSwitch ? "On" : "Off");
    });

TEST_F(AnalyticsCaptureTest, DevelopmentBuildSendsNothingAtAll)
{
    start("development");
    awaitTask(app->analytics.initialize(true, true, true));
    EXPECT_TRUE(app->switches.sentryEnabled());
    awaitTask(app->posthog.capture(QStringLiteral("lesson_started")));
    awaitTask(app->posthog.identify(QStringLiteral("user-1"), json::Object{{"session_id", "s-1"}}));
    awaitTask(app->posthog.reset());
    lifecycle.report(AppLifecycleState::hidden);
    lifecycle.report(AppLifecycleState::resumed);
    awaitTask(app->client.flush());
    clock.advance(60s);
    app.reset(); // closing sends whatever is left
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AnalyticsCaptureTest, IdentifyAndResetDecideTheDistinctIdAndTheFlags)
{
    start("production");
    awaitTask(app->analytics.initialize(false, false, false));
    const QString anonymous = app->client.anonymousId();

    awaitTask(app->posthog.identify(QStringLiteral("user-1"), json::Object{{"session_id", "s-9"}}));
    ASSERT_TRUE(waitUntil([&] { return !app->client.featureFlags().empty(); }));
    EXPECT_EQ(app->client.featureFlag(QStringLiteral("new-player")), json::Value(true));
    EXPECT_EQ(app->client.featureFlag(QStringLiteral("paywall")), json::Value("variant-b"));
    EXPECT_EQ(app->client.featureFlag(QStringLiteral("odd")), std::nullopt);
    const QList<RecordedRequest> decide = server.requestsTo("/decide/");
    ASSERT_EQ(decide.size(), 1);
    EXPECT_EQ(decide[0].query(), QByteArray("v=3"));
    const json::Object decideBody = decide[0].jsonBody().as_object();
    EXPECT_EQ(text(decideBody.at("api_key")), QStringLiteral("phc_test"));
    EXPECT_EQ(text(decideBody.at("distinct_id")), QStringLiteral("user-1"));

    awaitTask(app->posthog.capture(QStringLiteral("signed_in_event")));
    awaitTask(app->posthog.reset());
    awaitTask(app->posthog.capture(QStringLiteral("signed_out_event")));
    awaitTask(app->client.flush());

    const QString renewed = app->client.anonymousId();
    EXPECT_NE(renewed, anonymous);
    EXPECT_TRUE(app->client.featureFlags().empty());
    const QList<json::Object> events = sentEvents(server);
    ASSERT_EQ(eventNames(events),
              (QStringList{QStringLiteral("$identify"), QStringLiteral("signed_in_event"),
                           QStringLiteral("signed_out_event")}));
    EXPECT_EQ(text(events[0].at("distinct_id")), QStringLiteral("user-1"));
    const json::Object &identify = events[0].at("properties").as_object();
    EXPECT_EQ(text(identify.at("$anon_distinct_id")), anonymous);
    EXPECT_EQ(text(identify.at("$set").as_object().at("session_id")), QStringLiteral("s-9"));
    EXPECT_EQ(text(events[1].at("distinct_id")), QStringLiteral("user-1"));
    EXPECT_EQ(text(events[2].at("distinct_id")), renewed);

    // The installation keeps its ids across runs.
    awaitTask(app->posthog.identify(QStringLiteral("user-2")));
    start("production");
    awaitTask(app->analytics.initialize(false, false, false));
    EXPECT_EQ(app->client.anonymousId(), renewed);
    EXPECT_EQ(app->client.distinctId(), QStringLiteral("user-2"));
}

TEST_F(AnalyticsCaptureTest, FeatureFlagReloadFailureIsLoggedAndTheFlagsStay)
{
    server.on("POST", "/decide/", {ServerResponse::html(502, "<h1>Bad gateway</h1>")});
    start("production");
    awaitTask(app->analytics.initialize(false, false, false));
    awaitTask(app->posthog.identify(QStringLiteral("user-1")));
    ASSERT_TRUE(
        waitUntil([&] { return !log.linesOf(QStringLiteral("PostHogService")).isEmpty(); }));
    EXPECT_EQ(log.linesOf(QStringLiteral("PostHogService")),
              QStringList{QStringLiteral("PostHog feature flag reload failed (ignored): feature "
                                         "flags request failed: HTTP 502")});
    EXPECT_TRUE(app->client.featureFlags().empty());
}

TEST_F(AnalyticsCaptureTest, BatchesGoWhenFullOrWhenTheirTimeHasCome)
{
    start("production");
    awaitTask(app->analytics.initialize(false, false, false));
    for (int i = 0; i < 19; ++i)
        awaitTask(app->posthog.capture(QStringLiteral("e%1").arg(i)));
    EXPECT_EQ(app->client.queuedCount(), 19);
    EXPECT_TRUE(server.requests().isEmpty());
    awaitTask(app->posthog.capture(QStringLiteral("e19")));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(sentEvents(server).size(), 20);

    awaitTask(app->posthog.capture(QStringLiteral("late")));
    clock.advance(29s);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
    clock.advance(1s);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(eventNames(sentEvents(server)).last(), QStringLiteral("late"));
}

TEST_F(AnalyticsCaptureTest, FailedBatchesAreRetriedOnTheClockThenDropped)
{
    server.on("POST", "/batch/",
              {ServerResponse::text(503, "busy"), ServerResponse::json(200, json::Object()),
               ServerResponse::text(500, "down"), ServerResponse::text(500, "down"),
               ServerResponse::text(500, "down"), ServerResponse::text(400, "bad key")});
    start("production");
    awaitTask(app->analytics.initialize(false, false, false));

    // 503, then delivered after one wait.
    awaitTask(app->posthog.capture(QStringLiteral("first")));
    auto flushed = startWatched(app->client.flush());
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() == 1; })); // the wait to try again
    EXPECT_EQ(clock.nextTimerDueIn(), 2s);
    EXPECT_FALSE(*flushed);
    clock.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return *flushed; }));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].body, server.requests()[1].body);

    // Three server errors: dropped after the third try.
    awaitTask(app->posthog.capture(QStringLiteral("second")));
    flushed = startWatched(app->client.flush());
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() == 1; }));
    clock.advance(2s);
    ASSERT_TRUE(server.waitForRequests(4));
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() == 1; }));
    EXPECT_EQ(clock.nextTimerDueIn(), 4s); // the waits grow
    clock.advance(4s);
    ASSERT_TRUE(waitUntil([&] { return *flushed; }));
    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_TRUE(
        log.contains(QStringLiteral("analytics_batch_dropped events=1 error=\"HTTP 500\"")));

    // A refusal is not tried again.
    awaitTask(app->posthog.capture(QStringLiteral("third")));
    awaitTask(app->client.flush());
    EXPECT_EQ(server.requests().size(), 6);
    EXPECT_EQ(app->client.queuedCount(), 0);
}

TEST_F(AnalyticsCaptureTest, LifecycleEventsFollowTheApplicationWhenSwitchedOn)
{
    start("production");
    awaitTask(app->analytics.initialize(true, false, false));
    awaitTask(app->client.flush());
    lifecycle.report(AppLifecycleState::inactive);
    lifecycle.report(AppLifecycleState::hidden); // sends at once
    ASSERT_TRUE(server.waitForRequests(2));
    lifecycle.report(AppLifecycleState::resumed);
    awaitTask(app->client.flush());

    QList<json::Object> events = sentEvents(server);
    ASSERT_EQ(eventNames(events), (QStringList{QStringLiteral("Application Installed"),
                                               QStringLiteral("Application Opened"),
                                               QStringLiteral("Application Backgrounded"),
                                               QStringLiteral("Application Opened")}));
    EXPECT_EQ(text(events[0].at("properties").as_object().at("version")), QStringLiteral("2.4.0"));
    EXPECT_EQ(events[1].at("properties").as_object().at("from_background"), json::Value(false));
    EXPECT_EQ(events[3].at("properties").as_object().at("from_background"), json::Value(true));

    // The next run of a newer version.
    app.reset();
    PostHogHttpClient client(*preferences, lifecycle, clock);
    AnalyticsClientConfig config;
    config.apiKey = QStringLiteral("phc_test");
    config.host = server.baseUrl().toString();
    config.appVersion = QStringLiteral("2.5.0");
    config.captureApplicationLifecycleEvents = true;
    awaitTask(client.setup(config));
    awaitTask(client.flush());
    events = sentEvents(server).mid(4);
    ASSERT_EQ(eventNames(events), (QStringList{QStringLiteral("Application Updated"),
                                               QStringLiteral("Application Opened")}));
    EXPECT_EQ(text(events[0].at("properties").as_object().at("previous_version")),
              QStringLiteral("2.4.0"));
}

TEST_F(AnalyticsCaptureTest, ClosingSendsWhatIsQueued)
{
    PostHogHttpClientOptions options;
    options.closeTimeout = 1s; // the server answers only once the close is over
    start("production", "phc_test", options);
    awaitTask(app->analytics.initialize(false, false, false));
    awaitTask(app->posthog.capture(QStringLiteral("last_words")));
    app.reset();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(eventNames(sentEvents(server)), QStringList{QStringLiteral("last_words")});
}

TEST_F(AnalyticsCaptureTest, ClientThatCannotBeSetUpIsLoggedAndTheStartGoesOn)
{
    start("production", "");
    awaitTask(app->analytics.initialize(false, false, false));
    EXPECT_EQ(
        log.linesOf(QStringLiteral("AnalyticsService")),
        (QStringList{QStringLiteral("PostHog 初始化失败: the analytics project key is empty"),
                     QStringLiteral("Sentry 标记为已同意"), QStringLiteral("Sentry 已启用")}));
    EXPECT_TRUE(app->switches.sentryEnabled());
    EXPECT_TRUE(app->switches.initialized());
    awaitTask(app->posthog.capture(QStringLiteral("dropped")));
    awaitTask(app->client.flush());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
