#include "core/api_client/http_types.h"
#include "core/async/lifetime_guard.h"
#include "core/widgets/cached_network_image.h"
#include "shared/services/file_cache.h"
#include "shared/services/proxy_http_file_service.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include "storage_test_util.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::FakeClock;
using velmo::testing::LoopbackHttpServer;
using velmo::testing::RecordedRequest;
using velmo::testing::ServerResponse;
using velmo::testing::ServerStream;

namespace {

const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');

// The loopback server as an HTTP proxy that asks for Basic credentials and then serves every
// absolute address it is asked for.
ServerResponse proxyAnswer(const RecordedRequest &request)
{
    if (!request.target.startsWith("http://"))
        return ServerResponse::text(400, "not a proxy request");
    if (!request.header("proxy-authorization"))
        return ServerResponse::text(407, "credentials")
            .withHeader("Proxy-Authenticate", "Basic realm=\"\"");
    return ServerResponse::text(200, kPng, "image/png");
}

// A fetcher that answers from memory, counting its fetches.
class MemoryFileService final : public FileService
{
public:
    struct Response final : FileServiceResponse
    {
        QByteArray body;
        bool sent = false;
        int statusCode() const override { return 200; }
        std::optional<qint64> contentLength() const override { return body.size(); }
        std::optional<QString> eTag() const override { return std::nullopt; }
        std::optional<QDateTime> validTill() const override { return std::nullopt; }
        QString fileExtension() const override { return QStringLiteral(".png"); }
        QCoro::Task<std::optional<QByteArray>> nextChunk() override
        {
            if (std::exchange(sent, true))
                co_return std::nullopt;
            co_return body;
        }
    };

    int *fetches;
    explicit MemoryFileService(int *counter)
        : fetches(counter)
    {}
    QCoro::Task<std::unique_ptr<FileServiceResponse>> get(QString url, StringMap) override
    {
        ++*fetches;
        auto response = std::make_unique<Response>();
        response->body = url.toUtf8();
        co_return response;
    }
    int concurrentFetches() const override { return 10; }
};

} // namespace

