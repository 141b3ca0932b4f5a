// The TikTok extraction against the loopback server as TikTok: the page fetch and its failures,
// the cookie jar and its durable part, the two caches on the fake clock, the header templates and
// the page parser.

#include "short_video_test_support.h"

#include "shared/services/tiktok_import_service.h"
#include "shared/storage/preferences_store.h"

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

const QString kTikTokVideoUrl =
    QStringLiteral("https://www.tiktok.com/@someone/video/7301234567890");
const QString kTikTokPlay = QStringLiteral("https://v16.tiktokcdn.example/video/play.mp4?a=1&b=2");

QByteArray sigiPage(const QString &playUrl = kTikTokPlay)
{
    const json::Object item{{"id", "7301234567890"},
                            {"desc", "a dance"},
                            {"video", json::Object{{"playAddr", json::fromQString(playUrl)},
                                                   {"cover", "https://p16.tiktokcdn.example/c.jpg"},
                                                   {"duration", 15}}}};
    const json::Object state{{"ItemModule", json::Object{{"7301234567890", item}}}};
    return "<html><script id=\"SIGI_STATE\" type=\"application/json\">" + json::toText(state) +
           "</script></html>";
}

class TikTokImportServiceTest : public ::testing::Test
{
protected:
    TikTokImportServiceTest()
        : preferences(PreferencesStore::unsaved(dir.filePath(QStringLiteral("p.json")),
                                                QStringLiteral("test")))
        , context(clock, preferences.get(),
                  testing::loopbackSettings(clock, server, {QStringLiteral("www.tiktok.com")}))
    {}

    QString failureOf(const QString &link)
    {
        TikTokImportService service(context);
        Started<LinkImportResponse> task(service.parse(link));
        return testing::errorText(task.error());
    }

    QTemporaryDir dir;
    FakeClock clock;
    LoopbackHttpServer server;
    std::unique_ptr<PreferencesStore> preferences;
    TikTokImportContext context;
};

TEST_F(TikTokImportServiceTest, ALinkInASentenceYieldsTheVideoWithItsHeadersAndCookies)
{
    server.on("GET", "/@someone/video/7301234567890",
              {ServerResponse::html(200, sigiPage())
                   .withHeader("Set-Cookie", "ttwid=1%7Cabc; Path=/; HttpOnly")
                   .withHeader("Set-Cookie", "msToken=xyz; Path=/")
                   .withHeader("Set-Cookie", "tt_csrf_token=c1; Secure")});
    TikTokImportService service(context);
    const LinkImportResponse response = awaitTask(
        service.parse(QStringLiteral("look at this ") + kTikTokVideoUrl + QStringLiteral(" !")));

    ASSERT_EQ(server.requests().size(), 1);
    const auto page = server.requests().first();
    EXPECT_TRUE(page.header("user-agent")->contains("iPhone OS 17_0"));
    EXPECT_EQ(page.header("referer"), QByteArray("https://www.tiktok.com/"));
    EXPECT_FALSE(page.header("cookie"));

    EXPECT_EQ(response.platform, QStringLiteral("tiktok"));
    EXPECT_EQ(response.sourceUrl, kTikTokVideoUrl);
    EXPECT_EQ(response.mediaUrl, kTikTokPlay);
    EXPECT_EQ(response.lowMediaUrl, kTikTokPlay);
    EXPECT_EQ(response.title, QStringLiteral("a dance"));
    EXPECT_EQ(response.description, QStringLiteral("a dance"));
    EXPECT_EQ(response.videoId, QStringLiteral("7301234567890"));
    EXPECT_EQ(response.cover, QStringLiteral("https://p16.tiktokcdn.example/c.jpg"));
    EXPECT_EQ(response.duration, 15.0);
    EXPECT_EQ(response.mediaType, QStringLiteral("video"));
    EXPECT_FALSE(response.serverManaged);
    EXPECT_TRUE(response.backupUrls.isEmpty());
    ASSERT_TRUE(response.mediaHeaders);
    EXPECT_EQ(response.mediaHeaders->value(QStringLiteral("Referer")), kTikTokVideoUrl);
    EXPECT_EQ(response.mediaHeaders->value(QStringLiteral("Origin")),
              QStringLiteral("https://www.tiktok.com"));
    EXPECT_EQ(response.mediaHeaders->value(QStringLiteral("Cookie")),
              QStringLiteral("ttwid=1%7Cabc; msToken=xyz; tt_csrf_token=c1"));

    // Only the durable cookies are stored; the jar's cookies go with the next page request.
    EXPECT_TRUE(context.hasVisitorCookie());
    const json::Value stored = json::parse(
        preferences->getString(QString::fromLatin1(TikTokImportContext::kDurableCookiesKey))
            ->toUtf8());
    EXPECT_EQ(stored, (json::Value(json::Object{{"ttwid", "1%7Cabc"}, {"tt_csrf_token", "c1"}})));
    EXPECT_EQ(context.pageRequestHeaders().value(QStringLiteral("Cookie")),
              QStringLiteral("ttwid=1%7Cabc; msToken=xyz; tt_csrf_token=c1"));
    // The media headers are kept for playback.
    EXPECT_EQ(context.mediaRequestHeadersForMediaUrl(kTikTokPlay), *response.mediaHeaders);
}

