// The Douyin video extraction against the loopback server as Douyin: the page fetch and its
// failures, the page parser, the cache, the header templates and the remote parser.

#include "short_video_test_support.h"

#include "core/api_client/api_exceptions.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::douyinItem;
using testing::douyinPage;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

const QString kPlayEscaped =
    QStringLiteral("https:\\/\\/v.example\\/aweme\\/playwm\\/?video_id=v1");
const QString kPlay = QStringLiteral("https://v.example/aweme/play/?video_id=v1");

class DouyinImportServiceTest : public ::testing::Test
{
protected:
    DouyinImportServiceTest()
        : context(clock, testing::loopbackSettings(clock, server))
        , client(clientSettings())
    {}

    WebHttpClientSettings clientSettings()
    {
        WebHttpClientSettings settings = testing::loopbackSettings(clock, server);
        settings.connectTimeout = 10s;
        settings.receiveTimeout = 10s;
        return settings;
    }

    static DouyinImportService::DetailSigner failingSigner()
    {
        return [](QString, QString, std::optional<QString>) -> QCoro::Task<DouyinSignedDetail> {
            throw PlainException(QStringLiteral("抖音签名失败"));
            co_return DouyinSignedDetail();
        };
    }

    QString failureOf(const QString &link)
    {
        DouyinImportService service(context, &client);
        try {
            awaitTask(service.parse(link, failingSigner()));
        } catch (const MessageException &error) {
            return error.message();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("<no failure>");
    }

    FakeClock clock;
    LoopbackHttpServer server;
    DouyinImportContext context;
    WebHttpClient client;
};

TEST_F(DouyinImportServiceTest, ASharedShortLinkYieldsTheVideo)
{
    server.on(
        "GET", "/s/abc/",
        {ServerResponse::empty(302).withHeader(
            "Location", "https://www.iesdouyin.com/share/video/7412345678901234567/?from=app")});
    server.on("GET", "/share/video/7412345678901234567/",
              {ServerResponse::html(
                   200, douyinPage(douyinItem(QStringLiteral("7412345678901234567"), kPlayEscaped)))
                   .withHeader("Set-Cookie", "s_v_web_id=abc; Path=/")});
    DouyinImportService service(context, &client);
    const LinkImportResponse response = awaitTask(
        service.parse(QStringLiteral("3.84 复制打开抖音 https://v.douyin.com/s/abc/ 看看【作品】"),
                      failingSigner()));

    EXPECT_EQ(server.requests().first().target, QByteArray("/s/abc/"));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(response.platform, QStringLiteral("douyin"));
    EXPECT_EQ(response.videoId, QStringLiteral("7412345678901234567"));
    EXPECT_EQ(
        response.sourceUrl,
        QStringLiteral("https://www.iesdouyin.com/share/video/7412345678901234567/?from=app"));
    EXPECT_EQ(response.mediaUrl, kPlay);
    EXPECT_EQ(response.lowMediaUrl, kPlay);
    EXPECT_EQ(response.title, QStringLiteral("a video"));
    EXPECT_EQ(response.duration, 15.0);
    EXPECT_EQ(response.cover, QStringLiteral("https://p.example/c.jpg"));
    EXPECT_EQ(response.mediaType, QStringLiteral("video"));
    EXPECT_FALSE(response.serverManaged);
    EXPECT_EQ(response.mediaHeaders, context.mediaRequestHeadersForMediaUrl());
    // The built-in mobile page headers went with the page request.
    const auto page = server.requests().first();
    EXPECT_TRUE(page.header("user-agent")->contains("iPhone"));
    EXPECT_EQ(page.header("referer"), QByteArray("https://www.douyin.com/"));
    // The page's cookie went with the next request to Douyin.
    ASSERT_EQ(context.sharedCookies()->size(), 1);
    EXPECT_EQ(context.sharedCookies()->first().first, QStringLiteral("s_v_web_id"));
}

TEST_F(DouyinImportServiceTest, TakesTheVideoIdFromTheLastAllDigitSegment)
{
    EXPECT_EQ(DouyinImportService::videoIdFromUrl(
                  QStringLiteral("https://www.douyin.com/video/123/comments")),
              QStringLiteral("123"));
    EXPECT_EQ(
        DouyinImportService::videoIdFromUrl(QStringLiteral("https://www.douyin.com/1/video/22")),
        QStringLiteral("22"));
    EXPECT_FALSE(
        DouyinImportService::videoIdFromUrl(QStringLiteral("https://www.douyin.com/video/x1")));
}

TEST_F(DouyinImportServiceTest, ParsesTheRouteDataOfAPage)
{
    const StringMap media = context.mediaRequestHeadersForMediaUrl();
    const QString url = QStringLiteral("https://www.douyin.com/video/1");

    // The note route when the video route is missing.
    const LinkImportResponse note = DouyinImportService::parseHtml(
        QString::fromUtf8(douyinPage(douyinItem(QStringLiteral("1"), kPlay), "note_(id)/page")),
        url, QStringLiteral("1"), media);
    EXPECT_EQ(note.mediaUrl, kPlay);

    // Durations: milliseconds above 1000, seconds otherwise, none for zero or text.
    const auto withDuration = [&](json::Value duration) {
        json::Object item = douyinItem(QStringLiteral("1"), kPlay);
        item["video"].get_object()["duration"] = duration;
        return DouyinImportService::parseHtml(QString::fromUtf8(douyinPage(item)), url,
                                              QStringLiteral("1"), media)
            .duration;
    };
    EXPECT_EQ(withDuration(59500), 59.5);
    EXPECT_EQ(withDuration(1000), 1000.0);
    EXPECT_EQ(withDuration(0), std::nullopt);
    EXPECT_EQ(withDuration("soon"), std::nullopt);

    // No description: the title falls back to the id.
    json::Object bare = douyinItem(QStringLiteral("1"), kPlay);
    bare.erase("desc");
    EXPECT_EQ(DouyinImportService::parseHtml(QString::fromUtf8(douyinPage(bare)), url,
                                             QStringLiteral("1"), media)
                  .title,
              QStringLiteral("douyin_1"));
}

TEST_F(DouyinImportServiceTest, PageParserFailures)
{
    const StringMap media;
    const QString url = QStringLiteral("https://www.douyin.com/video/1");
    const auto failure = [&](const QString &html) -> QString {
        try {
            DouyinImportService::parseHtml(html, url, QStringLiteral("1"), media);
        } catch (const ShortVideoItemUnavailableException &error) {
            return QStringLiteral("unavailable:") + error.reason().value_or(QStringLiteral("-")) +
                   QLatin1Char(':') + error.resolvedUrl();
        } catch (const MessageException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    json::Object images = douyinItem(QStringLiteral("1"), kPlay);
    images["images"] = json::Array{json::Object{{"url", "https://p.example/1.jpg"}}};
    json::Object noPlay = douyinItem(QStringLiteral("1"), kPlay);
    noPlay["video"].get_object().erase("play_addr");
    const json::Object filtered{
        {"loaderData",
         json::Object{
             {"video_(id)/page",
              json::Object{{"videoInfoRes",
                            json::Object{{"item_list", json::Array{}},
                                         {"filter_list",
                                          json::Array{json::Object{{"filter_reason", "  "}},
                                                      json::Object{{"filter_reason", 42}}}}}}}}}}};
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("<html><script>window.WAFJS = 1</script></html>"),
         QStringLiteral("抖音访问受限，请稍后再试")},
        {QStringLiteral("<html>nothing</html>"), QStringLiteral("抖音视频解析失败，请稍后重试")},
        {QStringLiteral("<script>window._ROUTER_DATA = {broken</script>"),
         QStringLiteral("抖音视频解析失败，请稍后重试")},
        {QString::fromUtf8(douyinPage(images)), QStringLiteral("这是图文笔记，暂仅支持视频")},
        {QString::fromUtf8(douyinPage(noPlay)), QStringLiteral("未找到视频播放地址")},
        {QStringLiteral("<script>window._ROUTER_DATA = ") +
             QString::fromUtf8(json::toText(filtered)) + QStringLiteral("</script>"),
         QStringLiteral("unavailable:42:") + url},
    };
    for (const auto &[html, expected] : rows)
        EXPECT_EQ(failure(html), expected) << html.left(80).toStdString();
}

TEST_F(DouyinImportServiceTest, PageFetchFailures)
{
    server.on("GET", "/forbidden", {ServerResponse::html(403, "<html>no</html>")});
    server.on("GET", "/missing", {ServerResponse::html(404, "<html>no</html>")});
    server.on("GET", "/broken/1", {ServerResponse::html(502, "<html>bad gateway</html>")});
    server.on("GET", "/throttled/1", {ServerResponse::html(429, "<html>slow down</html>")});
    EXPECT_EQ(failureOf(QStringLiteral("https://www.douyin.com/forbidden")),
              QStringLiteral("抖音访问受限，请稍后重试"));
    EXPECT_EQ(failureOf(QStringLiteral("https://www.douyin.com/missing")),
              QStringLiteral("无法解析视频 ID"));
    EXPECT_EQ(failureOf(QStringLiteral("https://www.douyin.com/broken/1")),
              QStringLiteral("抖音页面访问失败（HTTP 502）"));
    EXPECT_EQ(failureOf(QStringLiteral("   ")), QStringLiteral("Invalid Douyin URL"));

    // Nothing listens: unreachable.
    WebHttpClientSettings refused = clientSettings();
    QUrl nowhere = server.baseUrl();
    nowhere.setPort(LoopbackHttpServer::unusedPort());
    refused.hostMap.insert(QStringLiteral("www.douyin.com"), nowhere);
    WebHttpClient refusedClient(refused);
    DouyinImportService unreachable(context, &refusedClient);
    try {
        awaitTask(
            unreachable.parse(QStringLiteral("https://www.douyin.com/video/1"), failingSigner()));
        FAIL() << "no failure";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("抖音页面暂时无法访问"));
    }

