#include "shared/services/youtube_media_proxy_service.h"

#include "core/api_client/web_http_client.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>
#include <QUuid>

namespace velmo::media_proxy_test {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ServerResponse;

const QString kMediaUrl = QStringLiteral("http://rr4---sn-abc.googlevideo.com/videoplayback?id=9");
const QByteArray kMedia = "0123456789abcdefghijklmnopqrstuvwxyz";

SystemProxy::SettingsReader noRegistry()
{
    return [] { return InternetSettingsRead(); };
}

SystemProxy::SettingsReader registryProxy(quint16 port)
{
    return [port] {
        InternetSettingsRead read;
        read.supported = true;
        read.proxyEnable = 1;
        read.proxyServer =
            QString(QStringLiteral("127.0.0.1:") + QString::number(port)).toStdWString();
        return read;
    };
}

YoutubeProxyConfig profile(quint16 port)
{
    YoutubeProxyConfig config;
    config.enabled = true;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    config.username = QStringLiteral("me");
    config.password = QStringLiteral("secret");
    return config;
}

// The process environment's proxy is one of the system's sources: the tests keep it empty.
class ProxyEnvironmentCleared
{
public:
    ProxyEnvironmentCleared()
    {
        for (const char *name : kNames) {
            m_saved.append(qgetenv(name));
            qunsetenv(name);
        }
    }
    ~ProxyEnvironmentCleared()
    {
        for (qsizetype i = 0; i < m_saved.size(); ++i) {
            if (!m_saved[i].isEmpty())
                qputenv(kNames[i], m_saved[i]);
        }
    }

private:
    static constexpr const char *kNames[] = {"http_proxy", "https_proxy", "all_proxy",
                                             "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"};
    QList<QByteArray> m_saved;
};

// The media host's answer for a request, honouring a single "bytes=a-b" range.
ServerResponse mediaAnswer(const RecordedRequest &request)
{
    const QByteArray range = request.header("range").value_or(QByteArray());
    if (request.method == "HEAD") {
        return ServerResponse::empty(200)
            .withHeader("content-type", "video/mp4")
            .withHeader("content-length", QByteArray::number(kMedia.size()))
            .withHeader("accept-ranges", "bytes");
    }
    ServerResponse answer;
    if (range.startsWith("bytes=")) {
        const QList<QByteArray> bounds = range.mid(6).split('-');
        const qsizetype first = bounds.value(0).toLongLong();
        const qsizetype last = bounds.value(1).toLongLong();
        answer.status = 206;
        answer.body = kMedia.mid(first, last - first + 1);
        answer.headers.append(std::pair<QByteArray, QByteArray>{
            "content-range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                                 '/' + QByteArray::number(kMedia.size())});
    } else {
        answer.body = kMedia;
    }
    answer.headers.append(std::pair<QByteArray, QByteArray>{"content-type", "video/mp4"});
    answer.headers.append(std::pair<QByteArray, QByteArray>{"accept-ranges", "bytes"});
    answer.headers.append(std::pair<QByteArray, QByteArray>{"set-cookie", "session=1"});
    answer.headers.append(std::pair<QByteArray, QByteArray>{"x-internal", "dropped"});
    return answer;
}

// kMedia twenty times over, gzip-compressed.
QByteArray gzippedMedia()
{
    static const char bytes[] =
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x33\x30\x34\x32\x36\x31\x35\x33\xb7\xb0\x4c"
        "\x4c\x4a\x4e\x49\x4d\x4b\xcf\xc8\xcc\xca\xce\xc9\xcd\xcb\x2f\x28\x2c\x2a\x2e\x29"
        "\x2d\x2b\xaf\xa8\xac\x32\x18\x55\x33\xaa\x66\x88\xa8\x01\x00\xd9\x58\x9a\xcd\xd0"
        "\x02\x00\x00";
    return QByteArray(bytes, sizeof(bytes) - 1);
}

// The player's side: straight to the loopback server, bodies as they come.
WebHttpClientSettings playerSettings(Clock &clock)
{
    WebHttpClientSettings settings;
    settings.clock = &clock;
    settings.proxyDirective = [](const QUrl &) { return QStringLiteral("DIRECT"); };
    settings.decompress = false;
    return settings;
}

class YoutubeMediaProxyTest : public ::testing::Test
{
protected:
    YoutubeMediaProxyTest()
    {
        // The loopback server stands in for the proxy and the media host behind it: a plain
        // proxy is asked for the absolute address.
        upstream.setFallback([this](const RecordedRequest &request) {
            if (!request.target.startsWith("http://rr4---sn-abc.googlevideo.com/"))
                return ServerResponse::text(400, "not a proxy request");
            // The profile's proxy asks for its credentials.
            if (config.enabled && !request.header("proxy-authorization"))
                return ServerResponse::text(407, "credentials")
                    .withHeader("Proxy-Authenticate", "Basic realm=\"\"");
            return answer(request);
        });
    }

    QString prepare(const QString &url = kMediaUrl)
    {
        return awaitTask(service.preparePlaybackUrl(url));
    }

    // A request of the player, straight to the loopback server.
    WebResponse fetch(const QString &url, QByteArray method = "GET", HttpHeaders headers = {})
    {
        WebRequest request{QUrl(url), std::move(method)};
        request.headers = std::move(headers);
        request.validateStatus = [](int) { return true; };
        return awaitTask(player.send(std::move(request)));
    }

    static QString entryId(const QString &loopbackUrl)
    {
        return QUrl(loopbackUrl).path().section(QLatin1Char('/'), 2);
    }

    ProxyEnvironmentCleared environment;
    testing::FakeClock clock;
    LoopbackHttpServer upstream;
    std::function<ServerResponse(const RecordedRequest &)> answer = mediaAnswer;
    YoutubeProxyConfig config = profile(upstream.port());
    SystemProxy::SettingsReader registry = noRegistry();
    YoutubeProxyHttpClientFactory factory{[this] { return config; }, [this] { return registry(); }};
    YoutubeMediaProxyService service{factory, clock};
    WebHttpClient player{playerSettings(clock)};
};

TEST_F(YoutubeMediaProxyTest, AddressesWithoutAProxyComeBackUnchangedAndStartNoServer)
{
    EXPECT_EQ(prepare(QStringLiteral("http://example.com/video.mp4")),
              QStringLiteral("http://example.com/video.mp4"));
    config.enabled = false;
    EXPECT_EQ(prepare(), kMediaUrl);
    EXPECT_EQ(service.serverPort(), std::nullopt);
    EXPECT_EQ(service.serverStarts(), 0);
    EXPECT_TRUE(upstream.requests().isEmpty());
}

TEST_F(YoutubeMediaProxyTest, ProfileProxyServesTheLoopbackAddressAfterAPreflight)
{
    testing::LogCapture log;
    const QString url = prepare();
    ASSERT_TRUE(service.serverPort());
    const QRegularExpression form(QStringLiteral("^http://127\\.0\\.0\\.1:") +
                                  QString::number(*service.serverPort()) +
                                  QStringLiteral("/youtube-media/([0-9a-f-]{36})$"));
    const QRegularExpressionMatch match = form.match(url);
    ASSERT_TRUE(match.hasMatch()) << url.toStdString();
    const QUuid id(match.captured(1));
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(id.version(), QUuid::Random);
    EXPECT_TRUE(service.hasEntry(match.captured(1)));
    EXPECT_TRUE(log.contains(QStringLiteral("Proxying YouTube media through loopback via lab: "
                                            "127.0.0.1:") +
                             QString::number(upstream.port())));

    // The preflight went through the profile's proxy with its credentials.
    ASSERT_FALSE(upstream.requests().isEmpty());
    const RecordedRequest &preflight = upstream.requests().last();
    EXPECT_EQ(preflight.target, kMediaUrl.toUtf8());
    EXPECT_EQ(preflight.header("range"), QByteArray("bytes=0-0"));
    EXPECT_EQ(preflight.header("proxy-authorization"),
              QByteArray("Basic ") + QByteArray("me:secret").toBase64());
}

TEST_F(YoutubeMediaProxyTest, RangeRequestsPassWithTheListedHeadersOnly)
{
    const QString url = prepare();
    const WebResponse ranged = fetch(url, "GET",
                                     {{"Range", "bytes=2-5"},
                                      {"User-Agent", "engine/1"},
                                      {"Cookie", "sid=secret"},
                                      {"Referer", "https://www.youtube.com/"},
                                      {"X-Custom", "kept-out"}});
    EXPECT_EQ(ranged.statusCode, 206);
    EXPECT_EQ(ranged.body, QByteArray("2345"));
    EXPECT_EQ(ranged.headers.value("content-range"), QByteArray("bytes 2-5/36"));
    EXPECT_EQ(ranged.headers.value("content-length"), QByteArray("4"));
    EXPECT_EQ(ranged.headers.value("content-type"), QByteArray("video/mp4"));
    EXPECT_EQ(ranged.headers.value("accept-ranges"), QByteArray("bytes"));
    EXPECT_FALSE(ranged.headers.contains("set-cookie"));
    EXPECT_FALSE(ranged.headers.contains("x-internal"));

    const RecordedRequest &relayed = upstream.requests().last();
    EXPECT_EQ(relayed.header("range"), QByteArray("bytes=2-5"));
    EXPECT_EQ(relayed.header("user-agent"), QByteArray("engine/1"));
    EXPECT_FALSE(relayed.header("cookie"));
    EXPECT_FALSE(relayed.header("referer"));
    EXPECT_FALSE(relayed.header("x-custom"));

    const WebResponse whole = fetch(url);
    EXPECT_EQ(whole.statusCode, 200);
    EXPECT_EQ(whole.body, kMedia);
}

TEST_F(YoutubeMediaProxyTest, HeadAnswersWithTheUpstreamStatusAndHeadersAndNoBody)
{
    const QString url = prepare();
    const WebResponse head = fetch(url, "HEAD");
    EXPECT_EQ(head.statusCode, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(head.headers.value("content-length"), QByteArray::number(kMedia.size()));
    EXPECT_EQ(head.headers.value("content-type"), QByteArray("video/mp4"));
    EXPECT_EQ(upstream.requests().last().method, QByteArray("HEAD"));
}

TEST_F(YoutubeMediaProxyTest, WrongMethodsPathsAndIdsAreRefused)
{
    const QString url = prepare();
    const QString base =
        QStringLiteral("http://127.0.0.1:") + QString::number(*service.serverPort());
    struct Case
    {
        QByteArray method;
        QString url;
        int status;
    };
    const Case cases[] = {
        {"POST", url, 405},
        {"PUT", url, 405},
        {"GET", url + QStringLiteral("/extra"), 404},
        {"GET",
         base + QStringLiteral("/youtube-media/") +
             QUuid::createUuid().toString(QUuid::WithoutBraces),
         404},
        {"GET", base + QStringLiteral("/other/") + entryId(url), 404},
        {"GET", base + QStringLiteral("/youtube-media"), 404},
    };
    const qsizetype before = upstream.requests().size();
    for (const Case &item : cases)
        EXPECT_EQ(fetch(item.url, item.method).statusCode, item.status) << item.url.toStdString();
    EXPECT_EQ(upstream.requests().size(), before);
}

TEST_F(YoutubeMediaProxyTest, UpstreamErrorStatusesPassAndFailuresAnswer502)
{
    const QString url = prepare();
    answer = [](const RecordedRequest &) {
        return ServerResponse::text(403, "forbidden").withHeader("etag", "\"v1\"");
    };
    const WebResponse forbidden = fetch(url);
    EXPECT_EQ(forbidden.statusCode, 403);
    EXPECT_EQ(forbidden.body, QByteArray("forbidden"));
    EXPECT_EQ(forbidden.headers.value("etag"), QByteArray("\"v1\""));

    testing::LogCapture log;
    answer = [](const RecordedRequest &) { return ServerResponse::dropped(); };
    EXPECT_EQ(fetch(url).statusCode, 502);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to proxy YouTube media: ")));
}

TEST_F(YoutubeMediaProxyTest, AFailedPreflightLeavesNoEntry)
{
    testing::LogCapture log;
    answer = [](const RecordedRequest &) { return ServerResponse::text(403, "no"); };
    EXPECT_EQ(prepare(), kMediaUrl);
    EXPECT_EQ(service.entryCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Loopback media proxy preflight returned 403")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Loopback media proxy preflight failed; falling back to direct playback")));

    // A proxy that cannot be reached: the relay answers 502, so the preflight fails too.
    config.port = LoopbackHttpServer::unusedPort();
    EXPECT_EQ(prepare(), kMediaUrl);
    EXPECT_EQ(service.entryCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Loopback media proxy preflight returned 502")));
}

TEST_F(YoutubeMediaProxyTest, EntriesLiveTwoHoursAfterTheirLastRequest)
{
    testing::LogCapture log;
    const QString url = prepare();
    const QString id = entryId(url);
    for (int hour = 0; hour < 3; ++hour) {
        clock.advance(1h);
        EXPECT_EQ(fetch(url, "GET", {{"Range", "bytes=0-0"}}).statusCode, 206) << hour;
    }
    clock.advance(2h - 1s);
    EXPECT_TRUE(service.hasEntry(id));
    clock.advance(1s);
    EXPECT_FALSE(service.hasEntry(id));
    EXPECT_TRUE(log.contains(QStringLiteral("Evicted idle loopback media proxy entry: ") + id));
    EXPECT_EQ(fetch(url).statusCode, 404);
}

TEST_F(YoutubeMediaProxyTest, SystemProxyIsUsedWhenNoProfileApplies)
{
    testing::LogCapture log;
    config.enabled = false;
    registry = registryProxy(upstream.port());
    const QString url = prepare();
    ASSERT_NE(url, kMediaUrl);
    EXPECT_TRUE(log.contains(QStringLiteral("Proxying YouTube media through loopback via system: "
                                            "127.0.0.1:") +
                             QString::number(upstream.port())));
    EXPECT_EQ(fetch(url).body, kMedia);
    EXPECT_FALSE(upstream.requests().last().header("proxy-authorization"));
}

TEST_F(YoutubeMediaProxyTest, ServerThatCannotStartFallsBackAndIsTriedAgain)
{
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress(QHostAddress::LocalHost)));
    YoutubeMediaProxyService fixedPort(factory, clock, occupied.serverPort());
    testing::LogCapture log;
    EXPECT_EQ(awaitTask(fixedPort.preparePlaybackUrl(kMediaUrl)), kMediaUrl);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to start loopback media proxy server; falling "
                                            "back to direct playback: ")));
    EXPECT_EQ(fixedPort.serverPort(), std::nullopt);
    occupied.close();
    EXPECT_NE(awaitTask(fixedPort.preparePlaybackUrl(kMediaUrl)), kMediaUrl);
    EXPECT_EQ(fixedPort.serverStarts(), 2);
}

