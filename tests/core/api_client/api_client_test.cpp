// ApiClient against the loopback server: headers and cookie, envelopes, failure reasons and
// texts, retries in virtual time, time-outs, cancellation, the server clock and the session.

#include "api_test_support.h"

#include "core/api_client/network_status.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>

using namespace std::chrono_literals;
using velmo::testing::ApiClientFixture;
using velmo::testing::apiFailure;
using velmo::testing::asJson;
using velmo::testing::asText;
using velmo::testing::awaitTask;
using velmo::testing::LoopbackHttpServer;
using velmo::testing::ServerResponse;

namespace velmo {
namespace {

using ApiClientTest = ApiClientFixture;

bool isPrintableAscii(const QByteArray &text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

TEST_F(ApiClientTest, SendsTheDefaultHeadersAndTheSessionCookie)
{
    server.on("GET", "/me", {ServerResponse::envelope("ok")});
    session->token = QStringLiteral("tok-1");

    const auto result = awaitTask(client->get<QString>(QStringLiteral("/me"), asText()));

    ASSERT_TRUE(result.isSuccess()) << result.toString().toStdString();
    EXPECT_EQ(result.data(), QStringLiteral("ok"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("x-app-version"), "2.3.4");
    EXPECT_EQ(request.header("x-timezone"), "Asia/Shanghai");
    EXPECT_EQ(request.header("x-segment-boundaries"), "ordered");
    EXPECT_EQ(request.header("x-playback-sources"), "separated");
    EXPECT_EQ(request.header("x-transcript-types"), "web_article");
    EXPECT_EQ(request.header("x-platform"), "windows");
    EXPECT_EQ(request.header("cookie"), "session=tok-1");
    EXPECT_EQ(request.headerCount("cookie"), 1);
}

TEST_F(ApiClientTest, WithoutAValidSessionTheCookieIsBareAndReadAfreshEachTime)
{
    server.on("GET", "/me", {ServerResponse::envelope("ok")});

    awaitTask(client->get<QString>(QStringLiteral("/me"), asText()));
    session->token = QStringLiteral("new");
    awaitTask(client->get<QString>(QStringLiteral("/me"), asText()));

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header("cookie"), "session=");
    EXPECT_EQ(server.requests()[1].header("cookie"), "session=new");
}

TEST_F(ApiClientTest, TheSessionCookieNeverGoesToAnotherOrigin)
{
    LoopbackHttpServer foreign;
    foreign.on("GET", "/file", {ServerResponse::envelope("there")});
    server.on("GET", "/hop",
              {ServerResponse::empty(302).withHeader(
                  "Location", foreign.baseUrl().toString().toUtf8() + "/file")});
    session->token = QStringLiteral("secret");

    HttpRequest direct;
    direct.path = foreign.baseUrl().toString() + QStringLiteral("/file");
    const HttpResponse response = awaitTask(client->httpClient().send(direct));
    EXPECT_EQ(response.statusCode, 200);
    const auto redirected = awaitTask(client->get<QString>(QStringLiteral("/hop"), asText()));
    EXPECT_EQ(redirected, ApiResult<QString>::success(QStringLiteral("there")));

    ASSERT_EQ(foreign.requests().size(), 2);
    for (const auto &request : foreign.requests()) {
        EXPECT_FALSE(request.header("cookie").has_value());
        EXPECT_EQ(request.header("x-app-version"), "2.3.4");
    }
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("cookie"), "session=secret");
}

TEST_F(ApiClientTest, TheTimeZoneFallbackIsAlwaysAPrintableHeaderValue)
{
    server.on("GET", "/me", {ServerResponse::envelope("ok")});
    for (const std::optional<QString> &zone :
         {std::optional<QString>(QStringLiteral("中国标准时间")), std::optional<QString>(),
          std::optional<QString>(QString())}) {
        timezone = zone;
        awaitTask(client->get<QString>(QStringLiteral("/me"), asText()));
    }
    ASSERT_EQ(server.requests().size(), 3);
    for (const auto &request : server.requests()) {
        const QByteArray value = request.header("x-timezone").value_or(QByteArray());
        EXPECT_TRUE(isPrintableAscii(value)) << value.toStdString();
    }
}

TEST_F(ApiClientTest, PostSendsItsBodyQueryAndExtraHeaders)
{
    server.on("POST", "/items", {ServerResponse::envelope(json::Object{{"id", 7}})});

    PostOptions options;
    options.data =
        RequestBody::fromJson(json::Object{{"name", "Ünïcode"}, {"tags", json::Array{"a"}}});
    options.queryParameters =
        json::Object{{"q", "a b&c"}, {"bare", nullptr}, {"ids", json::Array{1, 2}}, {"on", true}};
    options.headers = HttpHeaders{{"x-device-name", "Desk PC"}, {"x-transcript-types", "other"}};
    const auto result =
        awaitTask(client->post<json::Value>(QStringLiteral("/items"), asJson(), options));

    EXPECT_EQ(result, ApiResult<json::Value>::success(json::Object{{"id", 7}}));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.target, "/items?q=a%20b%26c&bare&ids=1&ids=2&on=true");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-device-name"), "Desk PC");
    // The client's own values win over a caller's.
    EXPECT_EQ(request.header("x-transcript-types"), "web_article");
    EXPECT_EQ(request.jsonBody(),
              (json::Value(json::Object{{"name", "Ünïcode"}, {"tags", json::Array{"a"}}})));
}

TEST_F(ApiClientTest, DecodesEnvelopesIntoResults)
{
    struct Case
    {
        QByteArray path;
        ServerResponse response;
        std::optional<ApiResult<QString>> expected;
        // For unknown failures only the start of the message is fixed.
        bool unknownFailure = false;
    };
    const QList<Case> cases = {
        {"/text", ServerResponse::envelope("hi"),
         ApiResult<QString>::success(QStringLiteral("hi"))},
        {"/rejected", ServerResponse::json(200, json::Object{{"success", false}}),
         ApiResult<QString>(
             apiFailure(QStringLiteral("未知错误"), ApiFailureReason::serverRejected))},
        {"/rejected-with-code",
         ServerResponse::json(
             200, json::Object{{"success", false}, {"message", "nope"}, {"code", "E_NOPE"}}),
         ApiResult<QString>(apiFailure(QStringLiteral("nope"), ApiFailureReason::serverRejected,
                                       std::nullopt, QStringLiteral("E_NOPE")))},
        {"/no-data", ServerResponse::json(200, json::Object{{"success", true}}), std::nullopt,
         true},
        {"/wrong-type", ServerResponse::envelope(42), std::nullopt, true},
        {"/array", ServerResponse::json(200, json::Array{1, 2}), std::nullopt, true},
        {"/not-json", ServerResponse::text(200, "<html>"), std::nullopt, true},
        {"/empty", ServerResponse::empty(200), std::nullopt, true},
    };
    for (const Case &testCase : cases)
        server.on("GET", testCase.path, {testCase.response});

    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        const auto result =
            awaitTask(client->get<QString>(QString::fromUtf8(testCase.path), asText()));
        if (testCase.unknownFailure) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.failure().reason, ApiFailureReason::unknown);
            EXPECT_TRUE(result.failure().message.startsWith(QStringLiteral("未知错误: ")))
                << result.toString().toStdString();
            EXPECT_EQ(result.failure().statusCode, std::nullopt);
            EXPECT_EQ(result.failure().code, std::nullopt);
        } else {
            EXPECT_EQ(result, *testCase.expected) << result.toString().toStdString();
        }
    }
}