TEST_F(TikTokImportServiceTest, ResultsAreCachedFor120SecondsFromStoring)
{
    server.on("GET", "/@someone/video/7301234567890", {ServerResponse::html(200, sigiPage())});
    TikTokImportService service(context);
    const LinkImportResponse first = awaitTask(service.parse(kTikTokVideoUrl));
    clock.advance(100s);
    const LinkImportResponse second = awaitTask(service.parse(kTikTokVideoUrl));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(second, first);
    // Read in between, but stored 121 s ago: fetched again.
    clock.advance(21s);
    awaitTask(service.parse(kTikTokVideoUrl));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(TikTokImportServiceTest, TheCachesForgetTheLeastRecentlyUsedBeyond64)
{
    LinkImportResponse response;
    for (int i = 0; i < 64; ++i)
        context.cacheResponse(QStringLiteral("k%1").arg(i), response);
    ASSERT_TRUE(context.cachedResponse(QStringLiteral("k0")));
    context.cacheResponse(QStringLiteral("k64"), response);
    EXPECT_TRUE(context.cachedResponse(QStringLiteral("k0")));
    EXPECT_FALSE(context.cachedResponse(QStringLiteral("k1")));
    EXPECT_TRUE(context.cachedResponse(QStringLiteral("k64")));
    context.cacheResponse(QString(), response);
    EXPECT_FALSE(context.cachedResponse(QString()));

    for (int i = 0; i < 65; ++i)
        context.cacheMediaHeaders(QStringLiteral("m%1").arg(i), {});
    EXPECT_FALSE(context.cachedMediaHeaders(QStringLiteral("m0")));
    EXPECT_TRUE(context.cachedMediaHeaders(QStringLiteral("m1")));
}

TEST_F(TikTokImportServiceTest, WithoutMediaTheCookiesAreWarmedOnceThenThePageIsFetchedAgain)
{
    server.on(
        "GET", "/@someone/video/7301234567890",
        {ServerResponse::html(200, "<html>nothing</html>"), ServerResponse::html(200, sigiPage())});
    server.on("GET", "/", {ServerResponse::html(200, "home").withHeader("Set-Cookie", "ttwid=v1")});
    TikTokImportService service(context);
    const LinkImportResponse response = awaitTask(service.parse(kTikTokVideoUrl));
    EXPECT_EQ(response.mediaUrl, kTikTokPlay);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[1].path(), QByteArray("/"));
    EXPECT_EQ(server.requests()[2].header("cookie"), QByteArray("ttwid=v1"));

    // Once the visitor cookie is set, the page is fetched again at once; no media at all fails.
    server.on("GET", "/@other/video/1", {ServerResponse::html(200, "<html>nothing</html>")});
    EXPECT_EQ(failureOf(QStringLiteral("https://www.tiktok.com/@other/video/1")),
              QStringLiteral("未找到 TikTok 视频直链"));
    EXPECT_EQ(server.requestsTo("/@other/video/1").size(), 2);
    EXPECT_EQ(server.requestsTo("/").size(), 1);
}

TEST_F(TikTokImportServiceTest, PageFailuresHaveTheirMessages)
{
    server.on("GET", "/missing", {ServerResponse::html(404, "gone")});
    server.on("GET", "/blank", {ServerResponse::html(200, "  \n ")});
    EXPECT_EQ(failureOf(QStringLiteral("https://www.tiktok.com/missing")),
              QStringLiteral("Exception: TikTok 页面访问失败（HTTP 404）"));
    EXPECT_EQ(failureOf(QStringLiteral("https://www.tiktok.com/blank")),
              QStringLiteral("Exception: TikTok page is empty"));
    EXPECT_EQ(failureOf(QStringLiteral("   ")), QStringLiteral("Exception: Invalid TikTok URL"));

    server.on("GET", "/stall", {ServerResponse::held()});
    TikTokImportService service(context);
    Started<LinkImportResponse> stalled(
        service.parse(QStringLiteral("https://www.tiktok.com/stall")));
    ASSERT_TRUE(server.waitForRequests(3));
    clock.advance(20s);
    EXPECT_EQ(testing::errorText(stalled.error()),
              QStringLiteral("Exception: TikTok 页面访问超时"));
    server.releaseHeld();
}

