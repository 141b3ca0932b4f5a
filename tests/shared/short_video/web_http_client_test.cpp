// The web client against the loopback server: redirects one hop at a time, repeated headers,
// time-outs apart from cancellations, what is never sent, and where a Cookie header may go.

#include "short_video_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;
using testing::Started;

class WebHttpClientTest : public ::testing::Test
{
protected:
    WebHttpClientSettings settings(std::chrono::milliseconds timeout = 0ms)
    {
        WebHttpClientSettings result = testing::loopbackSettings(clock, server);
        result.connectTimeout = timeout;
        result.receiveTimeout = timeout;
        result.sendTimeout = timeout;
        return result;
    }
    QUrl at(const char *path) const
    {
        return QUrl(server.baseUrl().toString() + QString::fromLatin1(path));
    }
    static TransportError failureOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const WebHttpException &error) {
            return error.error();
        }
        ADD_FAILURE() << "no WebHttpException";
        return {};
    }

    FakeClock clock;
    LoopbackHttpServer server;
};

TEST_F(WebHttpClientTest, FollowsRedirectsHopByHopUpToTheLimit)
{
    server.on("GET", "/a", {ServerResponse::empty(302).withHeader("Location", "/b")});
    server.on("GET", "/b", {ServerResponse::empty(301).withHeader("Location", "/c?x=1")});
    server.on("GET", "/c", {ServerResponse::text(200, "end")});
    WebHttpClient client(settings());

    const WebResponse followed = awaitTask(client.send(WebRequest(at("/a"))));
    EXPECT_EQ(followed.statusCode, 200);
    EXPECT_EQ(followed.text(), QStringLiteral("end"));
    EXPECT_EQ(followed.url, at("/c?x=1"));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[1].target, QByteArray("/b"));

    // Cut after one hop: the second redirect answer stands, where the request accepts it.
    WebRequest limited(at("/a"));
    limited.maxRedirects = 1;
    limited.validateStatus = [](int status) { return status < 500; };
    const WebResponse cut = awaitTask(client.send(std::move(limited)));
    EXPECT_EQ(cut.statusCode, 301);
    EXPECT_EQ(cut.url, at("/b"));
    EXPECT_EQ(server.requests().size(), 5);

    // Not followed at all; an unaccepted status fails with its status, headers and body.
    WebRequest manual(at("/a"));
    manual.followRedirects = false;
    const TransportError error = failureOf([&] { awaitTask(client.send(std::move(manual))); });
    EXPECT_EQ(error.kind, TransportErrorKind::badResponse);
    EXPECT_EQ(error.statusCode, 302);
    EXPECT_EQ(error.responseHeaders.value("location"), QByteArray("/b"));
    EXPECT_EQ(server.requests().size(), 6);
}

TEST_F(WebHttpClientTest, KeepsEveryValueOfARepeatedSetCookie)
{
    server.on("GET", "/c",
              {ServerResponse::text(200, "ok")
                   .withHeader("Set-Cookie", "a=1; Path=/; Expires=Wed, 21 Oct 2026")
                   .withHeader("Set-Cookie", "b=2; HttpOnly")});
    WebHttpClient client(settings());
    const WebResponse response = awaitTask(client.send(WebRequest(at("/c"))));
    const QList<QByteArray> values = response.values("set-cookie");
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(values[0].startsWith("a=1"));
    EXPECT_TRUE(values[1].startsWith("b=2"));
}