TEST_F(ApiClientTest, DataThatMayBeAbsentGivesASuccessWithoutData)
{
    server.on("GET", "/no-data",
              {ServerResponse::json(200, json::Object{{"success", true}, {"data", nullptr}})});
    int parseCalls = 0;
    const ApiParse<std::optional<QString>> parse = [&](const json::Value &) {
        ++parseCalls;
        return std::optional<QString>(QStringLiteral("called"));
    };

    const auto result =
        awaitTask(client->get<std::optional<QString>>(QStringLiteral("/no-data"), parse));

    EXPECT_EQ(result, ApiResult<std::optional<QString>>::success(std::nullopt));
    EXPECT_EQ(parseCalls, 0);
}

TEST_F(ApiClientTest, AConverterThatThrowsGivesAnUnknownFailure)
{
    server.on("GET", "/record", {ServerResponse::envelope(json::Object{{"id", "x"}})});
    const ApiParse<qint64> parse = [](const json::Value &data) {
        return json::ObjectReader(data).required<qint64>("missing");
    };

    const auto result = awaitTask(client->get<qint64>(QStringLiteral("/record"), parse));

    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure().reason, ApiFailureReason::unknown);
    EXPECT_TRUE(result.failure().message.startsWith(QStringLiteral("未知错误: ")));
    EXPECT_TRUE(result.failure().message.contains(QStringLiteral("missing")))
        << result.failure().message.toStdString();
}

