// The YouTube stream transfer against the loopback server as the media host, on the fake clock:
// the selected-stream client's statuses and response limit, the watchdog on the first and the
// following chunks, the size checks, cancellation, progress across two transfers, and the
// partial file removed on every failure.

#include "core/api_client/api_exceptions.h"
#include "core/async/time_limit.h"
#include "core/services/youtube_stream_transfer.h"
#include "shared/services/youtube_proxy_http_client_factory.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LoopbackHttpServer;
using testing::ServerResponse;
using testing::ServerStream;
using testing::waitUntil;

class TransferJobCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "job cancelled"; }
};

template<typename T>
QString transferFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const MessageException &error) {
        return error.message();
    } catch (const TimeoutError &error) {
        return error.message();
    } catch (const YoutubeExplodeException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return u"<no failure>"_s;
}

class YoutubeStreamTransferTest : public ::testing::Test
{
protected:
    YoutubeStreamTransferTest()
        : client(makeClient(), clock)
    {}

    std::unique_ptr<WebHttpClient> makeClient()
    {
        WebHttpClientSettings settings;
        settings.clock = &clock;
        return std::make_unique<WebHttpClient>(settings);
    }
    YoutubeStreamInfo stream(qint64 size, int itag = 140)
    {
        YoutubeStreamInfo info;
        info.kind = YoutubeStreamInfo::Kind::audioOnly;
        info.itag = itag;
        info.url = QUrl(server.baseUrl().toString() + u"/media/"_s + QString::number(itag));
        info.container = u"mp4"_s;
        info.sizeBytes = size;
        return info;
    }
    QCoro::Task<qint64> start(const YoutubeStreamInfo &info,
                              YoutubeStreamTransferOptions options = {}, qint64 startCount = 0)
    {
        return downloadYoutubeStreamToFile(
            startCount, token, target, client,
            [this](qint64 bytes, qint64 total) { progress.append({bytes, total}); }, info, 1000,
            std::move(options));
    }
    ServerStream *streamed(int index = 0)
    {
        ServerStream *answer = server.waitForStream(index);
        EXPECT_NE(answer, nullptr);
        return answer;
    }
    bool targetExists() const { return QFileInfo::exists(target); }

    FakeClock clock;
    LoopbackHttpServer server;
    QTemporaryDir dir;
    QString target = dir.filePath(u"nested/folder/out.m4a"_s);
    CancelToken token;
    YoutubeSelectedStreamHttpClient client;
    QList<std::pair<qint64, qint64>> progress;
};

TEST_F(YoutubeStreamTransferTest, WritesTheStreamWithProgressFromTheStartCount)
{
    server.on("GET", "/media/140", {ServerResponse::stream("audio/mp4")});
    auto task = start(stream(6), {}, 100);
    ServerStream *body = streamed();
    body->send("abc");
    ASSERT_TRUE(waitUntil([&] { return progress.size() == 1; }));
    body->send("def");
    body->finish();

    EXPECT_EQ(awaitTask(std::move(task)), 6);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("abcdef"));
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{103, 1000}, {106, 1000}}));
    EXPECT_FALSE(client.isClosed());
}