class ProxyImageCacheTest : public ::testing::Test
{
protected:
    YoutubeProxyConfig proxyConfig() const
    {
        return {true, QStringLiteral("127.0.0.1"), int(m_server.port()), QStringLiteral("viewer"),
                QStringLiteral("p@ss word")};
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    LoopbackHttpServer m_server;
};

TEST_F(ProxyImageCacheTest, FetchesThroughTheActiveProxyAndServesFromDiskWhileFresh)
{
    m_server.setFallback(proxyAnswer);
    const YoutubeProxyHttpClientFactory factory([this] { return proxyConfig(); });
    FileCacheService service(factory, m_clock, m_dir.path());
    FileCacheManager &cache = service.proxyImageCacheManager();
    EXPECT_EQ(&cache, &service.proxyImageCacheManager());
    const QString url = QStringLiteral("http://i.ytimg.com/vi/abcdefghijk/mqdefault.jpg");

    const QString path = awaitTask(cache.getSingleFile(url));
    EXPECT_EQ(velmo::testing::readBytes(path), kPng);
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(
        path.startsWith(QDir(m_dir.path()).filePath(QStringLiteral("youtubeProxyImageCache/"))));
    EXPECT_TRUE(QFileInfo::exists(
        QDir(m_dir.path()).filePath(QStringLiteral("youtubeProxyImageCache.json"))));
    const RecordedRequest &last = m_server.requests().last();
    EXPECT_EQ(last.target, url.toUtf8());
    EXPECT_EQ(last.header("proxy-authorization"),
              QByteArray("Basic ") + QByteArray("viewer:p@ss word").toBase64());
    const qsizetype afterFirst = m_server.requests().size();

    m_clock.jumpWallClock(std::chrono::hours(24 * 29));
    EXPECT_EQ(awaitTask(cache.getSingleFile(url)), path);
    EXPECT_EQ(m_server.requests().size(), afterFirst);

    // A new run finds the file through its index.
    FileCacheService nextRun(factory, m_clock, m_dir.path());
    EXPECT_EQ(nextRun.proxyImageCacheManager().getFileFromCache(url), path);

    m_clock.jumpWallClock(std::chrono::hours(24 * 2)); // cached 31 days ago
    EXPECT_EQ(awaitTask(cache.getSingleFile(url)), path);
    EXPECT_GT(m_server.requests().size(), afterFirst);
}

TEST_F(ProxyImageCacheTest, AFileCachedWithinTheStalePeriodShowsWhileTheProxyIsDown)
{
    // Answers whose caching headers expire within a minute, at once, in the past, or say nothing.
    struct Answer
    {
        const char *name;
        QByteArray header;
        QByteArray value;
    };
    const QList<Answer> answers = {
        {"max-age", "Cache-Control", "max-age=60"},
        {"no-cache", "Cache-Control", "no-cache"},
        {"no-store", "Cache-Control", "no-store"},
        {"expired", "Expires", "Thu, 01 Jan 2026 00:00:00 GMT"},
        {"plain", {}, {}},
    };
    auto proxy = std::make_unique<LoopbackHttpServer>();
    proxy->setFallback([answers](const RecordedRequest &request) {
        for (const Answer &answer : answers) {
            if (request.target.contains(QByteArray(QByteArray("/") + answer.name + "/")) &&
                !answer.header.isEmpty())
                return ServerResponse::text(200, kPng, "image/png")
                    .withHeader(answer.header, answer.value);
        }
        return ServerResponse::text(200, kPng, "image/png");
    });
    const YoutubeProxyConfig config{true, QStringLiteral("127.0.0.1"), int(proxy->port()), {}, {}};
    const YoutubeProxyHttpClientFactory factory([config] { return config; });
    FileCacheService service(factory, m_clock, m_dir.path());
    FileCacheManager &cache = service.proxyImageCacheManager();
    auto urlOf = [](const char *name) {
        return QStringLiteral("http://i.ytimg.com/vi/%1/mqdefault.jpg").arg(QLatin1String(name));
    };
    QHash<QString, QString> paths;
    for (const Answer &answer : answers)
        paths.insert(urlOf(answer.name), awaitTask(cache.getSingleFile(urlOf(answer.name))));
    ASSERT_EQ(proxy->requests().size(), answers.size());

    proxy.reset(); // the proxy goes away
    m_clock.jumpWallClock(std::chrono::hours(24 * 29));
    for (const Answer &answer : answers) {
        try {
            EXPECT_EQ(awaitTask(cache.getSingleFile(urlOf(answer.name))),
                      paths.value(urlOf(answer.name)))
                << answer.name;
        } catch (const std::exception &error) {
            ADD_FAILURE() << answer.name << ": " << error.what();
        }
    }

    // Past the stale period the file is fetched again, which fails without the proxy.
    m_clock.jumpWallClock(std::chrono::hours(24 * 2));
    EXPECT_THROW(awaitTask(cache.getSingleFile(urlOf("plain"))), HttpException);
}

TEST_F(ProxyImageCacheTest, FiftyUsesOfACachedFileWriteTheIndexOnce)
{
    m_server.on("GET", "/cover.png", {ServerResponse::text(200, kPng, "image/png")});
    const YoutubeProxyHttpClientFactory factory([] { return YoutubeProxyConfig(); });
    FileCacheService service(factory, m_clock, m_dir.path());
    FileCacheManager &cache = service.proxyImageCacheManager();
    const QString url = m_server.baseUrl().toString() + QStringLiteral("/cover.png");
    const QString path = awaitTask(cache.getSingleFile(url));
    const QString index = cache.indexPath();
    ASSERT_TRUE(QFile::remove(index)); // written after the download

    // Every write puts the index file back: count and remove it.
    int writes = 0;
    auto countWrites = [&] {
        if (QFile::exists(index)) {
            ++writes;
            QFile::remove(index);
        }
    };
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(awaitTask(cache.getSingleFile(url)), path);
        countWrites();
        m_clock.advance(FileCacheManager::kIndexWriteDelay / 60);
    }
    EXPECT_EQ(writes, 0);
    m_clock.advance(FileCacheManager::kIndexWriteDelay);
    countWrites();
    EXPECT_EQ(writes, 1);
    m_clock.advance(FileCacheManager::kIndexWriteDelay * 3);
    countWrites();
    EXPECT_EQ(writes, 1); // nothing new, nothing written
    EXPECT_EQ(m_server.requestsTo("/cover.png").size(), 1);