TEST_F(ApiClientTest, MapsErrorAnswersToReasonsMessagesAndCodes)
{
    struct Case
    {
        QByteArray path;
        ServerResponse response;
        ApiFailure get;
        // The POST message: the status and ":" before the server's message.
        QString postMessage;
    };
    const json::Object issues{
        {"error",
         json::Object{{"issues", json::Array{json::Object{{"path", json::Array{"items", 0, "id"}},
                                                          {"message", "Required"}}}}}}};
    const QList<Case> cases = {
        {"/missing",
         ServerResponse::json(404, json::Object{{"message", "not found"}, {"code", "NOT_FOUND"}}),
         apiFailure(QStringLiteral("not found"), ApiFailureReason::serverRejected, 404,
                    QStringLiteral("NOT_FOUND")),
         QStringLiteral("404:not found")},
        {"/login", ServerResponse::json(401, json::Object{{"message", "please sign in"}}),
         apiFailure(QStringLiteral("please sign in"), ApiFailureReason::unauthorized, 401),
         QStringLiteral("401:please sign in")},
        {"/forbidden", ServerResponse::text(403, "no access"),
         apiFailure(QStringLiteral("no access"), ApiFailureReason::unauthorized, 403),
         QStringLiteral("403:no access")},
        {"/issues", ServerResponse::json(400, issues),
         apiFailure(QStringLiteral("items.0.id: Required"), ApiFailureReason::serverRejected, 400),
         QStringLiteral("400:items.0.id: Required")},
        {"/error-text",
         ServerResponse::json(409, json::Object{{"message", ""}, {"error", "already there"}}),
         apiFailure(QStringLiteral("already there"), ApiFailureReason::serverRejected, 409),
         QStringLiteral("409:already there")},
        {"/trimmed-code",
         ServerResponse::json(422, json::Object{{"message", "bad"}, {"code", "  BAD_INPUT \t"}}),
         apiFailure(QStringLiteral("bad"), ApiFailureReason::serverRejected, 422,
                    QStringLiteral("BAD_INPUT")),
         QStringLiteral("422:bad")},
        {"/blank-code",
         ServerResponse::json(422, json::Object{{"message", "bad"}, {"code", "   "}}),
         apiFailure(QStringLiteral("bad"), ApiFailureReason::serverRejected, 422),
         QStringLiteral("422:bad")},
        {"/json-in-text", ServerResponse::text(400, R"({"message":"from text","code":"T"})"),
         apiFailure(QStringLiteral("from text"), ApiFailureReason::serverRejected, 400,
                    QStringLiteral("T")),
         QStringLiteral("400:from text")},
        {"/no-body", ServerResponse::empty(418),
         apiFailure(QStringLiteral("服务器错误 (418)"), ApiFailureReason::serverRejected, 418),
         QStringLiteral("418:服务器错误 (418)")},
        {"/not-implemented", ServerResponse::json(501, json::Object{{"message", "later"}}),
         apiFailure(QStringLiteral("later"), ApiFailureReason::serverError, 501),
         QStringLiteral("501:later")},
    };
    for (const Case &testCase : cases) {
        server.on("GET", testCase.path, {testCase.response});
        server.on("POST", testCase.path, {testCase.response});
    }

    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        const QString path = QString::fromUtf8(testCase.path);
        EXPECT_EQ(awaitTask(client->get<json::Value>(path, asJson())),
                  ApiResult<json::Value>(testCase.get));
        ApiFailure posted = testCase.get;
        posted.message = testCase.postMessage;
        EXPECT_EQ(awaitTask(client->post<json::Value>(path, asJson())),
                  ApiResult<json::Value>(posted));
        // None of these statuses is retried.
        EXPECT_EQ(server.requestsTo(testCase.path).size(), 2);
    }
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ApiClientTest, RetriesABadGatewayAfterOneThreeAndFiveSeconds)
{
    const QByteArray page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    server.on("GET", "/flaky", {ServerResponse::html(502, page)});

    auto task = client->get<json::Value>(QStringLiteral("/flaky"), asJson());
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return clock.nextTimerDueIn() == 1000ms; }));
    // Nothing is sent again before the wait is over.
    clock.advance(999ms);
    EXPECT_EQ(clock.nextTimerDueIn(), 1ms);
    EXPECT_EQ(server.requests().size(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(server.waitForRequests(2));
    advanceWhenDueIn(3000ms);
    ASSERT_TRUE(server.waitForRequests(3));
    advanceWhenDueIn(5000ms);

    const auto result = awaitTask(std::move(task));
    EXPECT_EQ(result, ApiResult<json::Value>(
                          apiFailure(QString::fromUtf8(page), ApiFailureReason::serverError, 502)));
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(ApiClientTest, ARetryRebuildsTheRequestWithItsMultipartBodyAndCurrentCookie)
{
    server.on("POST", "/upload", {ServerResponse::empty(503), ServerResponse::envelope(true)});
    PostOptions options;
    options.data = RequestBody::fromMultipart(
        {MultipartPart{QStringLiteral("file"), QStringLiteral("a.txt"), "text/plain", "hello parts",
                       std::nullopt},
         MultipartPart{QStringLiteral("kind"), std::nullopt, {}, "note", std::nullopt}});

    auto task = client->post<bool>(
        QStringLiteral("/upload"), [](const json::Value &v) { return v.as_bool(); }, options);
    ASSERT_TRUE(server.waitForRequests(1));
    session->token = QStringLiteral("renewed");
    advanceWhenDueIn(1000ms);

    EXPECT_EQ(awaitTask(std::move(task)), ApiResult<bool>::success(true));
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto &request : server.requests()) {
        EXPECT_TRUE(request.header("content-type")->startsWith("multipart/form-data; boundary="));
        EXPECT_TRUE(request.body.contains("filename=\"a.txt\""));
        EXPECT_TRUE(request.body.contains("hello parts"));
        EXPECT_TRUE(request.body.contains("note"));
    }
    EXPECT_EQ(server.requests()[0].header("cookie"), "session=");
    EXPECT_EQ(server.requests()[1].header("cookie"), "session=renewed");
}

TEST_F(ApiClientTest, ARefusedConnectionIsRetriedAndReportedAsUnreachable)
{
    ApiClientSettings refused = settings();
    refused.baseUrl =
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttpServer::unusedPort()));
    ApiClient unreachable(refused);
    QSignalSpy reports(&networkStatus, &NetworkStatus::apiUnreachable);

    auto task = unreachable.get<json::Value>(QStringLiteral("/x"), asJson());
    advanceThroughRetries();

    EXPECT_EQ(awaitTask(std::move(task)),
              ApiResult<json::Value>(apiFailure(QStringLiteral("网络连接失败"),
                                                ApiFailureReason::networkUnreachable)));
    EXPECT_EQ(reports.count(), 4);
}