TEST_F(WebHttpClientTest, TellsEachTimeOutApartFromACancellation)
{
    WebHttpClient client(settings(10s));

    // The server falls silent after its headers: the receive time-out.
    server.on("GET", "/stalled", {ServerResponse::stream("text/plain")});
    const std::unique_ptr<WebBodyStream> stalled =
        awaitTask(client.open(WebRequest(at("/stalled"))));
    Started<std::optional<QByteArray>> receive(stalled->next());
    clock.advance(10s);
    const std::exception_ptr received = receive.error();
    EXPECT_EQ(failureOf([&] { std::rethrow_exception(received); }).kind,
              TransportErrorKind::receiveTimeout);
    EXPECT_TRUE(testing::errorText(received).startsWith(QStringLiteral("receiveTimeout: ")));

    // A TLS server that never finishes its handshake: the connect time-out.
    LoopbackHttpServer silent(testing::LoopbackTransport::tls);
    silent.setSilent(true);
    Started<WebResponse> connect(client.send(WebRequest(silent.baseUrl())));
    clock.advance(10s);
    const std::exception_ptr connected = connect.error();
    EXPECT_EQ(failureOf([&] { std::rethrow_exception(connected); }).kind,
              TransportErrorKind::connectionTimeout);
    EXPECT_TRUE(testing::errorText(connected).startsWith(QStringLiteral("connectionTimeout: ")));

    // A server that takes the connection but never reads: a body far larger than the socket
    // buffers cannot be sent, so once connected the send time-out ends it. The clock moves only
    // after the event loop had its turn, so the connection is made before the time-out can run.
    LoopbackHttpServer deaf;
    deaf.setSilent(true);
    WebHttpClientSettings sendOnly = testing::loopbackSettings(clock, deaf);
    sendOnly.sendTimeout = 10s;
    WebHttpClient uploader(sendOnly);
    WebRequest upload(deaf.baseUrl(), "POST");
    upload.body =
        RequestBody::fromBytes(QByteArray(64 * 1024 * 1024, 'x'), "application/octet-stream");
    Started<WebResponse> send(uploader.send(std::move(upload)));
    QDeadlineTimer safety(30s);
    while (!send.done() && !safety.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        clock.advance(10s);
    }
    ASSERT_TRUE(send.done()) << "the upload neither ended nor timed out";
    const std::exception_ptr unsent = send.error();
    ASSERT_TRUE(unsent) << "the upload ended";
    EXPECT_EQ(failureOf([&] { std::rethrow_exception(unsent); }).kind,
              TransportErrorKind::sendTimeout);
    EXPECT_TRUE(testing::errorText(unsent).startsWith(QStringLiteral("sendTimeout: ")));

    // A body that was taken whole is sent: a slow answer after it is no send time-out.
    server.on("POST", "/slow", {ServerResponse::held()});
    WebHttpClientSettings slowSettings = testing::loopbackSettings(clock, server);
    slowSettings.sendTimeout = 10s;
    WebHttpClient slowPoster(slowSettings);
    WebRequest small(at("/slow"), "POST");
    small.body = RequestBody::fromBytes("{}", "application/json");
    Started<WebResponse> answered(slowPoster.send(std::move(small)));
    ASSERT_TRUE(server.waitForRequests(2));
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        clock.advance(10s);
    }
    EXPECT_FALSE(answered.done());
    server.releaseHeld();

    // A cancelled token: a cancellation, carrying the reason.
    const CancelToken token;
    server.on("GET", "/held", {ServerResponse::held()});
    WebRequest cancelled(at("/held"));
    cancelled.cancelToken = token;
    Started<WebResponse> cancel(client.send(std::move(cancelled)));
    ASSERT_TRUE(server.waitForRequests(3));
    token.cancel(QStringLiteral("import deadline"));
    const std::exception_ptr aborted = cancel.error();
    const TransportError cancelError = failureOf([&] { std::rethrow_exception(aborted); });
    EXPECT_EQ(cancelError.kind, TransportErrorKind::cancel);
    EXPECT_EQ(cancelError.message, QStringLiteral("import deadline"));
    EXPECT_TRUE(testing::errorText(aborted).startsWith(QStringLiteral("cancel: ")));
    server.releaseHeld();
}

TEST_F(WebHttpClientTest, AClosedClientAndAFileAddressSendNothing)
{
    server.on("GET", "/x", {ServerResponse::text(200, "ok")});
    WebHttpClient client(settings());

    const TransportError file = failureOf(
        [&] { awaitTask(client.send(WebRequest(QUrl(QStringLiteral("file:///etc/hosts"))))); });
    EXPECT_EQ(file.kind, TransportErrorKind::unknown);
    const TransportError data = failureOf(
        [&] { awaitTask(client.send(WebRequest(QUrl(QStringLiteral("data:text/plain,hi"))))); });
    EXPECT_EQ(data.kind, TransportErrorKind::unknown);

    // Closing aborts what is open and refuses what comes later.
    server.on("GET", "/held", {ServerResponse::held()});
    Started<WebResponse> open(client.send(WebRequest(at("/held"))));
    ASSERT_TRUE(server.waitForRequests(1));
    client.close();
    const std::exception_ptr aborted = open.error();
    EXPECT_EQ(failureOf([&] { std::rethrow_exception(aborted); }).kind, TransportErrorKind::cancel);
    const TransportError later = failureOf([&] { awaitTask(client.send(WebRequest(at("/x")))); });
    EXPECT_EQ(later.kind, TransportErrorKind::cancel);
    EXPECT_EQ(later.message, QStringLiteral("the client is closed"));
    EXPECT_EQ(server.requestsTo("/x").size(), 0);
    server.releaseHeld();
}

