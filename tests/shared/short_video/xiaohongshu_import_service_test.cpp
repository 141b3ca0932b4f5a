// The Xiaohongshu extraction against the loopback server as Xiaohongshu: redirects followed by
// hand within the allowed domains, the desktop and mobile pages, the failure reports, and the pure
// note extraction (initial state, note kinds, stream ranking, trusted addresses, titles).

#include "short_video_test_support.h"

#include "shared/services/xiaohongshu_import_service.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;
using testing::Started;

const QString kMaster = QStringLiteral("https://sns-video-bd.xhscdn.com/stream/1/110/259/a.mp4");

QByteArray notePage(const QString &noteId, const QByteArray &noteBody)
{
    return "<html><head><meta property=\"og:title\" content=\"Page title\"></head><body>"
           "<script>window.__INITIAL_STATE__ = {\"note\":{\"noteDetailMap\":{\"" +
           noteId.toUtf8() + "\":{\"note\":" + noteBody +
           "}}},\"user\":undefined}</script></body></html>";
}

QByteArray videoNote(const QString &master = kMaster)
{
    return "{\"type\":\"video\",\"title\":\"My / clip?\",\"video\":{\"media\":{\"stream\":{"
           "\"h264\":[{\"masterUrl\":\"" +
           master.toUtf8() + "\",\"width\":720,\"height\":1280,\"videoCodec\":\"h264\"}]}}}}";
}

struct CapturedEvent
{
    QString name;
    json::Object properties;
};

class XiaohongshuImportServiceTest : public ::testing::Test
{
protected:
    XiaohongshuImportServiceTest()
        : context(settings(),
                  [this](QString name, json::Object properties) -> QCoro::Task<void> {
                      events.append({std::move(name), std::move(properties)});
                      co_return;
                  })
        , client(settings())
    {}

    WebHttpClientSettings settings()
    {
        return testing::loopbackSettings(
            clock, server, {QStringLiteral("www.xiaohongshu.com"), QStringLiteral("xhslink.com")});
    }

    QString failureOf(const QString &link)
    {
        XiaohongshuImportService service(context, &client);
        Started<LinkImportResponse> task(service.parse(link));
        return testing::errorText(task.error());
    }

    FakeClock clock;
    LoopbackHttpServer server;
    QList<CapturedEvent> events;
    XiaohongshuImportContext context;
    WebHttpClient client;
};

TEST_F(XiaohongshuImportServiceTest, AShortLinkIsFollowedByHandThroughFiveRedirects)
{
    server.on(
        "GET", "/a/b",
        {ServerResponse::empty(302).withHeader("Location", "http://www.xiaohongshu.com:80/r1")});
    for (int i = 1; i < 4; ++i)
        server.on(
            "GET", "/r" + QByteArray::number(i),
            {ServerResponse::empty(301).withHeader("Location", "/r" + QByteArray::number(i + 1))});
    server.on("GET", "/r4",
              {ServerResponse::empty(307).withHeader(
                  "Location", "https://www.xiaohongshu.com/explore/66aa01?xsec=1")});
    server.on("GET", "/explore/66aa01",
              {ServerResponse::html(200, notePage(QStringLiteral("66aa01"), videoNote()))});

    XiaohongshuImportService service(context, &client);
    const LinkImportResponse response =
        awaitTask(service.parse(QStringLiteral("看看 https://xhslink.com/a/b 复制打开")));
    // Six requests, each sent as https on the default port (the loopback server only answers
    // those), with the desktop headers.
    ASSERT_EQ(server.requests().size(), 6);
    EXPECT_TRUE(server.requests().last().header("user-agent")->contains("Windows NT 10.0"));
    EXPECT_EQ(response.platform, QStringLiteral("xiaohongshu"));
    EXPECT_EQ(response.sourceUrl,
              QStringLiteral("https://www.xiaohongshu.com/explore/66aa01?xsec=1"));
    EXPECT_EQ(response.mediaUrl, kMaster);
    EXPECT_EQ(response.lowMediaUrl, kMaster);
    EXPECT_EQ(response.title, QStringLiteral("My _ clip_"));
    EXPECT_EQ(response.videoId, QStringLiteral("66aa01"));
    EXPECT_EQ(response.mediaType, QStringLiteral("video"));
    EXPECT_FALSE(response.serverManaged);
    EXPECT_EQ(response.cover, std::nullopt);
    EXPECT_EQ(response.mediaHeaders, context.mediaRequestHeadersForMediaUrl());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(XiaohongshuImportServiceTest, RedirectsAreCheckedBeforeTheyAreRequested)
{
    for (int i = 0; i < 6; ++i)
        server.on("GET", "/loop" + QByteArray::number(i),
                  {ServerResponse::empty(302).withHeader("Location",
                                                         "/loop" + QByteArray::number(i + 1))});
    server.on("GET", "/away",
              {ServerResponse::empty(302).withHeader("Location", "https://elsewhere.example/x")});
    server.on(
        "GET", "/port",
        {ServerResponse::empty(302).withHeader("Location", "https://www.xiaohongshu.com:8080/x")});
    server.on(
        "GET", "/user",
        {ServerResponse::empty(302).withHeader("Location", "https://me@www.xiaohongshu.com/x")});
    server.on("GET", "/nowhere", {ServerResponse::empty(302)});

    const QString unsupported = QStringLiteral("Exception: 小红书链接跳转到了不支持的地址");
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/loop0")),
              QStringLiteral("Exception: 小红书链接跳转次数过多"));
    EXPECT_EQ(server.requests().size(), 6);
    EXPECT_EQ(failureOf(QStringLiteral("https://elsewhere.example/x")), unsupported);
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/away")), unsupported);
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/port")), unsupported);
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/user")), unsupported);
    EXPECT_EQ(server.requests().size(), 9);
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/nowhere")),
              QStringLiteral("Exception: 小红书链接跳转缺少地址"));

    // Each failure: one report at the fetch stage, without page facts.
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(events.first().name, QStringLiteral("xiaohongshu_parse_failed"));
    EXPECT_EQ(events.first().properties,
              (json::Object{{"stage", "fetch_page"}, {"failure_reason", "other"}}));
}