TEST_F(ApiClientTest, WhileOfflineNothingIsRetriedButTheFailureIsStillReported)
{
    ApiClientSettings refused = settings();
    refused.baseUrl =
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttpServer::unusedPort()));
    ApiClient unreachable(refused);
    offline = true;
    QSignalSpy reports(&networkStatus, &NetworkStatus::apiUnreachable);

    const auto result = awaitTask(unreachable.get<json::Value>(QStringLiteral("/x"), asJson()));

    EXPECT_EQ(result, ApiResult<json::Value>(apiFailure(QStringLiteral("网络连接失败"),
                                                        ApiFailureReason::networkUnreachable)));
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ApiClientTest, ADroppedConnectionIsAnUnknownTransportFailure)
{
    server.on("GET", "/drop", {ServerResponse::dropped()});
    offline = true;

    const auto result = awaitTask(client->get<json::Value>(QStringLiteral("/drop"), asJson()));

    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure().reason, ApiFailureReason::networkUnreachable);
    EXPECT_TRUE(result.failure().message.startsWith(
        QStringLiteral("网络请求失败 (GET http://127.0.0.1/drop): ")))
        << result.failure().message.toStdString();
    EXPECT_FALSE(result.failure().message.endsWith(QStringLiteral("no detail")));
}

