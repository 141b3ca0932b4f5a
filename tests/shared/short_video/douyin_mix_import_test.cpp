// The collection import against the loopback server as Douyin's list interface: the collection
// id, the paging with its limits and pauses, the normalised records and the list failures.

#include "short_video_test_support.h"

#include "core/api_client/api_exceptions.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::Started;

constexpr QByteArrayView kListPath = "/web/api/mix/item/list/";

json::Object mixItem(qint64 n)
{
    return json::Object{{"aweme_id", json::fromQString(QString::number(n))},
                        {"desc", json::fromQString(QStringLiteral("episode %1").arg(n))},
                        {"create_time", 1700000000},
                        {"video", json::Object{{"duration", 30000}}}};
}

// Pages of `perPage` items that always announce more.
ServerResponse listPage(qsizetype perPage, qint64 firstId, bool more = true)
{
    json::Array items;
    for (qsizetype i = 0; i < perPage; ++i)
        items.push_back(mixItem(firstId + i));
    return ServerResponse::json(200, json::Object{{"status_code", 0},
                                                  {"aweme_list", items},
                                                  {"cursor", firstId + perPage},
                                                  {"has_more", more ? 1 : 0}});
}

class DouyinMixImportTest : public ::testing::Test
{
protected:
    DouyinMixImportTest()
        : context(clock, testing::loopbackSettings(clock, server))
        , client(testing::loopbackSettings(clock, server))
    {}

    static DouyinMixSigner failingSigner()
    {
        return [](DouyinMixSignRequest) -> QCoro::Task<DouyinSignedDetail> {
            throw PlainException(QStringLiteral("抖音签名失败"));
            co_return DouyinSignedDetail();
        };
    }

    DouyinMixImportData fetch(const QString &link, DouyinMixSigner sign = failingSigner())
    {
        DouyinImportService service(context, &client);
        Started<DouyinMixImportData> task(service.fetchMixImportData(link, std::move(sign)));
        return testing::driveWithPauses(task, clock, 150ms);
    }

    QString failureOf(const QString &link)
    {
        try {
            fetch(link);
        } catch (const MessageException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    FakeClock clock;
    LoopbackHttpServer server;
    DouyinImportContext context;
    WebHttpClient client;
};

TEST_F(DouyinMixImportTest, FindsTheCollectionIdWithoutARequestWhereTheLinkHoldsIt)
{
    DouyinImportService service(context, &client);
    EXPECT_EQ(awaitTask(service.parseMixId(QStringLiteral(" 7301234567890123456 "))),
              QStringLiteral("7301234567890123456"));
    EXPECT_EQ(awaitTask(service.parseMixId(
                  QStringLiteral("看合集 https://www.douyin.com/mix/detail/123?a=1 快来"))),
              QStringLiteral("123"));
    EXPECT_EQ(awaitTask(service.parseMixId(QStringLiteral("https://www.douyin.com/x?MIX_ID=55"))),
              QStringLiteral("55"));
    EXPECT_EQ(awaitTask(service.parseMixId(QStringLiteral("https://www.douyin.com/collection/9"))),
              QStringLiteral("9"));
    EXPECT_TRUE(server.requests().isEmpty());

    // Another site matching no pattern: no request.
    try {
        awaitTask(service.parseMixId(QStringLiteral("https://elsewhere.example/list/1")));
        FAIL() << "no failure";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法解析抖音合集 ID"));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // A short link is fetched once and the id read from where it led.
    server.on("GET", "/m/abc/",
              {ServerResponse::empty(302).withHeader(
                  "Location", "https://www.iesdouyin.com/share/mix/detail/777/?from=share")});
    server.on("GET", "/share/mix/detail/777/", {ServerResponse::html(200, "<html>mix</html>")});
    EXPECT_EQ(awaitTask(service.parseMixId(QStringLiteral("https://v.douyin.com/m/abc/"))),
              QStringLiteral("777"));
    EXPECT_EQ(server.requestsTo("/m/abc/").size(), 1);
    EXPECT_TRUE(DouyinImportService::isDouyinUrl(QStringLiteral("https://V.DOUYIN.COM/x")));
    EXPECT_FALSE(DouyinImportService::isDouyinUrl(QStringLiteral("https://notdouyin.com/x")));
    EXPECT_FALSE(DouyinImportService::isDouyinUrl(QStringLiteral("no address")));
}

TEST_F(DouyinMixImportTest, ReadsAtMostTenPagesAndKeeps200Episodes)
{
    int served = 0;
    server.on("GET", kListPath.toByteArray(),
              [&](const RecordedRequest &) { return listPage(20, 1000 + 20 * served++); });
    const DouyinMixImportData twenty = fetch(QStringLiteral("123"));
    EXPECT_EQ(server.requestsTo(kListPath).size(), 10);
    EXPECT_EQ(twenty.episodes.size(), 200);
    // Unsigned after the failed signing, with its query; the cursor of the last page goes on.
    const RecordedRequest first = server.requestsTo(kListPath).first();
    EXPECT_EQ(first.query(), QByteArray("mix_id=123&cursor=0&count=20"));
    EXPECT_EQ(server.requestsTo(kListPath)[1].query(),
              QByteArray("mix_id=123&cursor=1020&count=20"));
    EXPECT_EQ(first.header("referer"),
              QByteArray("https://www.iesdouyin.com/share/mix/detail/123"));
    EXPECT_EQ(first.header("accept"), QByteArray("application/json, text/plain, */*"));

    served = 0;
    server.on("GET", kListPath.toByteArray(),
              [&](const RecordedRequest &) { return listPage(30, 5000 + 30 * served++); });
    const qsizetype before = server.requestsTo(kListPath).size();
    const DouyinMixImportData thirty = fetch(QStringLiteral("124"));
    EXPECT_EQ(server.requestsTo(kListPath).size() - before, 7);
    ASSERT_EQ(thirty.episodes.size(), 200);
    EXPECT_EQ(thirty.episodes.last().id, QStringLiteral("5199"));
}

TEST_F(DouyinMixImportTest, AnEmptyPageEndsTheReadingAfterThePause)
{
    server.on("GET", kListPath.toByteArray(), {listPage(3, 1), listPage(0, 0)});
    DouyinImportService service(context, &client);
    Started<DouyinMixImportData> task(
        service.fetchMixImportData(QStringLiteral("9"), failingSigner()));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 150ms; }));
    EXPECT_EQ(server.requestsTo(kListPath).size(), 1);
    clock.advance(150ms);
    ASSERT_TRUE(testing::waitUntil([&] { return server.requestsTo(kListPath).size() == 2; }));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 150ms; }));
    EXPECT_FALSE(task.done());
    clock.advance(150ms);
    EXPECT_EQ(task.result().episodes.size(), 3);
    EXPECT_EQ(server.requestsTo(kListPath).size(), 2);
}