    // The shutdown hook's flush writes a use at once, and only once.
    awaitTask(cache.getSingleFile(url));
    service.flush();
    countWrites();
    EXPECT_EQ(writes, 2);
    service.flush();
    m_clock.advance(FileCacheManager::kIndexWriteDelay * 2);
    countWrites();
    EXPECT_EQ(writes, 2);
}

TEST_F(ProxyImageCacheTest, UsesWrittenByFlushDecideWhatTheNextRunEvicts)
{
    int fetches = 0;
    const FileCacheConfig config{QStringLiteral("images"), std::chrono::hours(24 * 30), 2};
    FileCacheManager cache(config, std::make_unique<MemoryFileService>(&fetches), m_dir.path(),
                           m_clock);
    const QString first = QStringLiteral("https://i.ytimg.com/first.png");
    const QString second = QStringLiteral("https://i.ytimg.com/second.png");
    awaitTask(cache.getSingleFile(first));
    m_clock.jumpWallClock(std::chrono::seconds(1));
    awaitTask(cache.getSingleFile(second));
    m_clock.jumpWallClock(std::chrono::seconds(1));
    awaitTask(cache.getSingleFile(first)); // now the most recently used
    cache.flush();

    // The process ends right after the shutdown hook: the next run knows the use all the same.
    FileCacheManager nextRun(config, std::make_unique<MemoryFileService>(&fetches), m_dir.path(),
                             m_clock);
    awaitTask(nextRun.getSingleFile(QStringLiteral("https://i.ytimg.com/third.png")));
    EXPECT_NE(nextRun.getFileFromCache(first), std::nullopt);
    EXPECT_EQ(nextRun.getFileFromCache(second), std::nullopt);
    EXPECT_EQ(fetches, 3);
}

TEST_F(ProxyImageCacheTest, RunsAtMostTenFetchesAtOnce)
{
    m_server.setFallback([](const RecordedRequest &) {
        return ServerResponse::held(ServerResponse::text(200, kPng, "image/png"));
    });
    const YoutubeProxyHttpClientFactory factory([this] {
        return YoutubeProxyConfig{true, QStringLiteral("127.0.0.1"), int(m_server.port()), {}, {}};
    });
    FileCacheService service(factory, m_clock, m_dir.path());
    FileCacheManager &cache = service.proxyImageCacheManager();

    int finished = 0;
    auto fetchOne = [&](QString url) -> QCoro::Task<void> {
        co_await cache.getSingleFile(url);
        ++finished;
    };
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 15; ++i)
        tasks.push_back(fetchOne(QStringLiteral("http://i.ytimg.com/vi/%1/default.jpg").arg(i)));

    ASSERT_TRUE(m_server.waitForRequests(10));
    EXPECT_FALSE(velmo::testing::waitUntil([&] { return m_server.requests().size() > 10; }, 200));
    EXPECT_EQ(cache.runningFetches(), 10);

    EXPECT_EQ(m_server.releaseHeld(), 10);
    ASSERT_TRUE(m_server.waitForRequests(15));
    EXPECT_LE(cache.runningFetches(), 10);
    EXPECT_TRUE(velmo::testing::waitUntil(
        [&] {
            m_server.releaseHeld();
            return finished == 15;
        },
        5000));
    EXPECT_EQ(cache.cachedFileCount(), 15);
}