TEST_F(ApiClientTest, ABodyQtRefusesToDecompressIsATransportFailure)
{
    // Twenty megabytes of zeros in some twenty kilobytes: past Qt's decompression safety limit,
    // which Qt reports on the successful status.
    const QByteArray bomb = qCompress(QByteArray(20 * 1024 * 1024, '\0'), 9).mid(4);
    server.on("GET", "/bomb",
              {ServerResponse::text(200, bomb, "application/json")
                   .withHeader("Content-Encoding", "deflate")});
    offline = true;

    const auto result = awaitTask(client->get<json::Value>(QStringLiteral("/bomb"), asJson()));

    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure().reason, ApiFailureReason::networkUnreachable);
    EXPECT_TRUE(result.failure().message.startsWith(
        QStringLiteral("网络请求失败 (GET http://127.0.0.1/bomb): ")))
        << result.failure().message.toStdString();
}

TEST_F(ApiClientTest, ACancelledRequestEndsAsUnknownAndIsNeverRetried)
{
    server.on("GET", "/slow", {ServerResponse::held()});
    const ApiResult<json::Value> cancelled(
        apiFailure(QStringLiteral("请求已取消"), ApiFailureReason::unknown));

    CancelToken early;
    early.cancel();
    EXPECT_EQ(awaitTask(client->get<json::Value>(QStringLiteral("/slow"), asJson(),
                                                 {.cancelToken = early})),
              cancelled);
    EXPECT_TRUE(server.requests().isEmpty());

    CancelToken during;
    auto task =
        client->get<json::Value>(QStringLiteral("/slow"), asJson(), {.cancelToken = during});
    ASSERT_TRUE(server.waitForRequests(1));
    during.cancel();
    EXPECT_EQ(awaitTask(std::move(task)), cancelled);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ApiClientTest, ACancellationDuringTheWaitStopsRetrying)
{
    server.on("GET", "/busy", {ServerResponse::empty(503)});
    CancelToken token;

    auto task = client->get<json::Value>(QStringLiteral("/busy"), asJson(), {.cancelToken = token});
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return clock.nextTimerDueIn() == 1000ms; }));
    token.cancel();

    EXPECT_EQ(awaitTask(std::move(task)),
              ApiResult<json::Value>(apiFailure(QStringLiteral("服务器错误 (503)"),
                                                ApiFailureReason::serverError, 503)));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ApiClientTest, AServerThatStaysSilentEndsInAReceiveTimeOut)
{
    server.on("GET", "/stall", {ServerResponse::held()});
    QSignalSpy reports(&networkStatus, &NetworkStatus::apiUnreachable);

    auto task = client->get<json::Value>(QStringLiteral("/stall"), asJson());
    for (const auto wait : {1000ms, 3000ms, 5000ms}) {
        advanceWhenDueIn(30000ms);
        advanceWhenDueIn(wait);
    }
    advanceWhenDueIn(30000ms);

    EXPECT_EQ(awaitTask(std::move(task)),
              ApiResult<json::Value>(
                  apiFailure(QStringLiteral("接收超时"), ApiFailureReason::networkUnreachable)));
    EXPECT_TRUE(server.waitForRequests(4));
    EXPECT_EQ(reports.count(), 0);
}