TEST_F(YoutubeStreamTransferTest, SizeChecksFollowTheDeclaredSize)
{
    struct Case
    {
        const char *name;
        qint64 declared;
        QByteArray body;
        QString failure;
    };
    const QList<Case> cases{
        {"no declared size", 0, "12345", {}},
        {"empty body without a declared size", 0, "", u"YouTube download produced an empty file"_s},
        {"one byte over", 4, "12345", u"YouTube download exceeded expected 4 bytes"_s},
        {"short", 9, "12345", u"Incomplete YouTube download: expected 9 bytes, got 5"_s},
        {"exact", 5, "12345", {}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        LoopbackHttpServer media;
        media.on("GET", "/media/140", {ServerResponse::text(200, entry.body, "audio/mp4")});
        YoutubeStreamInfo info = stream(entry.declared);
        info.url = QUrl(media.baseUrl().toString() + u"/media/140"_s);
        YoutubeSelectedStreamHttpClient own(makeClient(), clock);
        auto task = downloadYoutubeStreamToFile(0, token, target, own, {}, info, 0);
        if (entry.failure.isEmpty()) {
            EXPECT_EQ(awaitTask(std::move(task)), entry.body.size());
            EXPECT_TRUE(targetExists());
        } else {
            EXPECT_EQ(transferFailure(std::move(task)), entry.failure);
            EXPECT_FALSE(targetExists());
        }
    }
}

TEST_F(YoutubeStreamTransferTest, ARefusedStatusFailsTheTransferAndClosesTheClient)
{
    server.on("GET", "/media/140", {ServerResponse::text(403, "denied")});

    EXPECT_EQ(transferFailure(start(stream(5))),
              u"Selected YouTube stream URL returned Response: (403)"_s);
    EXPECT_TRUE(client.isClosed());
    EXPECT_FALSE(targetExists());
    // Every later request of the client fails as closed.
    server.on("GET", "/media/141", {ServerResponse::text(200, "ok")});
    EXPECT_EQ(transferFailure(start(stream(2, 141))), u"The YouTube client is closed."_s);
    EXPECT_EQ(server.requestsTo("/media/141").size(), 0);
}

TEST_F(YoutubeStreamTransferTest, AResponseLateBy12SecondsFailsTheClient)
{
    server.on("GET", "/media/140", {ServerResponse::held(ServerResponse::text(200, "late"))});
    auto task = start(stream(4));
    ASSERT_TRUE(server.waitForRequests(1));
    clock.advance(11s);
    EXPECT_FALSE(client.isClosed());
    clock.advance(1s);

    try {
        awaitTask(std::move(task));
        ADD_FAILURE() << "no failure";
    } catch (const TimeoutError &error) {
        EXPECT_EQ(error.duration(), 12s);
    }
    EXPECT_TRUE(client.isClosed());
    EXPECT_FALSE(targetExists());
}

TEST_F(YoutubeStreamTransferTest, TheWatchdogAllowsTwelveSecondsToStartAndThirtyBetweenChunks)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds firstWait;
        std::chrono::milliseconds secondWait;
        QString failure;
    };
    const QList<Case> cases{
        {"first chunk after 11 s, pause of 25 s", 11s, 25s, {}},
        {"no first chunk for 12 s", 12s, 0s, u"YouTube download got no bytes"_s},
        {"a pause of 30 s", 1s, 30s, u"YouTube download stalled"_s},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        LoopbackHttpServer media;
        media.on("GET", "/media/140", {ServerResponse::stream("audio/mp4")});
        YoutubeStreamInfo info = stream(4);
        info.url = QUrl(media.baseUrl().toString() + u"/media/140"_s);
        YoutubeSelectedStreamHttpClient own(makeClient(), clock);
        QList<qint64> written;
        auto task = downloadYoutubeStreamToFile(
            0, token, target, own, [&](qint64 bytes, qint64) { written.append(bytes); }, info, 4);
        ServerStream *body = media.waitForStream();
        ASSERT_NE(body, nullptr);
        clock.advance(entry.firstWait);
        if (entry.failure != u"YouTube download got no bytes"_s) {
            body->send("ab");
            ASSERT_TRUE(waitUntil([&] { return written.size() == 1; }));
            clock.advance(entry.secondWait);
            if (entry.failure.isEmpty()) {
                body->send("cd");
                body->finish();
            }
        }
        if (entry.failure.isEmpty()) {
            EXPECT_EQ(awaitTask(std::move(task)), 4);
        } else {
            EXPECT_EQ(transferFailure(std::move(task)), entry.failure);
            EXPECT_FALSE(targetExists());
        }
    }
}

TEST_F(YoutubeStreamTransferTest, CancellationLeavesNoFile)
{
    server.on("GET", "/media/140", {ServerResponse::stream("audio/mp4")});
    auto byToken = start(stream(4));
    ServerStream *body = streamed();
    body->send("ab");
    ASSERT_TRUE(waitUntil([&] { return progress.size() == 1; }));
    ASSERT_TRUE(targetExists());
    token.cancel();
    EXPECT_THROW(awaitTask(std::move(byToken)), RequestCancelledError);
    EXPECT_FALSE(targetExists());

    // The job's own cancellation test, on a chunk.
    token = CancelToken();
    bool cancelled = false;
    YoutubeStreamTransferOptions options;
    options.throwIfCancelled = [&cancelled] {
        if (cancelled)
            throw TransferJobCancelled();
    };
    YoutubeSelectedStreamHttpClient fresh(makeClient(), clock);
    auto byTest = downloadYoutubeStreamToFile(0, token, target, fresh, {}, stream(4), 4, options);
    ServerStream *second = streamed(1);
    cancelled = true;
    second->send("ab");
    EXPECT_THROW(awaitTask(std::move(byTest)), TransferJobCancelled);
    EXPECT_FALSE(targetExists());
}

TEST_F(YoutubeStreamTransferTest, AStreamOnItsOwnClientWritesTheDeclaredSize)
{
    server.on("GET", "/media/140", {ServerResponse::text(200, "12345", "audio/mp4")});
    server.on("GET", "/media/141", {ServerResponse::text(404, "gone")});
    const YoutubeProxyHttpClientFactory factory([] { return YoutubeProxyConfig(); },
                                                [] { return InternetSettingsRead(); });

    EXPECT_EQ(awaitTask(downloadYoutubeStreamToFile(factory, clock, stream(5), target, token)), 5);
    EXPECT_EQ(
        transferFailure(downloadYoutubeStreamToFile(factory, clock, stream(5, 141), target, token)),
        u"Selected YouTube stream URL returned Response: (404)"_s);
    EXPECT_FALSE(targetExists());
}

} // namespace
} // namespace velmo