    // A page that never comes: timed out.
    server.on("GET", "/video/9", {ServerResponse::held()});
    DouyinImportService slow(context, &client);
    testing::Started<LinkImportResponse> held(
        slow.parse(QStringLiteral("https://www.douyin.com/video/9"), failingSigner()));
    ASSERT_TRUE(server.waitForRequests(server.requests().size() + 1));
    clock.advance(10s);
    EXPECT_EQ(testing::errorText(held.error()), QStringLiteral("Exception: 抖音页面访问超时"));
    server.releaseHeld();
}

TEST_F(DouyinImportServiceTest, CachesResultsFor120SecondsAndAtMost64)
{
    server.on("GET", "/video/5",
              {ServerResponse::html(200, douyinPage(douyinItem(QStringLiteral("5"), kPlay)))});
    const QString link = QStringLiteral("https://www.douyin.com/video/5");
    const auto parse = [&] {
        DouyinImportService service(context, &client);
        return awaitTask(service.parse(link, failingSigner()));
    };
    parse();
    clock.advance(120s);
    EXPECT_EQ(parse().mediaUrl, kPlay);
    EXPECT_EQ(server.requestsTo("/video/5").size(), 1);
    // The hit refreshed nothing: stored at 0 s, it expires past 120 s.
    clock.advance(1s);
    parse();
    EXPECT_EQ(server.requestsTo("/video/5").size(), 2);

    context.reset();
    LinkImportResponse stored;
    for (int i = 0; i < 65; ++i)
        context.cacheResponse(QStringLiteral("u%1").arg(i), stored);
    EXPECT_EQ(context.cacheSize(), 64);
    EXPECT_FALSE(context.cachedResponse(QStringLiteral("u0")).has_value());
    EXPECT_TRUE(context.cachedResponse(QStringLiteral("u1")).has_value());
}