TEST_F(YoutubeMediaProxyTest, ConcurrentFirstCallsShareOneServer)
{
    QCoro::Task<QString> first = service.preparePlaybackUrl(kMediaUrl);
    QCoro::Task<QString> second = service.preparePlaybackUrl(kMediaUrl);
    const QString a = awaitTask(std::move(first));
    const QString b = awaitTask(std::move(second));
    EXPECT_EQ(QUrl(a).port(), QUrl(b).port());
    EXPECT_NE(a, b);
    EXPECT_EQ(service.serverStarts(), 1);
    EXPECT_EQ(service.entryCount(), 2);
}

TEST_F(YoutubeMediaProxyTest, CompressedBodiesPassUndecoded)
{
    const QString url = prepare();
    const QByteArray packed = gzippedMedia();
    answer = [packed](const RecordedRequest &) {
        return ServerResponse::text(200, packed, "video/mp4")
            .withHeader("content-encoding", "gzip");
    };
    const WebResponse relayed = fetch(url);
    EXPECT_EQ(relayed.body, packed);
    EXPECT_EQ(relayed.headers.value("content-encoding"), QByteArray("gzip"));
    EXPECT_EQ(relayed.headers.value("content-length"), QByteArray::number(packed.size()));
}

TEST_F(YoutubeMediaProxyTest, BodiesAreRelayedAsTheyArrive)
{
    const QString url = prepare();
    answer = [](const RecordedRequest &) { return ServerResponse::stream("video/mp4"); };
    const std::unique_ptr<WebBodyStream> body = awaitTask(player.open(WebRequest{QUrl(url)}));
    testing::ServerStream *source = upstream.waitForStream();
    ASSERT_NE(source, nullptr);
    source->send("first");
    EXPECT_EQ(awaitTask(body->next()), QByteArray("first"));
    // A player that stops reading for a while (its cache is full) keeps its upstream answer:
    // the upstream time limit ends with the status and headers.
    clock.advance(5min);
    source->send("second");
    source->finish();
    QByteArray rest;
    while (const std::optional<QByteArray> piece = awaitTask(body->next()))
        rest += *piece;
    EXPECT_EQ(rest, QByteArray("second"));
}

} // namespace velmo::media_proxy_test