TEST_F(XiaohongshuImportServiceTest, TheDesktopPageDecidesWhetherTheMobilePageIsAsked)
{
    const QByteArray noVideo = notePage(QStringLiteral("1a"), "{\"title\":\"x\"}");
    server.on("GET", "/explore/404", {ServerResponse::html(404, "<html>not here</html>")});
    server.on("GET", "/explore/502", [&](const testing::RecordedRequest &request) {
        return request.header("user-agent")->contains("iPhone")
                   ? ServerResponse::html(200, notePage(QStringLiteral("502"), videoNote()))
                   : ServerResponse::html(502, "bad gateway");
    });
    server.on("GET", "/explore/1a", [&](const testing::RecordedRequest &request) {
        return request.header("user-agent")->contains("iPhone")
                   ? ServerResponse::html(200, notePage(QStringLiteral("1a"), videoNote()))
                   : ServerResponse::html(200, noVideo);
    });
    server.on("GET", "/explore/2b",
              {ServerResponse::empty(302).withHeader("Location", "/login?redirect=1")});
    server.on("GET", "/login", {ServerResponse::html(200, "<html>login</html>")});

    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/explore/404")),
              QStringLiteral("Exception: 小红书访问失败 HTTP 404"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().properties, (json::Object{{"stage", "fetch_page"},
                                                       {"failure_reason", "page_http_error"},
                                                       {"html_bytes", 21},
                                                       {"page_status", 404},
                                                       {"used_mobile_fallback", false}}));

    XiaohongshuImportService service(context, &client);
    EXPECT_EQ(awaitTask(service.parse(QStringLiteral("https://www.xiaohongshu.com/explore/502")))
                  .mediaUrl,
              kMaster);
    EXPECT_EQ(
        awaitTask(service.parse(QStringLiteral("https://www.xiaohongshu.com/explore/1a"))).mediaUrl,
        kMaster);
    EXPECT_EQ(server.requestsTo("/explore/1a").size(), 2);

    const int before = int(server.requests().size());
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/explore/2b")),
              QStringLiteral("Exception: 小红书要求登录，暂时无法解析视频"));
    EXPECT_EQ(server.requests().size(), before + 2);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.last().properties["stage"], "parse_html");
    EXPECT_EQ(events.last().properties["failure_reason"], "other");
}

TEST_F(XiaohongshuImportServiceTest, ReportsEveryFailureButACancellation)
{
    server.on("GET", "/explore/9c",
              {ServerResponse::html(200, notePage(QStringLiteral("9c"), "{\"title\":\"x\"}"))});
    EXPECT_EQ(failureOf(QStringLiteral("https://www.xiaohongshu.com/explore/9c")),
              QStringLiteral("Exception: 未找到视频直链"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().properties["failure_reason"], "media_not_found");
    EXPECT_EQ(events.first().properties["used_mobile_fallback"], true);

    EXPECT_EQ(failureOf(QStringLiteral("  ")), QStringLiteral("Exception: 未找到有效的小红书链接"));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.last().properties,
              (json::Object{{"stage", "input"}, {"failure_reason", "invalid_url"}}));

    server.on("GET", "/explore/held", {ServerResponse::held()});
    XiaohongshuImportService service(context, &client);
    Started<LinkImportResponse> task(
        service.parse(QStringLiteral("https://www.xiaohongshu.com/explore/held")));
    ASSERT_TRUE(server.waitForRequests(int(server.requests().size()) + 1));
    client.close();
    EXPECT_TRUE(task.error());
    EXPECT_EQ(events.size(), 2);
    server.releaseHeld();
}