TEST_F(TikTokImportServiceTest, CookieRules)
{
    context.updateCookieJarFromResponseHeaders(
        {"=novalue", "plain", "a=1; Path=/", " b = 2 ;x", "a=3", "empty=; Path=/"});
    EXPECT_EQ(context.cookieHeaderFromJar(), QStringLiteral("a=3; b=2"));
    EXPECT_FALSE(context.hasVisitorCookie());

    // A stored cookie does not replace one received in this run.
    (void)preferences->setString(QString::fromLatin1(TikTokImportContext::kDurableCookiesKey),
                                 QStringLiteral(R"({"ttwid":"old","a":"stored","x":""})"));
    context.ensurePersistedCookiesLoaded();
    EXPECT_EQ(context.cookieHeaderFromJar(), QStringLiteral("a=3; b=2; ttwid=old"));

    // Cookies of a cached import's Cookie header join the jar, without the flag.
    LinkImportResponse response;
    response.platform = QStringLiteral(" TikTok ");
    response.mediaUrl = QStringLiteral("https://m.example/1.mp4");
    response.lowMediaUrl = QStringLiteral(" https://m.example/low.mp4 ");
    response.mediaHeaders = StringMap{{QStringLiteral("cookie"), QStringLiteral("c=4; =x; d")}};
    context.cacheMediaHeadersFromLinkImport(response);
    EXPECT_EQ(context.cookieHeaderFromJar(), QStringLiteral("a=3; b=2; ttwid=old; c=4"));
    EXPECT_FALSE(context.hasVisitorCookie());
    EXPECT_EQ(context.mediaRequestHeadersForMediaUrl(QStringLiteral("https://m.example/low.mp4")),
              *response.mediaHeaders);
}

TEST_F(TikTokImportServiceTest, HeaderTemplates)
{
    const StringMap builtInMedia = context.defaultMediaRequestHeaders();
    context.configureHeaderTemplates(
        {{QStringLiteral("Referer"), QStringLiteral("https://ref.example/")},
         {QStringLiteral("cookie"), QStringLiteral("a=1")},
         {QStringLiteral("Set-Cookie "), QStringLiteral("b=2")},
         {QStringLiteral("X-Blank"), QStringLiteral("  ")},
         {QStringLiteral("X-Media"), QStringLiteral(" m ")}},
        {{QStringLiteral("X-Page"), QStringLiteral("p")}});
    StringMap media = context.mediaRequestHeadersForMediaUrl(QStringLiteral("https://m/none.mp4"));
    EXPECT_EQ(media.value(QStringLiteral("Referer")), QStringLiteral("https://ref.example/"));
    EXPECT_EQ(media.value(QStringLiteral("X-Media")), QStringLiteral(" m "));
    EXPECT_FALSE(media.contains(QStringLiteral("cookie")));
    EXPECT_FALSE(media.contains(QStringLiteral("Cookie")));
    EXPECT_FALSE(media.contains(QStringLiteral("Set-Cookie ")));
    EXPECT_FALSE(media.contains(QStringLiteral("X-Blank")));
    EXPECT_EQ(media.size(), builtInMedia.size() + 1);
    EXPECT_EQ(context.pageRequestHeaders().value(QStringLiteral("X-Page")), QStringLiteral("p"));

    // An empty map leaves the template in force; a new one merges over the built-in headers.
    context.configureHeaderTemplates({}, {{QStringLiteral("X-Other"), QStringLiteral("o")}});
    EXPECT_EQ(context.mediaRequestHeaders().value(QStringLiteral("X-Media")),
              QStringLiteral(" m "));
    EXPECT_FALSE(context.pageRequestHeaders().contains(QStringLiteral("X-Page")));
    EXPECT_EQ(
        context.mediaRequestHeaders(QStringLiteral("  https://page/ "), QStringLiteral(" c=1 "))
            .value(QStringLiteral("Cookie")),
        QStringLiteral("c=1"));
}

