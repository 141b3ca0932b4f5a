// The bundle the application root wires: the link import's device attempt runs the Douyin
// service over the attempt's client, under the runner's budgets.

#include "../shared/short_video/short_video_test_support.h"

#include "core/api_client/api_exceptions.h"
#include "short_video_wiring.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

TEST(ShortVideoWiringTest, TheDeviceAttemptParsesDouyinOverTheAttemptClient)
{
    FakeClock clock;
    LoopbackHttpServer server;
    server.on("GET", "/video/5",
              {ServerResponse::html(
                  200, testing::douyinPage(testing::douyinItem(
                           QStringLiteral("5"), QStringLiteral("https://v.example/play/5"))))});
    ShortVideoWiring wiring(clock, testing::loopbackSettings(clock, server));
    ShortVideoExtraction &extraction = wiring.extraction();
    extraction.setDouyinPlaybook(DouyinImportPlaybook());
    extraction.configureDouyinHeaderTemplates({},
                                              {{QStringLiteral("X-Page"), QStringLiteral("1")}});

    ShortVideoExtraction::DeviceAttempt device =
        [&](CancelToken token) -> QCoro::Task<LinkImportResponse> {
        std::unique_ptr<ShortVideoHttpClient> client = extraction.makeHttpClient(token);
        ShortVideoExtraction::DouyinDetailSigner signer =
            [](QString, QString, std::optional<QString>) -> QCoro::Task<DouyinSignedDetail> {
            throw std::runtime_error("unused");
            co_return DouyinSignedDetail();
        };
        LinkImportResponse response = co_await extraction.parseDouyin(
            client.get(), token, QStringLiteral("https://www.douyin.com/video/5"), signer,
            std::nullopt);
        client->close(true);
        co_return response;
    };
    ShortVideoExtraction::ServerAttempt server_ =
        [](CancelToken, std::chrono::microseconds) -> QCoro::Task<LinkImportResponse> {
        throw std::runtime_error("server asked");
        co_return LinkImportResponse();
    };
    const LinkImportResponse response = awaitTask(extraction.run(
        QStringLiteral("device-first"), device, [](std::exception_ptr) { return true; }, server_));
    EXPECT_EQ(response.mediaUrl, QStringLiteral("https://v.example/play/5"));
    EXPECT_EQ(server.requests().first().header("x-page"), QByteArray("1"));

    // The collection source of the content-source repository is the Douyin one.
    EXPECT_NE(dynamic_cast<DouyinMixImport *>(wiring.douyinMixSource().get()), nullptr);
    EXPECT_THROW(awaitTask(extraction.run(QStringLiteral("disabled"), device, {}, server_)),
                 PlainException);
}

TEST(ShortVideoWiringTest, TikTokAndXiaohongshuRunOnTheDevice)
{
    FakeClock clock;
    LoopbackHttpServer server;
    const QByteArray state =
        R"({"ItemModule":{"1":{"id":"1","video":{"playAddr":"https://t.example/1.mp4"}}}})";
    server.on("GET", "/@a/video/1",
              {ServerResponse::html(200, "<script id=\"SIGI_STATE\">" + state + "</script>")});
    server.on("GET", "/explore/abc", {ServerResponse::html(404, "gone")});
    QList<QString> events;
    ShortVideoWiring wiring(clock,
                            testing::loopbackSettings(clock, server,
                                                      {QStringLiteral("www.tiktok.com"),
                                                       QStringLiteral("www.xiaohongshu.com")}),
                            {}, nullptr, [&](QString event, json::Object) -> QCoro::Task<void> {
                                events.append(event);
                                co_return;
                            });
    ShortVideoExtraction &extraction = wiring.extraction();

    extraction.configureTikTokHeaderTemplates({{QStringLiteral("X-Media"), QStringLiteral("m")}},
                                              {});
    const LinkImportResponse tikTok =
        awaitTask(extraction.parseTikTok(QStringLiteral("https://www.tiktok.com/@a/video/1")));
    EXPECT_EQ(tikTok.mediaUrl, QStringLiteral("https://t.example/1.mp4"));
    extraction.cacheTikTokMediaHeaders(tikTok);
    EXPECT_EQ(wiring.tikTok().mediaRequestHeadersForMediaUrl(tikTok.mediaUrl),
              *tikTok.mediaHeaders);
    EXPECT_EQ(tikTok.mediaHeaders->value(QStringLiteral("X-Media")), QStringLiteral("m"));

    const CancelToken token;
    std::unique_ptr<ShortVideoHttpClient> client = extraction.makeHttpClient(token);
    EXPECT_THROW(awaitTask(extraction.parseXiaohongshu(
                     client.get(), QStringLiteral("https://www.xiaohongshu.com/explore/abc"))),
                 PlainException);
    client->close(true);
    EXPECT_EQ(events, QList<QString>{QStringLiteral("xiaohongshu_parse_failed")});
}

} // namespace
} // namespace velmo
