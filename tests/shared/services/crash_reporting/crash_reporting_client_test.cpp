// The crash-reporting client against the loopback server as its ingest endpoint: the consent
// switch, the scrubbing of what leaves, the envelope and its authentication, the DSN, the log
// filter and the sampling of traces.

#include "core/api_client/http_types.h"
#include "shared/services/crash_reporting/crash_reporting_client.h"

#include "crash_test_support.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::FakeClock;
using velmo::testing::LogCapture;
using velmo::testing::LoopbackHttpServer;
using velmo::testing::ServerResponse;

namespace {

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray kEnvelopePath = "/api/42/envelope/";

CrashHostFacts hostFacts()
{
    CrashHostFacts facts;
    facts.osName = QStringLiteral("Windows 11");
    facts.osVersion = QStringLiteral("11");
    facts.cpuArchitecture = QStringLiteral("x86_64");
    facts.appName = QStringLiteral("velmorakinto");
    facts.executablePath = QStringLiteral("C:\\Program Files\\Velmorakinto\\velmorakinto.exe");
    facts.hostName = QStringLiteral("MEI-PC");
    return facts;
}

class CrashReportingClientTest : public ::testing::Test
{
protected:
    CrashReportingClientTest()
    {
        server.on("POST", kEnvelopePath,
                  {ServerResponse::json(200, json::Object{{"id", "accepted"}})});
    }

    QString dsn() const
    {
        return QStringLiteral("http://") + kKey + QStringLiteral("@127.0.0.1:") +
               QString::number(server.port()) + QStringLiteral("/42");
    }

    std::unique_ptr<CrashReportingClient> makeClient(const QString &dsnText)
    {
        return std::make_unique<CrashReportingClient>(
            applicationCrashReportingOptions(
                dsnText, QStringLiteral("1.2.6+1"), QStringLiteral("production"),
                [this] { return consent; }, QStringLiteral("cdn.example.org")),
            clock, [this] { return draw; }, hostFacts());
    }