TEST(XiaohongshuNoteExtractTest, ReadsTheInitialStateOfAScriptAssignment)
{
    const QString page = QStringLiteral(
        R"(<script>window.__INITIAL_STATE__ = {"a":undefined,"b":"x}{'undefined\"","c":[undefined, 'q'],)"
        R"("undefinedX":1,"d":{"e":undefined}};var y = {};</script>)");
    // Single-quoted strings count as strings when the object is cut out, but are not JSON.
    EXPECT_FALSE(parseXiaohongshuInitialState(page));
    const auto state = parseXiaohongshuInitialState(
        QString(page).replace(QStringLiteral("'q'"), QStringLiteral("\"undefined\"")));
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, json::parse(R"({"a":null,"b":"x}{'undefined\"","c":[null,"undefined"],)"
                                  R"("undefinedX":1,"d":{"e":null}})"));

    const QString spaced40 = QStringLiteral("__INITIAL_STATE__=") + QString(39, QLatin1Char(' ')) +
                             QStringLiteral("{\"a\":1}");
    EXPECT_TRUE(parseXiaohongshuInitialState(spaced40));
    EXPECT_FALSE(parseXiaohongshuInitialState(QString(spaced40).insert(20, QLatin1Char(' '))));
    EXPECT_FALSE(parseXiaohongshuInitialState(QStringLiteral("__INITIAL_STATE__={\"a\":{1}")));
}

TEST(XiaohongshuNoteExtractTest, ChoosesTheNoteAndItsCandidates)
{
    EXPECT_EQ(extractXiaohongshuNoteId(
                  QStringLiteral("https://www.xiaohongshu.com/discovery/item/AB12?x=1")),
              QStringLiteral("AB12"));
    EXPECT_EQ(extractXiaohongshuNoteId(QStringLiteral("https://www.xiaohongshu.com/x?note_id=ab9")),
              QStringLiteral("ab9"));
    EXPECT_EQ(extractXiaohongshuNoteId(QStringLiteral("https://www.xiaohongshu.com/x?noteId=a-b")),
              std::nullopt);

    // A picture-and-text note stays one even when the page has a video element.
    const QString graphic =
        QString::fromUtf8(notePage(QStringLiteral("n1"), "{\"type\":\"normal\"}")) +
        QStringLiteral("<video src=\"") + kMaster + QStringLiteral("\"></video>");
    XiaohongshuNoteExtract extract = XiaohongshuNoteExtract::fromState(
        graphic, QStringLiteral("n1"), parseXiaohongshuInitialState(graphic));
    EXPECT_EQ(extract.kind, XiaohongshuNoteKind::graphic);
    EXPECT_TRUE(extract.candidates.isEmpty());
    EXPECT_EQ(extract.title, QStringLiteral("Page title"));

    // Without a state the page's video element and og:video are used; no title at all gives the
    // id.
    const QString page = QStringLiteral("<video class=v SRC=\"") + kMaster +
                         QStringLiteral("#t\"></video><meta name='og:video' content='http://"
                                        "v.xhscdn.com:443/b.mp4'>");
    extract = XiaohongshuNoteExtract::fromState(page, QStringLiteral("n2"), std::nullopt);
    EXPECT_EQ(extract.kind, XiaohongshuNoteKind::video);
    ASSERT_EQ(extract.candidates.size(), 2);
    EXPECT_EQ(extract.candidates[0].url, kMaster);
    EXPECT_EQ(extract.candidates[0].source, XiaohongshuStreamSource::video);
    EXPECT_EQ(extract.candidates[1].url, QStringLiteral("https://v.xhscdn.com/b.mp4"));
    EXPECT_EQ(extract.title, QStringLiteral("xhs_n2"));

    // Neither: an .mp4 address on the media CDN anywhere in the text.
    extract = XiaohongshuNoteExtract::fromState(
        QStringLiteral("x https://a.example/c.mp4 \"https://sns.xhscdn.com/d/e.MP4?sign=1\" y"),
        QString(), std::nullopt);
    ASSERT_EQ(extract.candidates.size(), 1);
    EXPECT_EQ(extract.candidates[0].url, QStringLiteral("https://sns.xhscdn.com/d/e.MP4?sign=1"));
    EXPECT_EQ(extract.title, QStringLiteral("xhs"));
}