TEST_F(ApiClientTest, AConnectionThatNeverStandsEndsInAConnectTimeOut)
{
    // A TLS handshake with a server that never answers keeps the connection from standing.
    server.setSilent(true);
    ApiClientSettings secure = settings();
    secure.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
    ApiClient stalled(secure);
    offline = true;
    QSignalSpy reports(&networkStatus, &NetworkStatus::apiUnreachable);

    auto task = stalled.get<json::Value>(QStringLiteral("/x"), asJson());
    advanceWhenDueIn(10000ms);

    EXPECT_EQ(awaitTask(std::move(task)),
              ApiResult<json::Value>(
                  apiFailure(QStringLiteral("连接超时"), ApiFailureReason::networkUnreachable)));
    EXPECT_EQ(reports.count(), 1);
}

TEST_F(ApiClientTest, EveryAnswerPassesItsDateToTheServerClock)
{
    // The fake clock starts at 2026-01-05 09:00 UTC.
    server.on("GET", "/ok",
              {ServerResponse::envelope(1).withHeader("Date", "Mon, 05 Jan 2026 10:00:00 GMT")});
    server.on("GET", "/gone",
              {ServerResponse::json(404, json::Object{{"message", "gone"}})
                   .withHeader("Date", "Mon, 05 Jan 2026 08:00:00 GMT")});

    awaitTask(client->get<json::Value>(QStringLiteral("/ok"), asJson()));
    EXPECT_EQ(serverClockInstance.offset(), std::chrono::hours(1));
    awaitTask(client->get<json::Value>(QStringLiteral("/gone"), asJson()));
    EXPECT_EQ(serverClockInstance.offset(), -std::chrono::hours(1));
}

TEST_F(ApiClientTest, ASessionExpiryHeaderRenewsTheStoredSession)
{
    server.on("GET", "/renew",
              {ServerResponse::envelope(1).withHeader("x-session-expires-at",
                                                      "2026-02-01T08:30:00.000Z")});
    server.on("GET", "/garbled",
              {ServerResponse::envelope(1).withHeader("x-session-expires-at", "next week")});
    server.on("GET", "/forbidden",
              {ServerResponse::json(403, json::Object{{"message", "no"}})
                   .withHeader("x-session-expires-at", "2026-03-01T00:00:00.000Z")});

    awaitTask(client->get<json::Value>(QStringLiteral("/renew"), asJson()));
    awaitTask(client->get<json::Value>(QStringLiteral("/garbled"), asJson()));
    const auto forbidden =
        awaitTask(client->get<json::Value>(QStringLiteral("/forbidden"), asJson()));

    EXPECT_EQ(forbidden.failure().reason, ApiFailureReason::unauthorized);
    ASSERT_EQ(session->renewals.size(), 1);
    EXPECT_EQ(session->renewals.first(),
              DateTime::parse(QStringLiteral("2026-02-01T08:30:00.000Z")));
}