TEST_F(WebHttpClientTest, ACookieNeverFollowsARedirectToAnotherHost)
{
    server.on(
        "GET", "/share",
        {ServerResponse::empty(302).withHeader("Location", "https://www.douyin.com/video/1")});
    server.on(
        "GET", "/video/1",
        {ServerResponse::empty(302).withHeader("Location", "https://elsewhere.example/land")});
    server.on("GET", "/land", {ServerResponse::text(200, "landed")});
    WebHttpClient client(settings());

    WebRequest request(QUrl(QStringLiteral("https://v.douyin.com/share")));
    request.headers.set("Cookie", "ttwid=secret");
    request.cookieDomains = {QStringLiteral("douyin.com")};
    const WebResponse response = awaitTask(client.send(std::move(request)));
    EXPECT_EQ(response.url, QUrl(QStringLiteral("https://elsewhere.example/land")));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].header("cookie"), QByteArray("ttwid=secret"));
    EXPECT_EQ(server.requests()[1].header("cookie"), QByteArray("ttwid=secret"));
    EXPECT_FALSE(server.requests()[2].header("cookie").has_value());

    // The first hop included: a request to a host outside its cookie domains goes without it.
    WebRequest direct(QUrl(QStringLiteral("https://elsewhere.example/land")));
    direct.headers.set("Cookie", "ttwid=secret");
    direct.cookieDomains = {QStringLiteral("douyin.com")};
    awaitTask(client.send(std::move(direct)));
    EXPECT_FALSE(server.requests().last().header("cookie").has_value());
}

TEST_F(WebHttpClientTest, HooksRunBeforeEveryRequest)
{
    server.on("GET", "/x", {ServerResponse::text(200, "ok")});
    WebHttpClientSettings hooked = settings();
    hooked.requestHooks.append([](WebRequest &request) { request.headers.set("X-Hook", "1"); });
    WebHttpClient client(hooked);
    awaitTask(client.send(WebRequest(at("/x"))));
    EXPECT_EQ(server.requests().last().header("x-hook"), QByteArray("1"));
}

} // namespace
} // namespace velmo

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ServerResponse;

TEST(WebHttpClientProxyTest, GoesThroughTheDirectedProxyWithItsCredentials)
{
    FakeClock clock;
    LoopbackHttpServer proxy;
    proxy.setFallback([](const RecordedRequest &request) {
        if (!request.header("proxy-authorization"))
            return ServerResponse::empty(407).withHeader("Proxy-Authenticate",
                                                         "Basic realm=\"proxy\"");
        return ServerResponse::text(200, "via proxy");
    });
    WebHttpClientSettings settings;
    settings.clock = &clock;
    const QString directive = QStringLiteral("PROXY 127.0.0.1:%1;DIRECT").arg(proxy.port());
    settings.proxyDirective = [directive](const QUrl &) { return directive; };
    settings.proxyUser = QStringLiteral("user");
    settings.proxyPassword = QStringLiteral("secret");
    WebHttpClient client(settings);
    const WebResponse response =
        awaitTask(client.send(WebRequest(QUrl(QStringLiteral("http://video.example/watch?v=1")))));
    EXPECT_EQ(response.text(), QStringLiteral("via proxy"));
    const RecordedRequest last = proxy.requests().last();
    EXPECT_EQ(last.target, QByteArray("http://video.example/watch?v=1"));
    EXPECT_EQ(last.header("proxy-authorization"),
              QByteArray("Basic ") + QByteArray("user:secret").toBase64());
}

TEST(WebHttpClientDownloadTest, WritesTheBodyToAFile)
{
    FakeClock clock;
    LoopbackHttpServer server;
    server.on("GET", "/f", {ServerResponse::chunked({"part one, ", "part two"}, "video/mp4")});
    WebHttpClientSettings settings;
    settings.clock = &clock;
    WebHttpClient client(settings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.bin"));
    const WebResponse response = awaitTask(client.download(
        WebRequest(QUrl(server.baseUrl().toString() + QStringLiteral("/f"))), path));
    EXPECT_EQ(response.statusCode, 200);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("part one, part two"));
}

TEST(WebHttpClientDecompressionTest, DecodesWhenOnAndPassesBytesWhenOff)
{
    FakeClock clock;
    LoopbackHttpServer server;
    const QByteArray plain = QByteArray(2000, 'a');
    const QByteArray deflated = qCompress(plain).mid(4);
    server.on("GET", "/z",
              {ServerResponse::text(200, deflated, "application/json")
                   .withHeader("Content-Encoding", "deflate")});
    const QUrl url(server.baseUrl().toString() + QStringLiteral("/z"));

    WebHttpClientSettings on;
    on.clock = &clock;
    WebHttpClient decoding(on);
    WebRequest request(url);
    request.headers.set("Accept-Encoding", "x-unknown");
    EXPECT_EQ(awaitTask(decoding.send(std::move(request))).body, plain);
    EXPECT_NE(server.requests().last().header("accept-encoding"), QByteArray("x-unknown"));

    WebHttpClientSettings off = on;
    off.decompress = false;
    WebHttpClient raw(off);
    EXPECT_EQ(awaitTask(raw.send(WebRequest(url))).body, deflated);
    EXPECT_EQ(server.requests().last().header("accept-encoding"), QByteArray("identity"));
}

} // namespace
} // namespace velmo