TEST(XiaohongshuNoteExtractTest, TrustsOnlyMediaCdnAddresses)
{
    const struct
    {
        const char *url;
        const char *trusted;
    } cases[] = {
        {"https://sns-video.xhscdn.com/a.mp4?x=1#frag", "https://sns-video.xhscdn.com/a.mp4?x=1"},
        {"http://SNS.xhscdn.com:443/a.mp4", "https://sns.xhscdn.com/a.mp4"},
        {"https://xhscdn.com:80/a.mp4", "https://xhscdn.com/a.mp4"},
        {"https://sns.xhscdn.com:8080/a.mp4", nullptr},
        {"https://u:p@sns.xhscdn.com/a.mp4", nullptr},
        {"https://evilxhscdn.com/a.mp4", nullptr},
        {"ftp://sns.xhscdn.com/a.mp4", nullptr},
        {"/a.mp4", nullptr},
    };
    for (const auto &c : cases) {
        const auto trusted = toTrustedXiaohongshuMediaUrl(QString::fromUtf8(c.url));
        if (c.trusted)
            EXPECT_EQ(trusted, QString::fromUtf8(c.trusted)) << c.url;
        else
            EXPECT_EQ(trusted, std::nullopt) << c.url;
    }
}

TEST(XiaohongshuNoteExtractTest, RanksStreams)
{
    const auto candidate = [](const char *url, XiaohongshuStreamSource source,
                              std::optional<QString> codec, std::optional<QString> type,
                              qint64 width, std::optional<qint64> bitrate = std::nullopt) {
        XiaohongshuStreamCandidate c;
        c.url = QString::fromUtf8(url);
        c.source = source;
        c.videoCodec = std::move(codec);
        c.streamType = std::move(type);
        c.width = width;
        c.height = width;
        c.bitrate = bitrate;
        return c;
    };
    using S = XiaohongshuStreamSource;
    const QList<XiaohongshuStreamCandidate> ranked = rankXiaohongshuStreamCandidates({
        candidate("https://x/hevc.mp4", S::master, QStringLiteral("hevc"), std::nullopt, 720),
        candidate("https://x/big", S::master, QStringLiteral("h264"), QStringLiteral("dash"), 1080),
        candidate("https://x/avc", S::backup, QStringLiteral("AVC1"), QStringLiteral("MP4"), 720),
        candidate("https://x/avc", S::master, QStringLiteral("h264"), QStringLiteral("mp4"), 2000),
        candidate("https://x/og.mp4?a", S::og, std::nullopt, QStringLiteral("x"), 720, 10),
        candidate("https://x/v.mp4", S::video, std::nullopt, std::nullopt, 720, 10),
    });
    QStringList order;
    for (const auto &c : ranked)
        order << c.url;
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("https://x/avc https://x/v.mp4 https://x/og.mp4?a https://x/hevc.mp4 "
                             "https://x/big"));
    EXPECT_EQ(ranked.first().source, S::backup);

    EXPECT_EQ(extractXiaohongshuPageTitle(QStringLiteral("<meta property=\"og:description\" "
                                                         "content=\"a:b|c\">"),
                                          QStringLiteral("  "), QStringLiteral("n")),
              QStringLiteral("a_b_c"));
    EXPECT_TRUE(looksLikeXiaohongshuLoginPage(QStringLiteral("https://www.xiaohongshu.com/login")));
    EXPECT_FALSE(
        looksLikeXiaohongshuLoginPage(QStringLiteral("https://www.xiaohongshu.com/login/x")));
}

TEST(XiaohongshuNoteExtractTest, HeaderTemplatesMergeOverTheBuiltInOnes)
{
    XiaohongshuImportContext context({}, {});
    context.configureHeaderTemplates({{QStringLiteral(" referer "), QStringLiteral(" r ")},
                                      {QStringLiteral("Range"), QStringLiteral("bytes=0-")},
                                      {QStringLiteral("Cookie"), QStringLiteral("a=1")}},
                                     {}, {{QStringLiteral("X-Pc"), QStringLiteral("1")}});
    const StringMap media = context.mediaRequestHeadersForMediaUrl();
    EXPECT_EQ(media.size(), 4);
    EXPECT_EQ(media.value(QStringLiteral("referer")), QStringLiteral("r"));
    EXPECT_FALSE(media.contains(QStringLiteral("Referer")));
    EXPECT_EQ(context.pageHeaders(false).value(QStringLiteral("X-Pc")), QStringLiteral("1"));
    EXPECT_EQ(context.pageHeaders(true), context.defaultMobileHeaders());
}

} // namespace
} // namespace velmo