TEST_F(ProxyImageCacheTest, ClosesTheClientAfterAFailedSendAndWhenTheReaderStops)
{
    QList<QPointer<QNetworkAccessManager>> clients;
    const YoutubeProxyHttpClientFactory factory([] { return YoutubeProxyConfig(); });
    ProxyHttpFileService fetcher(
        [&] {
            std::unique_ptr<QNetworkAccessManager> client = factory.createNetworkAccessManager();
            clients.append(client.get());
            return client;
        },
        m_clock);

    const QString unreachable =
        QStringLiteral("http://127.0.0.1:%1/a.png").arg(LoopbackHttpServer::unusedPort());
    EXPECT_THROW(awaitTask(fetcher.get(unreachable, {})), HttpException);
    ASSERT_EQ(clients.size(), 1);
    // Clients go from the event loop, never inside their own answer's signal.
    EXPECT_TRUE(velmo::testing::waitUntil([&] { return clients.first().isNull(); }));

    m_server.on("GET", "/stream.png", {ServerResponse::stream("image/png")});
    std::unique_ptr<FileServiceResponse> response =
        awaitTask(fetcher.get(m_server.baseUrl().toString() + QStringLiteral("/stream.png"), {}));
    m_server.waitForStream()->send("first");
    EXPECT_EQ(awaitTask(response->nextChunk()), QByteArray("first"));
    EXPECT_FALSE(clients.last().isNull());
    response.reset(); // the reader stops after the first chunk
    EXPECT_TRUE(velmo::testing::waitUntil([&] { return clients.last().isNull(); }));

    // The body ends: the client closes with it.
    m_server.on("GET", "/whole.png", {ServerResponse::text(200, kPng, "image/png")});
    response =
        awaitTask(fetcher.get(m_server.baseUrl().toString() + QStringLiteral("/whole.png"), {}));
    QByteArray body;
    while (std::optional<QByteArray> chunk = awaitTask(response->nextChunk()))
        body += *chunk;
    EXPECT_EQ(body, kPng);
    EXPECT_TRUE(velmo::testing::waitUntil([&] { return clients.last().isNull(); }));
}

TEST_F(ProxyImageCacheTest, KeepsAtMostThreeHundredFiles)
{
    int fetches = 0;
    FileCacheManager cache({QStringLiteral("images"), std::chrono::hours(24 * 30), 300},
                           std::make_unique<MemoryFileService>(&fetches), m_dir.path(), m_clock);
    for (int i = 0; i < 301; ++i) {
        awaitTask(cache.getSingleFile(QStringLiteral("https://i.ytimg.com/%1.png").arg(i)));
        m_clock.advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(cache.cachedFileCount(), 300);
    EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files).size(), 300);
    EXPECT_EQ(cache.getFileFromCache(QStringLiteral("https://i.ytimg.com/0.png")), std::nullopt);
    EXPECT_EQ(fetches, 301);
}