TEST_F(DouyinMixImportTest, NormalisesTheItemsAndTheCollection)
{
    json::Object first{
        {"aweme_id", 7312345678901234567LL},
        {"desc", "  第一集  "},
        {"create_time", 0},
        {"statistics", json::Object{{"play_count", "1234"}}},
        {"video",
         json::Object{{"duration", 59500},
                      {"origin_cover",
                       json::Object{{"url_list", json::Array{"https:\\/\\/p.example\\/1.jpg"}}}}}},
        {"author", json::Object{{"nickname", ""}, {"unique_id", "maker"}}},
        {"mix_info",
         json::Object{
             {"mix_name", "My Mix"},
             {"desc", "about"},
             {"aweme_count", " 12 "},
             {"cover_url", json::Object{{"url_list", json::Array{"https://p.example/mix.jpg"}}}}}}};
    const json::Object graphic{{"aweme_id", "2"}, {"images", json::Array{json::Object()}}};
    const json::Object noId{{"desc", "no id"}};
    const json::Object plain{{"awemeId", "3"}};
    server.on("GET", kListPath.toByteArray(),
              {ServerResponse::json(
                  200, json::Object{{"status_code", 0},
                                    {"aweme_list", json::Array{first, graphic, noId, plain, "x"}},
                                    {"has_more", false}})});
    const DouyinMixImportData data = fetch(QStringLiteral("55"));
    ASSERT_EQ(data.episodes.size(), 2);
    const json::Object episode = data.episodes.first().toJson();
    EXPECT_EQ(json::toText(episode),
              QByteArray(R"({"id":"7312345678901234567","title":"第一集","videoUrl":)"
                         R"("https://www.douyin.com/video/7312345678901234567",)"
                         R"("description":"第一集","coverUrl":"https://p.example/1.jpg",)"
                         R"("duration":60,"publishedAt":"1970-01-01T00:00:00.000Z",)"
                         R"("viewCount":1234})"));
    EXPECT_EQ(
        json::toText(data.episodes.last().toJson()),
        QByteArray(R"({"id":"3","title":"douyin_3","videoUrl":"https://www.douyin.com/video/3",)"
                   R"("description":"douyin_3"})"));
    EXPECT_EQ(
        json::toText(data.info.toJson()),
        QByteArray(
            R"({"id":"55","title":"My Mix","description":"about",)"
            R"("coverUrl":"https://p.example/mix.jpg","uploader":"maker","totalEpisodes":12})"));
    const json::Object whole = data.toJson();
    EXPECT_EQ(whole.at("episodes").as_array().size(), 2u);
}

TEST_F(DouyinMixImportTest, WithoutCollectionInfoTheTitleNamesTheId)
{
    json::Object item = mixItem(1);
    item["video"].get_object()["cover"] =
        json::Object{{"url_list", json::Array{"https://p.example/e.jpg"}}};
    server.on("GET", kListPath.toByteArray(),
              {ServerResponse::json(
                  200, json::Object{{"aweme_list", json::Array{item}}, {"has_more", 0}})});
    const DouyinMixInfo info = fetch(QStringLiteral("88")).info;
    EXPECT_EQ(info.title, QStringLiteral("抖音合集 88"));
    EXPECT_FALSE(info.description.has_value());
    EXPECT_EQ(info.coverUrl, QStringLiteral("https://p.example/e.jpg"));
}

TEST_F(DouyinMixImportTest, ASignedRequestGoesToTheSignedAddressWithItsHeaders)
{
    server.on("GET", kListPath.toByteArray(), {listPage(2, 1, false)});
    QList<DouyinMixSignRequest> asked;
    DouyinMixSigner sign = [&](DouyinMixSignRequest request) -> QCoro::Task<DouyinSignedDetail> {
        asked.append(request);
        DouyinSignedDetail detail;
        detail.signedUrl =
            QStringLiteral("https://www.iesdouyin.com/web/api/mix/item/list/?signed=1");
        detail.userAgent = QStringLiteral("Signed/2.0");
        detail.referer = QStringLiteral("https://www.douyin.com/collection/5");
        detail.msToken = QStringLiteral("mt");
        co_return detail;
    };
    fetch(QStringLiteral("5"), sign);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().count, 20);
    EXPECT_EQ(asked.first().userAgent, DouyinImportPlaybook::defaultPcWebUserAgent());
    const RecordedRequest request = server.requestsTo(kListPath).first();
    EXPECT_EQ(request.query(), QByteArray("signed=1"));
    EXPECT_EQ(request.header("user-agent"), QByteArray("Signed/2.0"));
    EXPECT_EQ(request.header("referer"), QByteArray("https://www.douyin.com/collection/5"));
    EXPECT_EQ(request.header("cookie"), QByteArray("msToken=mt"));
}

TEST_F(DouyinMixImportTest, AShortLinkThatFailsRaisesThePageFailure)
{
    server.on("GET", "/m/gone/", {ServerResponse::html(404, "<html>gone</html>")});
    server.on("GET", "/m/limited/", {ServerResponse::html(403, "<html>no</html>")});
    server.on("GET", "/m/down/", {ServerResponse::html(503, "<html>down</html>")});
    server.on("GET", "/m/plain/", {ServerResponse::html(200, "<html>no id here</html>")});
    EXPECT_EQ(failureOf(QStringLiteral("https://v.douyin.com/m/gone/")),
              QStringLiteral("抖音页面访问失败（HTTP 404）"));
    EXPECT_EQ(failureOf(QStringLiteral("https://v.douyin.com/m/limited/")),
              QStringLiteral("抖音访问受限，请稍后重试"));
    EXPECT_EQ(failureOf(QStringLiteral("https://v.douyin.com/m/down/")),
              QStringLiteral("抖音页面访问失败（HTTP 503）"));
    EXPECT_EQ(failureOf(QStringLiteral("https://v.douyin.com/m/plain/")),
              QStringLiteral("无法解析抖音合集 ID"));
    EXPECT_TRUE(server.requestsTo(kListPath).isEmpty());
}

TEST_F(DouyinMixImportTest, ListFailures)
{
    server.on(
        "GET", kListPath.toByteArray(),
        {ServerResponse::json(200, json::Object{{"status_code", 8}, {"status_msg", "blocked"}}),
         ServerResponse::json(200, json::Object{{"status_code", 8}}),
         ServerResponse::json(403, json::Object()),
         ServerResponse::json(200, json::Object{{"aweme_list", json::Array{}}})});
    EXPECT_EQ(failureOf(QStringLiteral("1")), QStringLiteral("blocked"));
    EXPECT_EQ(failureOf(QStringLiteral("1")), QStringLiteral("抖音合集请求失败: 8"));
    EXPECT_EQ(failureOf(QStringLiteral("1")), QStringLiteral("抖音合集请求失败（403）"));
    EXPECT_EQ(failureOf(QStringLiteral("1")), QStringLiteral("抖音合集内没有可导入的视频"));
}

} // namespace
} // namespace velmo