TEST_F(ApiClientTest, AnotherOriginReachedByRedirectNeitherSetsTheClockNorRenewsTheSession)
{
    // The fake clock starts at 2026-01-05 09:00 UTC.
    LoopbackHttpServer foreign;
    foreign.on("GET", "/file",
               {ServerResponse::envelope("there")
                    .withHeader("Date", "Mon, 05 Jan 2026 12:00:00 GMT")
                    .withHeader("x-session-expires-at", "2027-01-01T00:00:00.000Z")});
    server.on("GET", "/hop",
              {ServerResponse::empty(302)
                   .withHeader("Location", foreign.baseUrl().toString().toUtf8() + "/file")
                   .withHeader("Date", "Mon, 05 Jan 2026 10:00:00 GMT")});
    server.on("GET", "/home", {ServerResponse::empty(302).withHeader("Location", "/here")});
    server.on("GET", "/here",
              {ServerResponse::envelope("here")
                   .withHeader("Date", "Mon, 05 Jan 2026 11:00:00 GMT")
                   .withHeader("x-session-expires-at", "2026-02-01T08:30:00.000Z")});

    const auto abroad = awaitTask(client->get<QString>(QStringLiteral("/hop"), asText()));
    EXPECT_EQ(abroad, ApiResult<QString>::success(QStringLiteral("there")));
    EXPECT_EQ(serverClockInstance.offset(), std::chrono::hours(0));
    EXPECT_TRUE(session->renewals.isEmpty());

    // A redirect within the server's own origin still counts.
    const auto home = awaitTask(client->get<QString>(QStringLiteral("/home"), asText()));
    EXPECT_EQ(home, ApiResult<QString>::success(QStringLiteral("here")));
    EXPECT_EQ(serverClockInstance.offset(), std::chrono::hours(2));
    ASSERT_EQ(session->renewals.size(), 1);
    EXPECT_EQ(session->renewals.first(),
              DateTime::parse(QStringLiteral("2026-02-01T08:30:00.000Z")));
}

TEST_F(ApiClientTest, LenientDecodingReplacesMalformedUtf8WhereStrictDecodingFails)
{
    server.on(
        "GET", "/bytes",
        {ServerResponse::text(200, QByteArray(R"({"success":true,"data":"a)") + char(0xff) + "b\"}",
                              "application/json")});

    const auto strict = awaitTask(client->get<QString>(QStringLiteral("/bytes"), asText()));
    const auto lenient = awaitTask(
        client->get<QString>(QStringLiteral("/bytes"), asText(), {.lenientUtf8Decoding = true}));

    ASSERT_TRUE(strict.isFailure());
    EXPECT_EQ(strict.failure().reason, ApiFailureReason::unknown);
    EXPECT_EQ(lenient, ApiResult<QString>::success(QStringLiteral("a\uFFFDb")));
}

TEST_F(ApiClientTest, GetRawHandsOverTheJsonAsItIsAndLetsErrorsThrough)
{
    server.on("GET", "/sts", {ServerResponse::json(200, json::Object{{"accessKeyId", "k"}})});
    server.on("GET", "/sts-missing",
              {ServerResponse::json(404, json::Object{{"message", "none"}})});
    server.on("GET", "/sts-empty", {ServerResponse::empty(200)});

    EXPECT_EQ(awaitTask(client->getRaw<json::Value>(QStringLiteral("/sts"), asJson())),
              json::Value(json::Object{{"accessKeyId", "k"}}));
    try {
        awaitTask(client->getRaw<json::Value>(QStringLiteral("/sts-missing"), asJson()));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException &error) {
        EXPECT_EQ(error.kind(), TransportErrorKind::badResponse);
        EXPECT_EQ(error.error().statusCode, 404);
        EXPECT_STREQ(error.what(), "none");
    }
    EXPECT_THROW(awaitTask(client->getRaw<json::Value>(QStringLiteral("/sts-empty"), asJson())),
                 json::FormatError);
}