TEST_F(ProxyImageCacheTest, CallersOfOneAddressShareOneDownloadAndItsOutcome)
{
    m_server.on("GET", "/shared.png",
                {ServerResponse::held(ServerResponse::text(200, kPng, "image/png"))});
    m_server.on("GET", "/missing.png", {ServerResponse::held(ServerResponse::text(404, "no"))});
    const YoutubeProxyHttpClientFactory factory([] { return YoutubeProxyConfig(); });
    FileCacheService service(factory, m_clock, m_dir.path());
    FileCacheManager &cache = service.proxyImageCacheManager();
    const QString shared = m_server.baseUrl().toString() + QStringLiteral("/shared.png");
    const QString missing = m_server.baseUrl().toString() + QStringLiteral("/missing.png");

    QCoro::Task<QString> first = cache.getSingleFile(shared);
    QCoro::Task<QString> second = cache.getSingleFile(shared);
    QCoro::Task<QString> failing = cache.getSingleFile(missing);
    QCoro::Task<QString> alsoFailing = cache.getSingleFile(missing);
    ASSERT_TRUE(m_server.waitForRequests(2));
    EXPECT_EQ(cache.runningFetches(), 2);
    EXPECT_EQ(m_server.releaseHeld(), 2);

    const QString path = awaitTask(std::move(first));
    EXPECT_EQ(awaitTask(std::move(second)), path);
    EXPECT_EQ(velmo::testing::readBytes(path), kPng);
    for (QCoro::Task<QString> *task : {&failing, &alsoFailing}) {
        try {
            awaitTask(std::move(*task));
            ADD_FAILURE() << "no failure";
        } catch (const FileFetchError &error) {
            EXPECT_STREQ(error.what(), "Invalid statusCode: 404");
        }
    }
    EXPECT_EQ(m_server.requestsTo("/shared.png").size(), 1);
    EXPECT_EQ(m_server.requestsTo("/missing.png").size(), 1);
    EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

TEST_F(ProxyImageCacheTest, DestroyingTheCacheWithAFetchInFlightFailsItsCallers)
{
    m_server.on("GET", "/held.png",
                {ServerResponse::held(ServerResponse::text(200, kPng, "image/png"))});
    m_server.on("GET", "/streamed.png", {ServerResponse::stream("image/png")});
    const YoutubeProxyHttpClientFactory factory([] { return YoutubeProxyConfig(); });
    // Before the answer arrives, and in the middle of its body.
    int requests = 0;
    for (const bool midBody : {false, true}) {
        SCOPED_TRACE(midBody ? "in the middle of the body" : "before the answer");
        auto cache = std::make_unique<FileCacheManager>(
            FileCacheConfig{QStringLiteral("images")},
            std::make_unique<ProxyHttpFileService>(factory, m_clock), m_dir.path(), m_clock);
        const QString folder = cache->folder();
        const QString url =
            m_server.baseUrl().toString() +
            (midBody ? QStringLiteral("/streamed.png") : QStringLiteral("/held.png"));
        QCoro::Task<QString> first = cache->getSingleFile(url);
        QCoro::Task<QString> second = cache->getSingleFile(url);
        ASSERT_TRUE(m_server.waitForRequests(++requests));
        ServerStream *stream = nullptr;
        if (midBody) {
            stream = m_server.waitForStream();
            ASSERT_NE(stream, nullptr);
            stream->send("first");
            ASSERT_TRUE(velmo::testing::waitUntil([&] {
                return !QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty();
            }));
        }

        cache.reset();
        // The fetch is let finish: it resumes without its cache.
        if (midBody) {
            stream->send("rest");
            stream->finish();
        } else {
            m_server.releaseHeld();
        }
        for (QCoro::Task<QString> *task : {&first, &second}) {
            try {
                awaitTask(std::move(*task));
                ADD_FAILURE() << "no failure";
            } catch (const OwnerGoneError &error) {
                EXPECT_STREQ(error.what(), "The file cache is gone");
            }
        }
        EXPECT_TRUE(
            QDir(folder).entryList(QDir::Files).isEmpty()); // neither the file nor its partial one
    }
}

TEST(ProxyImageHosts, WhichAddressesGoThroughTheProxy)
{
    const std::pair<const char *, bool> hosts[] = {
        {"https://i.ytimg.com/vi/x/hq.jpg", true},
        {"https://www.youtube.com/watch?v=x", true},
        {"https://youtu.be/x", true},
        {"https://yt3.ggpht.com/a.jpg", true},
        {"https://a.b.googlevideo.com/videoplayback", true},
        {"https://notyoutube.com/x", false},
        {"https://cdn.example/x.jpg", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto &[url, proxied] : hosts)
        EXPECT_EQ(YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(QLatin1String(url)), proxied)
            << url;

    const QString cdn = QStringLiteral("https://CDN.example.com");
    EXPECT_TRUE(shouldProxyAppImage(QStringLiteral("https://i.ytimg.com/a.jpg"), false, cdn));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("https://img.other.com/a.jpg"), false, cdn));
    EXPECT_TRUE(shouldProxyAppImage(QStringLiteral("https://img.other.com/a.jpg"), true, cdn));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("https://cdn.example.com/a.jpg"), true, cdn));
    EXPECT_TRUE(
        shouldProxyAppImage(QStringLiteral("https://cdn.example.com/a.jpg"), true, QString()));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("/covers/a.jpg"), true, QString()));
    EXPECT_FALSE(shouldProxyAppImage(QStringLiteral("ftp://img.other.com/a.jpg"), true, cdn));
}

TEST_F(ProxyImageCacheTest, ImageViewShowsTheCachedImageOrItsErrorLook)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    m_server.on("GET", "/cover.png", {ServerResponse::text(200, png, "image/png")});
    m_server.on("GET", "/missing.png", {ServerResponse::text(404, "no")});
    const YoutubeProxyHttpClientFactory factory([] { return YoutubeProxyConfig(); });
    FileCacheService service(factory, m_clock, m_dir.path());

    CachedNetworkImage view(service.proxyImageCacheManager());
    QSignalSpy loaded(&view, &CachedNetworkImage::imageLoaded);
    view.setUrl(m_server.baseUrl().toString() + QStringLiteral("/cover.png"));
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(view.pixmap().size(), QSize(4, 3));

    QSignalSpy failed(&view, &CachedNetworkImage::imageFailed);
    view.setUrl(m_server.baseUrl().toString() + QStringLiteral("/missing.png"));
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_TRUE(view.hasError());
    EXPECT_FALSE(view.hasImage());
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("Invalid statusCode: 404"));
}
