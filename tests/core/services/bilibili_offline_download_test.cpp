// The Bilibili offline download against the loopback server as the application server and the
// video CDN: the listing and its cache on the fake clock, the bilibili-offline addresses, the
// candidates with the size check and cancellation; and the web download it runs on (range resume,
// the 416 rules, HLS refusals, local copies).

#include "core/api_client/api_client.h"
#include "core/services/bilibili_offline_download_service.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

const QByteArray kVideo(1000, 'v');

class BilibiliOfflineDownloadTest : public ::testing::Test
{
protected:
    BilibiliOfflineDownloadTest()
        : api(apiSettings())
        , downloads(webSettings())
        , service(api, downloads, clock)
    {}

    ApiClientSettings apiSettings()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.clock = &clock;
        settings.retryDelays = {};
        return settings;
    }
    WebHttpClientSettings webSettings()
    {
        WebHttpClientSettings settings;
        settings.clock = &clock;
        return settings;
    }
    QString cdn(const char *path) const
    {
        return server.baseUrl().toString() + QLatin1String(path);
    }

    json::Object option(qint64 quality, const QString &url, json::Array backups = {},
                        qint64 totalBytes = 1000)
    {
        return json::Object{
            {"transcriptId", 42},
            {"quality", quality},
            {"label", "1080P"},
            {"totalBytes", totalBytes},
            {"url", json::fromQString(url)},
            {"backupUrls", std::move(backups)},
            {"headers", json::Object{{"Referer", "https://www.bilibili.com/"}, {"X-Number", 5}}},
            {"bvid", "BV1xx"},
            {"cid", 7}};
    }
    void list(json::Array options)
    {
        server.on("GET", "/transcript/42/bilibili/download-options",
                  {ServerResponse::envelope(std::move(options))});
    }
    int listings() const
    {
        return int(server.requestsTo("/transcript/42/bilibili/download-options").size());
    }
    QString target() const { return dir.filePath(QStringLiteral("video.mp4")); }
    QCoro::Task<BilibiliOfflineVideoDownloadResult> download(CancelToken token = {},
                                                             qint64 quality = 80)
    {
        return service.downloadOfflineVideo(token, target(), {}, {42, quality});
    }

    FakeClock clock;
    LoopbackHttpServer server;
    QTemporaryDir dir;
    ApiClient api;
    WebDownloadService downloads;
    BilibiliOfflineDownloadService service;
};

TEST_F(BilibiliOfflineDownloadTest, ListsTheOptionsAndReadsThemStrictly)
{
    json::Object first =
        option(80, QStringLiteral("https://a/1"), json::Array{"https://b/1", 3, nullptr});
    first["recommended"] = true;
    list({first, option(64, QStringLiteral("https://a/2"))});
    const QList<BilibiliOfflineVideoDownloadOption> options =
        awaitTask(service.getVideoDownloadOptions(42, CancelToken()));
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].quality, 80);
    EXPECT_EQ(options[0].label, QStringLiteral("1080P"));
    EXPECT_EQ(options[0].backupUrls, QStringList{QStringLiteral("https://b/1")});
    EXPECT_EQ(options[0].headers.value(QStringLiteral("X-Number")), QStringLiteral("5"));
    EXPECT_TRUE(options[0].recommended);
    EXPECT_FALSE(options[1].recommended);

    json::Object withoutBvid = option(80, QStringLiteral("https://a/1"));
    withoutBvid.erase("bvid");
    list({withoutBvid});
    EXPECT_TRUE(failureOf(service.getVideoDownloadOptions(42, CancelToken())));
    json::Object fractional = option(80, QStringLiteral("https://a/1"));
    fractional["cid"] = 7.5;
    list({fractional});
    EXPECT_TRUE(failureOf(service.getVideoDownloadOptions(42, CancelToken())));
}