TEST_F(TikTokImportServiceTest, RecognisesTikTokLinks)
{
    const struct
    {
        const char *text;
        bool tiktok;
    } cases[] = {
        {"https://www.tiktok.com/@a/video/1", true},
        {"see https://VM.TikTok.com/ZM123/ now", true},
        {"https://tiktok.com/x", true},
        {"https://nottiktok.com/x", false},
        {"https://tiktok.com.example/x", false},
        {"https://www.douyin.com/video/1", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TikTokImportService::isTikTokUrl(QString::fromUtf8(c.text)), c.tiktok) << c.text;
}

json::Object recordWith(json::Object video, json::Object extra = {})
{
    json::Object record{{"video", std::move(video)}};
    for (const auto &entry : extra)
        record[entry.key()] = entry.value();
    return record;
}

QString scriptPage(const char *id, const json::Value &document)
{
    return QStringLiteral("<script type='application/json' ID='") + QLatin1String(id) +
           QStringLiteral("'>") + QString::fromUtf8(json::toText(document)) +
           QStringLiteral("</script>");
}

TEST_F(TikTokImportServiceTest, ParsesTheEmbeddedRecordOrTheMediaAddressInThePage)
{
    const QString resolved = QStringLiteral("https://www.tiktok.com/@a/video/998877");
    const json::Object rehydration{
        {"__DEFAULT_SCOPE__",
         json::Object{
             {"webapp.video-detail",
              json::Object{{"itemInfo",
                            json::Object{{"itemStruct",
                                          recordWith(json::Object{
                                              {"downloadAddr",
                                               json::Array{"not-a-url", "https:\\/\\/d.example/1"}},
                                              {"duration", 15000}})}}}}}}}};
    LinkImportResponse parsed = TikTokImportService::parseHtml(
        scriptPage("__UNIVERSAL_DATA_FOR_REHYDRATION__", rehydration), resolved);
    EXPECT_EQ(parsed.mediaUrl, QStringLiteral("https://d.example/1"));
    EXPECT_EQ(parsed.duration, 15.0);
    // No id or description: the id from the address, and it as the title.
    EXPECT_EQ(parsed.videoId, QStringLiteral("998877"));
    EXPECT_EQ(parsed.title, QStringLiteral("998877"));
    EXPECT_EQ(parsed.description, QString());

    // Entity-encoded JSON, a percent-encoded address, no id anywhere, duration 0.
    const QString encoded =
        QStringLiteral("<script id=\"__NEXT_DATA__\">{&quot;props&quot;:{&quot;videoData&quot;:"
                       "{&quot;playUrl&quot;:&quot;https%3A%2F%2Fe.example%2Fv.mp4%3Fx%3D1&quot;,"
                       "&quot;duration&quot;:0}}}</script>");
    parsed = TikTokImportService::parseHtml(encoded, QStringLiteral("https://www.tiktok.com/t/x"));
    EXPECT_EQ(parsed.mediaUrl, QStringLiteral("https://e.example/v.mp4?x=1"));
    EXPECT_EQ(parsed.title, QStringLiteral("TikTok"));
    EXPECT_EQ(parsed.videoId, QString());
    EXPECT_EQ(parsed.duration, std::nullopt);

    // No document: a quoted playAddr in the page text, with escaped slashes.
    parsed = TikTokImportService::parseHtml(
        QStringLiteral(
            R"(<script>var a = {"PlayAddr" : "https:\u002F\u002Ff.example\u002Fp.mp4?a=1\u0026b=2"};</script>)"),
        resolved);
    EXPECT_EQ(parsed.mediaUrl, QStringLiteral("https://f.example/p.mp4?a=1&b=2"));
    EXPECT_EQ(parsed.duration, std::nullopt);

    // A broken document is skipped; a bitrate list gives the address.
    const QString broken =
        QStringLiteral("<script id=\"SIGI_STATE\">{broken</script>") +
        scriptPage(
            "__NEXT_DATA__",
            json::Object{
                {"item",
                 recordWith(
                     json::Object{
                         {"bitrateInfo",
                          json::Array{1,
                                      json::Object{
                                          {"PlayAddr",
                                           json::Object{
                                               {"UrlList", json::Array{"https://g.example/b"}}}}}}},
                         {"duration", "15"}},
                     json::Object{{"aweme_id", 42}, {"title", "t &amp; u"}})}});
    parsed = TikTokImportService::parseHtml(broken, resolved);
    EXPECT_EQ(parsed.mediaUrl, QStringLiteral("https://g.example/b"));
    EXPECT_EQ(parsed.videoId, QStringLiteral("42"));
    EXPECT_EQ(parsed.title, QStringLiteral("t & u"));
    EXPECT_EQ(parsed.duration, 15.0);

    EXPECT_THROW(
        TikTokImportService::parseHtml(QStringLiteral(R"({"playAddr":"ftp://x"})"), resolved),
        TikTokMediaNotFoundException);
}

} // namespace
} // namespace velmo