    // An error carrying credentials everywhere the scrub looks.
    static CrashEvent eventWithCredentials()
    {
        CrashEvent event;
        event.exceptions.append(CrashException{
            QStringLiteral("std::runtime_error"), QStringLiteral("transcript 42 has no media"),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        CrashRequest request;
        request.method = QStringLiteral("GET");
        request.url =
            QStringLiteral("https://user:pass@api.example.org/transcript?token=abc&page=2#top");
        request.queryString = QStringLiteral("token=abc&page=2&flag");
        request.headers = StringMap{{QStringLiteral("Cookie"), QStringLiteral("session=s1")},
                                    {QStringLiteral("AUTHORIZATION"), QStringLiteral("Bearer t")},
                                    {QStringLiteral("set-cookie"), QStringLiteral("session=s2")},
                                    {QStringLiteral("X-Session-Token"), QStringLiteral("t2")},
                                    {QStringLiteral("Accept"), QStringLiteral("application/json")}};
        request.cookies = QStringLiteral("session=s1");
        request.data = json::Value(json::Object{{"password", "p"}, {"name", "mei"}});
        event.request = request;
        event.tags = StringMap{{QStringLiteral("api_token"), QStringLiteral("t3")},
                               {QStringLiteral("screen"), QStringLiteral("player")}};
        event.contexts["proxy"] = json::Object{{"host", "proxy.example.org"},
                                               {"credentials", json::Object{{"Password", "p"}}}};
        event.extra = json::Object{{"secret_key", "k"}, {"attempt", 2}};
        return event;
    }

    LoopbackHttpServer server;
    FakeClock clock;
    bool consent = false;
    double draw = 0.5;
};

TEST_F(CrashReportingClientTest, NothingReachesTheIngestBeforeConsentThenErrorsArriveScrubbed)
{
    const auto client = makeClient(dsn());
    EXPECT_EQ(awaitTask(client->captureException(
                  std::make_exception_ptr(std::runtime_error("before consent")))),
              CrashSendOutcome::dropped);
    EXPECT_EQ(awaitTask(client->captureMessage(QStringLiteral("before consent"))),
              CrashSendOutcome::dropped);
    EXPECT_EQ(awaitTask(client->captureEvent(eventWithCredentials())), CrashSendOutcome::dropped);
    StructuredLogRecord log;
    log.message = QStringLiteral("hydrated_cache_startup");
    log.attributes.insert(QStringLiteral("read_ms"), qint64(12));
    EXPECT_EQ(awaitTask(client->captureLog(log)), CrashSendOutcome::dropped);
    EXPECT_TRUE(server.requests().isEmpty());

    consent = true;
    ASSERT_EQ(awaitTask(client->captureEvent(eventWithCredentials())), CrashSendOutcome::sent);

    ASSERT_EQ(server.requests().size(), 1);
    const auto &received = server.requests().first();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path(), kEnvelopePath);
    EXPECT_EQ(received.header("X-Sentry-Auth"), QByteArray("Sentry sentry_version=7, sentry_key=") +
                                                    kKey.toLatin1() +
                                                    ", sentry_client=velmorakinto/1.2.6+1");
    EXPECT_EQ(received.header("Content-Type"), QByteArray("application/x-sentry-envelope"));

    const QList<CrashEvent> events = velmo::testing::receivedEvents(server);
    ASSERT_EQ(events.size(), 1);
    const CrashEvent &sent = events.first();
    EXPECT_EQ(sent.eventId.size(), 32);
    EXPECT_EQ(sent.timestamp, DateTime::fromQDateTime(clock.now()));
    EXPECT_EQ(sent.release, QStringLiteral("1.2.6+1"));
    EXPECT_EQ(sent.environment, QStringLiteral("production"));
    EXPECT_EQ(sent.exceptions.first().value, QStringLiteral("transcript 42 has no media"));
    // Personal data is on: the program's path and the host name go along.
    EXPECT_EQ(sent.contexts.at("app").at("executable_path"),
              "C:\\Program Files\\Velmorakinto\\velmorakinto.exe");
    EXPECT_EQ(sent.serverName, QStringLiteral("MEI-PC"));

    ASSERT_TRUE(sent.request.has_value());
    EXPECT_EQ(sent.request->headers,
              (StringMap{{QStringLiteral("X-Session-Token"), QStringLiteral("<redacted>")},
                         {QStringLiteral("Accept"), QStringLiteral("application/json")}}));
    EXPECT_FALSE(sent.request->cookies.has_value());
    EXPECT_EQ(sent.request->queryString, QStringLiteral("token=&page=&flag"));
    EXPECT_EQ(sent.request->url,
              QStringLiteral("https://<redacted>@api.example.org/transcript?token=&page=#top"));
    EXPECT_EQ(sent.request->data,
              json::Value(json::Object{{"password", "<redacted>"}, {"name", "mei"}}));
    EXPECT_EQ(sent.tags, (StringMap{{QStringLiteral("api_token"), QStringLiteral("<redacted>")},
                                    {QStringLiteral("screen"), QStringLiteral("player")}}));
    EXPECT_EQ(sent.contexts.at("proxy"),
              json::Value(json::Object{{"host", "proxy.example.org"},
                                       {"credentials", json::Object{{"Password", "<redacted>"}}}}));
    EXPECT_EQ(sent.extra, (json::Object{{"secret_key", "<redacted>"}, {"attempt", 2}}));
    EXPECT_FALSE(QString::fromUtf8(received.body).contains(QLatin1String("session=s")));
}

TEST_F(CrashReportingClientTest, EventsCarryTheLatestBreadcrumbsRecordedAfterConsentScrubbed)
{
    CrashReportingOptions options = applicationCrashReportingOptions(
        dsn(), QStringLiteral("1.2.6+1"), QStringLiteral("production"), [this] { return consent; },
        QStringLiteral("cdn.example.org"));
    options.maxBreadcrumbs = 2;
    CrashReportingClient client(std::move(options), clock, [this] { return draw; }, hostFacts());
    auto crumb = [](const char *to) {
        CrashBreadcrumb breadcrumb;
        breadcrumb.category = QStringLiteral("navigation");
        breadcrumb.data = json::Object{{"to", to}, {"token", "t"}};
        return breadcrumb;
    };
    client.addBreadcrumb(crumb("before consent"));
    EXPECT_TRUE(client.breadcrumbs().isEmpty());

    consent = true;
    for (const char *to : {"splash", "auth", "app"})
        client.addBreadcrumb(crumb(to));
    CrashEvent event;
    CrashMessage message;
    message.formatted = QStringLiteral("with a trail");
    event.message = message;
    event.breadcrumbs.append(crumb("own"));
    ASSERT_EQ(awaitTask(client.captureEvent(event)), CrashSendOutcome::sent);

    const QList<CrashEvent> events = velmo::testing::receivedEvents(server);
    ASSERT_EQ(events.size(), 1);
    QStringList trail;
    for (const CrashBreadcrumb &breadcrumb : events.first().breadcrumbs) {
        trail.append(QString::fromUtf8(breadcrumb.data.at("to").as_string()));
        EXPECT_EQ(breadcrumb.data.at("token"), "<redacted>");
    }
    // The trail, then the event's own, the latest two of them.
    EXPECT_EQ(trail, (QStringList{QStringLiteral("app"), QStringLiteral("own")}));
    EXPECT_EQ(events.first().breadcrumbs.front().timestamp, DateTime::fromQDateTime(clock.now()));
}

TEST_F(CrashReportingClientTest, FilteredErrorsStayDroppedAfterConsentAndRefusalsFail)
{
    consent = true;
    const auto client = makeClient(dsn());
    TransportError notFound;
    notFound.kind = TransportErrorKind::badResponse;
    notFound.statusCode = 404;
    EXPECT_EQ(awaitTask(client->captureException(std::make_exception_ptr(HttpException(notFound)))),
              CrashSendOutcome::dropped);
    EXPECT_TRUE(server.requests().isEmpty());

    server.on("POST", kEnvelopePath, {ServerResponse::json(429, json::Object{{"detail", "slow"}})});
    EXPECT_EQ(awaitTask(client->captureMessage(QStringLiteral("still reported"))),
              CrashSendOutcome::failed);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(CrashReportingClientTest, AMissingOrMalformedDsnSendsNothingAndSaysSoOnce)
{
    consent = true;
    const QString host = QStringLiteral("@127.0.0.1:") + QString::number(server.port());
    const QString rows[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("not a dsn"),
        QStringLiteral("http://0123456789abcdef@127.0.0.1/42"),
        QStringLiteral("http://") + kKey + QStringLiteral(":secret") + host + QStringLiteral("/42"),
        QStringLiteral("http://") + kKey + host + QStringLiteral("/project"),
        QStringLiteral("http://") + kKey + host + QStringLiteral("/42?x=1"),
        QStringLiteral("ftp://") + kKey + host + QStringLiteral("/42"),
        QStringLiteral("http://") + kKey + host,
    };
    for (const QString &row : rows) {
        SCOPED_TRACE(row.toStdString());
        LogCapture logs;
        const auto client = makeClient(row);
        EXPECT_FALSE(client->isSendingEnabled());
        EXPECT_EQ(awaitTask(client->captureMessage(QStringLiteral("lost"))),
                  CrashSendOutcome::notConfigured);
        EXPECT_EQ(logs.linesOf(QStringLiteral("CrashReporting")).size(), 1);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    const std::optional<CrashReportingDsn> parsed =
        CrashReportingDsn::parse(QStringLiteral("https://") + kKey +
                                 QStringLiteral("@o1.ingest.example.com/4508123456789012"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->envelopeUrl(),
              QUrl(QStringLiteral("https://o1.ingest.example.com/api/4508123456789012/envelope/")));
}

TEST_F(CrashReportingClientTest, StartupMeasurementsGoOutAsALogWithOnlyTheirIntegers)
{
    const auto client = makeClient(dsn());
    SystemClock realClock;
    PersistedStateDiagnostics diagnostics(client->persistedStateReporter(), realClock);
    const QTemporaryDir folder;
    diagnostics.build(folder.path());
    // Before consent the measurements wait; the switch turning on sends them once.
    awaitTask(diagnostics.flush(consent));
    EXPECT_TRUE(server.requests().isEmpty());
    consent = true;
    awaitTask(diagnostics.flush(consent));
    awaitTask(diagnostics.flush(consent));
    StructuredLogRecord extra;
    extra.message = QStringLiteral("hydrated_cache_startup");
    extra.attributes.insert(QStringLiteral("entry_count"), qint64(3));
    extra.attributes.insert(QStringLiteral("user_id"), QStringLiteral("u-42"));
    extra.attributes.insert(QStringLiteral("read_ms"), qint64(-1));
    EXPECT_EQ(awaitTask(client->captureLog(extra)), CrashSendOutcome::sent);

    const QList<json::Value> logs = velmo::testing::receivedItems(server, "log");
    ASSERT_EQ(logs.size(), 2);
    const json::Object &startup = logs.at(0).at("items").at(0).as_object();
    EXPECT_EQ(startup.at("body"), "hydrated_cache_startup");
    EXPECT_EQ(startup.at("level"), "info");
    EXPECT_EQ(startup.at("attributes").at("file_bytes"),
              json::Value(json::Object{{"value", 0}, {"type", "integer"}}));
    EXPECT_TRUE(startup.at("attributes").as_object().contains("read_ms"));
    EXPECT_EQ(logs.at(1).at("items").at(0).at("attributes"),
              json::Value(
                  json::Object{{"entry_count", json::Object{{"value", 3}, {"type", "integer"}}}}));
}

TEST_F(CrashReportingClientTest, TracesAreSampledBelowTheRateFromTheInjectedSource)
{
    const auto client = makeClient(dsn());
    EXPECT_EQ(client->options().tracesSampleRate, 0.05);
    for (const auto &[value, sampled] :
         {std::pair{0.0, true}, {0.0499, true}, {0.05, false}, {0.9, false}}) {
        draw = value;
        EXPECT_EQ(client->shouldSampleTrace(), sampled) << value;
    }
}

TEST_F(CrashReportingClientTest, BreadcrumbsTrailTheNextEventsAndScopedMessagesCarryTheirTags)
{
    consent = true;
    const auto client = makeClient(dsn());
    for (int i = 0; i < CrashReportingOptions{}.maxBreadcrumbs + 5; ++i) {
        CrashBreadcrumb breadcrumb;
        breadcrumb.category = QStringLiteral("player.native");
        breadcrumb.message = QStringLiteral("phase %1").arg(i);
        client->addBreadcrumb(breadcrumb);
    }
    ASSERT_EQ(client->breadcrumbs().size(), CrashReportingOptions{}.maxBreadcrumbs);
    EXPECT_EQ(client->breadcrumbs().first().message, QStringLiteral("phase 5"));
    EXPECT_EQ(client->breadcrumbs().first().timestamp, DateTime::fromQDateTime(clock.now()));

    CrashScope scope;
    scope.tags.insert(QStringLiteral("media.stall"), QStringLiteral("video_metadata_timeout"));
    scope.contexts["media_player_stall"] = json::Object{{"platform", "windows"}};
    client->reportMessage(QStringLiteral("Media video metadata stall"), CrashLevel::warning, scope);
    ASSERT_TRUE(server.waitForRequests(1));
    const QList<CrashEvent> events = velmo::testing::receivedEvents(server);
    ASSERT_EQ(events.size(), 1);
    const CrashEvent &sent = events.first();
    EXPECT_EQ(sent.level, CrashLevel::warning);
    EXPECT_EQ(sent.message->formatted, QStringLiteral("Media video metadata stall"));
    EXPECT_EQ(sent.tags.value(QStringLiteral("media.stall")),
              QStringLiteral("video_metadata_timeout"));
    EXPECT_EQ(sent.contexts.at("media_player_stall"),
              json::Value(json::Object{{"platform", "windows"}}));
    ASSERT_EQ(sent.breadcrumbs.size(), CrashReportingOptions{}.maxBreadcrumbs);
    EXPECT_EQ(sent.breadcrumbs.last().message,
              QStringLiteral("phase %1").arg(CrashReportingOptions{}.maxBreadcrumbs + 4));
}

TEST_F(CrashReportingClientTest, ScopeTagsAndContextsJoinLaterEventsButNotOwnScopeOnes)
{
    consent = true;
    const auto client = makeClient(dsn());
    CrashBreadcrumb breadcrumb;
    breadcrumb.category = QStringLiteral("player.lifecycle");
    breadcrumb.message = QStringLiteral("player_initialize_done");
    client->addBreadcrumb(breadcrumb);
    client->setUser(CrashUser{QStringLiteral("u-1"), std::nullopt, std::nullopt, std::nullopt});
    client->setScopeTag(QStringLiteral("player.last_event"), QStringLiteral("first"));
    client->setScopeTag(QStringLiteral("player.last_event"), QStringLiteral("player_closed"));
    client->setScopeContext(QStringLiteral("player_state"), json::Object{{"is_switching", false}});

    CrashScope scope;
    scope.tags.insert(QStringLiteral("screen"), QStringLiteral("player"));
    client->reportMessage(QStringLiteral("Media player error"), CrashLevel::error, scope);
    ASSERT_TRUE(server.waitForRequests(1));
    CrashEvent own;
    own.level = CrashLevel::info;
    own.message =
        CrashMessage{QStringLiteral("player_control_diagnostic_report"), std::nullopt, {}};
    own.user = CrashUser{QStringLiteral("u-2"), std::nullopt, std::nullopt, std::nullopt};
    own.tags.insert(QStringLiteral("diagnostic_type"), QStringLiteral("player_control"));
    EXPECT_EQ(awaitTask(client->captureEventWithOwnScope(own)), CrashSendOutcome::sent);

    const QList<CrashEvent> events = velmo::testing::receivedEvents(server);
    ASSERT_EQ(events.size(), 2);
    const CrashEvent &scoped = events[0];
    EXPECT_EQ(scoped.tags.value(QStringLiteral("player.last_event")),
              QStringLiteral("player_closed"));
    EXPECT_EQ(scoped.tags.value(QStringLiteral("screen")), QStringLiteral("player"));
    EXPECT_EQ(scoped.contexts.at("player_state"),
              json::Value(json::Object{{"is_switching", false}}));
    EXPECT_EQ(scoped.breadcrumbs.size(), 1);
    const CrashEvent &alone = events[1];
    EXPECT_FALSE(alone.tags.contains(QStringLiteral("player.last_event")));
    EXPECT_EQ(alone.tags.value(QStringLiteral("diagnostic_type")),
              QStringLiteral("player_control"));
    EXPECT_FALSE(alone.contexts.contains("player_state"));
    EXPECT_TRUE(alone.breadcrumbs.isEmpty());
    ASSERT_TRUE(alone.user);
    EXPECT_EQ(alone.user->id, QStringLiteral("u-2"));
}

TEST_F(CrashReportingClientTest, SendsInFlightAnswerFailedWhenTheClientGoes)
{
    consent = true;
    server.on("POST", kEnvelopePath, {ServerResponse::held()});
    auto client = makeClient(dsn());
    QCoro::Task<CrashSendOutcome> send = client->captureMessage(QStringLiteral("left behind"));
    client->reportMessage(QStringLiteral("not awaited"), CrashLevel::info, CrashScope());
    ASSERT_TRUE(server.waitForRequests(2));
    client.reset();
    EXPECT_EQ(awaitTask(std::move(send)), CrashSendOutcome::failed);
}

} // namespace