TEST_F(BilibiliOfflineDownloadTest, MakesAndReadsOfflineAddresses)
{
    BilibiliOfflineVideoDownloadOption option;
    option.transcriptId = 42;
    option.quality = 80;
    EXPECT_EQ(option.toDownloadUrl(),
              QStringLiteral("bilibili-offline://download?transcriptId=42&quality=80"));
    EXPECT_EQ(BilibiliOfflineVideoDownloadRequest::tryParse(option.toDownloadUrl()),
              (BilibiliOfflineVideoDownloadRequest{42, 80}));

    const struct
    {
        const char *text;
        std::optional<BilibiliOfflineVideoDownloadRequest> parsed;
    } cases[] = {
        {"bilibili-offline://other?quality=-1&transcriptId=3",
         BilibiliOfflineVideoDownloadRequest{3, -1}},
        {"bilibili-offline://download?transcriptId=0&quality=80", std::nullopt},
        {"bilibili-offline://download?transcriptId=-4&quality=80", std::nullopt},
        {"bilibili-offline://download?quality=80", std::nullopt},
        {"bilibili-offline://download?transcriptId=4", std::nullopt},
        {"bilibili-offline://download?transcriptId=4&quality=hd", std::nullopt},
        {"https://download?transcriptId=4&quality=80", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BilibiliOfflineVideoDownloadRequest::tryParse(QString::fromUtf8(c.text)),
                  c.parsed)
            << c.text;
    EXPECT_TRUE(
        BilibiliOfflineVideoDownloadRequest::isEncodedUrl(QStringLiteral("bilibili-offline://x")));
    EXPECT_FALSE(BilibiliOfflineVideoDownloadRequest::isEncodedUrl(QStringLiteral("https://x")));
}

TEST_F(BilibiliOfflineDownloadTest, DownloadsFromTheBackupWhenTheMainAddressIsEmpty)
{
    server.on("GET", "/cdn/backup.mp4", {ServerResponse::text(200, kVideo, "video/mp4")});
    list(
        {option(80, QStringLiteral("  "), json::Array{json::fromQString(cdn("/cdn/backup.mp4"))})});
    awaitTask(service.getVideoDownloadOptions(42, CancelToken()));
    clock.advance(299s);

    const BilibiliOfflineVideoDownloadResult result = awaitTask(download());
    EXPECT_EQ(result.bytes, 1000);
    EXPECT_EQ(readAll(target()), kVideo);
    EXPECT_EQ(listings(), 1);
    const auto request = server.requestsTo("/cdn/backup.mp4").first();
    EXPECT_EQ(request.header("referer"), QByteArray("https://www.bilibili.com/"));
    EXPECT_EQ(request.header("x-number"), QByteArray("5"));

    // The download used the listing up: the next one lists anew, and so does one after 300 s.
    awaitTask(download());
    EXPECT_EQ(listings(), 2);
    awaitTask(service.getVideoDownloadOptions(42, CancelToken()));
    clock.advance(300s);
    awaitTask(download());
    EXPECT_EQ(listings(), 4);
}

TEST_F(BilibiliOfflineDownloadTest, AcceptsOnlyCompleteFiles)
{
    server.on("GET", "/cdn/short.mp4", {ServerResponse::text(200, kVideo.chopped(1), "video/mp4")});
    server.on("GET", "/cdn/shorter.mp4",
              {ServerResponse::text(200, kVideo.chopped(2), "video/mp4")});
    list({option(80, cdn("/cdn/short.mp4"),
                 json::Array{json::fromQString(cdn("/cdn/shorter.mp4"))})});
    std::exception_ptr error = failureOf(download());
    try {
        std::rethrow_exception(error);
    } catch (const BilibiliOfflineVideoDownloadException &failure) {
        EXPECT_TRUE(failure.retry());
        EXPECT_EQ(failure.message(), QStringLiteral("B 站视频下载失败: B 站视频文件不完整"));
    }
    EXPECT_FALSE(QFile::exists(target()));

    // Without a size from the server any non-empty file whose length matches the answer does.
    list({option(80, cdn("/cdn/short.mp4"), {}, 0)});
    EXPECT_EQ(awaitTask(download()).bytes, 999);

    // A failing address counts as failed too; no address at all says so.
    server.on("GET", "/cdn/gone.mp4", {ServerResponse::text(404, "gone")});
    list({option(80, cdn("/cdn/gone.mp4"))});
    error = failureOf(download());
    try {
        std::rethrow_exception(error);
    } catch (const BilibiliOfflineVideoDownloadException &failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("B 站视频下载失败: ")));
        EXPECT_TRUE(failure.retry());
    }
    list({option(80, QString())});
    error = failureOf(download());
    try {
        std::rethrow_exception(error);
    } catch (const BilibiliOfflineVideoDownloadException &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("B 站视频下载失败: 没有可用下载地址"));
    }

    // A quality the server no longer offers is not tried again.
    list({option(64, cdn("/cdn/short.mp4"))});
    error = failureOf(download());
    try {
        std::rethrow_exception(error);
    } catch (const BilibiliOfflineVideoDownloadException &failure) {
        EXPECT_FALSE(failure.retry());
        EXPECT_EQ(failure.message(), QStringLiteral("所选 B 站清晰度已不可用，请重新选择清晰度"));
    }
}