TEST_F(ApiClientTest, DecodingOnAWorkerGivesTheSameResultsOffTheUiThread)
{
    server.on("GET", "/catalog", {ServerResponse::envelope(json::Array{"a", "b"})});
    server.on("GET", "/catalog-array", {ServerResponse::json(200, json::Array{1})});
    server.on("GET", "/catalog-text", {ServerResponse::text(200, "words")});
    server.on("GET", "/catalog-missing",
              {ServerResponse::json(404, json::Object{{"message", "gone"}, {"code", "G"}})});
    auto parsedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
    const ApiParse<QStringList> parse = [parsedOn](const json::Value &data) {
        parsedOn->store(QThread::currentThread());
        return json::FromJson<QList<QString>>::read(data, "data");
    };

    const auto result =
        awaitTask(client->getDecodedInIsolate<QStringList>(QStringLiteral("/catalog"), parse));
    EXPECT_EQ(result, ApiResult<QStringList>::success({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_NE(parsedOn->load(), nullptr);
    EXPECT_NE(parsedOn->load(), QThread::currentThread());

    for (const QString &path :
         {QStringLiteral("/catalog-array"), QStringLiteral("/catalog-text")}) {
        const auto bad = awaitTask(client->getDecodedInIsolate<QStringList>(path, parse));
        ASSERT_TRUE(bad.isFailure());
        EXPECT_EQ(bad.failure().reason, ApiFailureReason::unknown);
        EXPECT_TRUE(bad.failure().message.startsWith(QStringLiteral("未知错误: ")));
    }
    EXPECT_EQ(
        awaitTask(
            client->getDecodedInIsolate<QStringList>(QStringLiteral("/catalog-missing"), parse)),
        ApiResult<QStringList>(apiFailure(QStringLiteral("gone"), ApiFailureReason::serverRejected,
                                          404, QStringLiteral("G"))));
}

TEST_F(ApiClientTest, ALargeAnswerArrivesWholeHoweverItIsSent)
{
    // About a megabyte: the body is gathered over several turns of the event loop.
    QStringList words;
    json::Array data;
    for (int i = 0; i < 80'000; ++i) {
        words.append(QStringLiteral("word-%1").arg(i));
        data.emplace_back(json::fromQString(words.last()));
    }
    const QByteArray body = json::toText(json::Object{{"success", true}, {"data", data}});
    // Uneven pieces, none of them on a slice's edge.
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += 100'003)
        pieces.append(body.mid(at, 100'003));
    server.on("GET", "/sized", {ServerResponse::text(200, body, "application/json")});
    server.on("GET", "/chunked", {ServerResponse::chunked(pieces, "application/json")});
    server.on("GET", "/deflated",
              {ServerResponse::text(200, qCompress(body, 6).mid(4), "application/json")
                   .withHeader("Content-Encoding", "deflate")});
    const ApiParse<QStringList> parse = [](const json::Value &value) {
        return json::FromJson<QList<QString>>::read(value, "data");
    };
    const auto expected = ApiResult<QStringList>::success(words);

    for (const QString &path :
         {QStringLiteral("/sized"), QStringLiteral("/chunked"), QStringLiteral("/deflated")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(awaitTask(client->get<QStringList>(path, parse)) == expected);
        EXPECT_TRUE(awaitTask(client->getDecodedInIsolate<QStringList>(path, parse)) == expected);
    }
}

TEST_F(ApiClientTest, TheOpenHttpLayerHonoursItsOwnValidatorAndRetrySwitch)
{
    server.on("GET", "/probe", {ServerResponse::text(404, "missing")});
    server.on("GET", "/busy", {ServerResponse::empty(503)});

    HttpRequest accepting;
    accepting.path = QStringLiteral("/probe");
    accepting.validateStatus = [](int status) { return status < 500; };
    const HttpResponse response = awaitTask(client->httpClient().send(accepting));
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.body, "missing");

    HttpRequest once;
    once.path = QStringLiteral("/busy");
    once.disableRetry = true;
    EXPECT_THROW(awaitTask(client->httpClient().send(once)), HttpException);
    EXPECT_EQ(server.requestsTo("/busy").size(), 1);
}

TEST_F(ApiClientTest, OpenStreamsDoNotHoldUpOrdinaryCalls)
{
    server.on("POST", "/stream", {ServerResponse::stream()});
    server.on("GET", "/quick", {ServerResponse::envelope("fast")});
    std::vector<SseMessageStream> streams;
    std::vector<QCoro::Task<std::optional<SseMessage>>> reads;
    for (int i = 0; i < 8; ++i) {
        streams.push_back(client->sse(QStringLiteral("/stream"), std::nullopt, json::Object{}));
        reads.push_back(streams.back().next());
    }
    ASSERT_NE(server.waitForStream(5), nullptr);

    EXPECT_EQ(awaitTask(client->get<QString>(QStringLiteral("/quick"), asText())),
              ApiResult<QString>::success(QStringLiteral("fast")));
    streams.clear();
}

} // namespace
} // namespace velmo