TEST_F(DouyinImportServiceTest, ConfiguredTemplatesMergeOverTheBuiltInOnes)
{
    const HeaderTemplate builtIn = context.pageRequestHeaders();
    context.configureHeaderTemplates({}, {});
    EXPECT_EQ(context.pageRequestHeaders(), builtIn);

    context.configureHeaderTemplates(
        StringMap{{QStringLiteral("Referer"), QStringLiteral("https://m.douyin.com/")}},
        StringMap{{QStringLiteral("cookie"), QStringLiteral("sid=1")},
                  {QStringLiteral(" user-agent "), QStringLiteral(" Custom/1.0 ")}});
    const HeaderTemplate page = context.pageRequestHeaders();
    EXPECT_EQ(page.size(), builtIn.size());
    EXPECT_EQ(page.last(), std::pair(QStringLiteral("user-agent"), QStringLiteral("Custom/1.0")));
    for (const auto &[name, value] : page) {
        EXPECT_NE(name.toLower(), QStringLiteral("cookie"));
        EXPECT_NE(name, QStringLiteral("User-Agent"));
    }
    EXPECT_EQ(context.mediaRequestHeadersForMediaUrl().value(QStringLiteral("Referer")),
              QStringLiteral("https://m.douyin.com/"));
    // Empty maps later leave both as they are.
    context.configureHeaderTemplates({}, {});
    EXPECT_EQ(context.pageRequestHeaders(), page);
    EXPECT_EQ(context.pageRequestHeaders(QStringLiteral(" https://r.example/ ")).at(4).second,
              QStringLiteral("https://r.example/"));
}

TEST_F(DouyinImportServiceTest, TheRemoteParserFallsBackOnlyWhenItSaysSo)
{
    server.on("GET", "/video/7",
              {ServerResponse::html(200, douyinPage(douyinItem(QStringLiteral("7"), kPlay)))});
    const QString link = QStringLiteral("https://www.douyin.com/video/7");
    DouyinImportService::ArtifactParser fallback =
        [](DouyinPageArtifact) -> QCoro::Task<LinkImportResponse> {
        throw DouyinRemoteParseFallbackException(QStringLiteral("抖音解析接口未返回数据"));
        co_return LinkImportResponse();
    };
    DouyinImportService first(context, &client);
    EXPECT_EQ(awaitTask(first.parse(link, failingSigner(), fallback)).mediaUrl, kPlay);

    context.reset();
    DouyinImportService::ArtifactParser refusing =
        [](DouyinPageArtifact artifact) -> QCoro::Task<LinkImportResponse> {
        throw PlainException(QStringLiteral("抖音页面解析失败 ") + artifact.resolvedUrl);
        co_return LinkImportResponse();
    };
    DouyinImportService second(context, &client);
    try {
        awaitTask(second.parse(link, failingSigner(), refusing));
        FAIL() << "no failure";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("抖音页面解析失败 ") + link);
    }
}

} // namespace
} // namespace velmo