TEST_F(BilibiliOfflineDownloadTest, CancellingDuringTheDownloadStopsSilently)
{
    server.on("GET", "/cdn/slow.mp4", {ServerResponse::stream("video/mp4")});
    list({option(80, cdn("/cdn/slow.mp4"))});
    CancelToken token;
    auto settled = std::make_shared<testing::detail::Settled<BilibiliOfflineVideoDownloadResult>>();
    testing::detail::settleInto<BilibiliOfflineVideoDownloadResult>(download(token), settled);
    testing::ServerStream *stream = server.waitForStream();
    ASSERT_TRUE(stream);
    stream->send("partial");
    token.cancel();
    ASSERT_TRUE(testing::detail::waitForSettled(*settled, 10000));
    EXPECT_THROW(std::rethrow_exception(settled->error), BilibiliOfflineVideoDownloadCancelled);

    // Cancelled before it started: the token's own error.
    EXPECT_FALSE(failureOf(download(token)) == nullptr);
    EXPECT_THROW(std::rethrow_exception(failureOf(download(token))), std::exception);
}

TEST_F(BilibiliOfflineDownloadTest, TheWebDownloadResumesAndRefusesHls)
{
    const QString path = dir.filePath(QStringLiteral("part.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kVideo.left(400));
    }
    server.on("GET", "/cdn/range.bin", [&](const testing::RecordedRequest &request) {
        if (request.header("range") == QByteArray("bytes=400-"))
            return ServerResponse::text(206, kVideo.mid(400), "video/mp4")
                .withHeader("Content-Range", "bytes 400-999/1000");
        return ServerResponse::text(200, kVideo, "video/mp4");
    });
    DownloadResult result =
        awaitTask(downloads.download(CancelToken(), path, {}, cdn("/cdn/range.bin")));
    EXPECT_EQ(result.expectedTotal, 1000);
    EXPECT_EQ(readAll(path), kVideo);

    // A 416 for the whole length is complete; any other 416 starts again from nothing.
    server.on("GET", "/cdn/done.bin",
              {ServerResponse::text(416, "").withHeader("Content-Range", "bytes */1000")});
    EXPECT_EQ(
        awaitTask(downloads.download(CancelToken(), path, {}, cdn("/cdn/done.bin"))).expectedTotal,
        1000);
    server.on("GET", "/cdn/restart.bin",
              {ServerResponse::text(416, "").withHeader("Content-Range", "bytes */5"),
               ServerResponse::text(200, "fresh", "video/mp4")});
    awaitTask(downloads.download(CancelToken(), path, {}, cdn("/cdn/restart.bin")));
    EXPECT_EQ(readAll(path), QByteArray("fresh"));
    // A resumed answer that is not partial rewrites the file.
    server.on("GET", "/cdn/whole.bin", {ServerResponse::text(200, "whole", "video/mp4")});
    awaitTask(downloads.download(CancelToken(), path, {}, cdn("/cdn/whole.bin")));
    EXPECT_EQ(readAll(path), QByteArray("whole"));

    EXPECT_EQ(QString::fromUtf8(failureOf(downloads.download(CancelToken(), path, {},
                                                             cdn("/cdn/live/index.M3U8")))
                                    ? "refused"
                                    : ""),
              QStringLiteral("refused"));
    server.on("GET", "/cdn/playlist",
              {ServerResponse::text(200, "#EXTM3U", "application/vnd.apple.mpegurl")});
    try {
        awaitTask(downloads.download(CancelToken(), path, {}, cdn("/cdn/playlist")));
        ADD_FAILURE() << "an HLS answer was downloaded";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Exception: HLS content-type (application/vnd.apple.mpegurl) "
                                 "is not downloadable"));
    }

    // A local media path is copied.
    const QString copy = dir.filePath(QStringLiteral("copy.bin"));
    EXPECT_EQ(awaitTask(downloads.download(CancelToken(), copy, {}, path)).expectedTotal, 5);
    EXPECT_EQ(readAll(copy), QByteArray("whole"));
}

} // namespace
} // namespace velmo
