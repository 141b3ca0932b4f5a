// The content-source repository against the loopback server: every request as it goes over the
// wire, the readings of null data and failures, the podcast subscription's failure codes and its
// 45 s wait in virtual time, and the Douyin collection import with recording services in place of
// the device's extraction and object storage.

#include "repository_test_support.h"
#include "shared/exception/import_apple_podcast_exception.h"
#include "shared/repository/content_repository.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::WireRequest;

ContentSource sampleSource()
{
    ContentSource source;
    source.id = 7;
    source.name = QStringLiteral("Daily English");
    return source;
}

ContentEpisode sampleEpisode()
{
    ContentEpisode episode;
    episode.id = 70;
    episode.title = QStringLiteral("Episode 1");
    return episode;
}

class ContentRepositoryTest : public testing::RepositoryFixture
{
protected:
    ContentSourceRepository repository(ContentSourceDeviceImport deviceImport = {}) const
    {
        return ContentSourceRepository(*client, std::move(deviceImport));
    }
};

TEST_F(ContentRepositoryTest, EachCallSendsItsRequest)
{
    ContentEpisodeQuery everything;
    everything.offset = 40;
    everything.sort = QStringLiteral("desc");
    everything.keyword = QStringLiteral("a b");
    everything.guid = QStringLiteral("g1");
    everything.maxDurationSeconds = 600;
    everything.requireOssMedia = true;
    everything.untranscribedOnly = true;
    ContentEpisodeQuery falseFlags;
    falseFlags.requireOssMedia = false;
    testing::expectRequests(
        server,
        {
            {"subscriptions", [&] { awaitTask(repository().getUserSubscriptions(200)); },
             WireRequest{"GET", "/content-source/subscriptions/list?limit=100&offset=200", ""}},
            {"episodes with the page size only",
             [&] { awaitTask(repository().getContentEpisodes(7, 20)); },
             WireRequest{"GET", "/content-source/7/episodes?limit=20&offset=0", ""}},
            {"episodes with false flags",
             [&] { awaitTask(repository().getContentEpisodes(7, 20, falseFlags)); },
             WireRequest{"GET", "/content-source/7/episodes?limit=20&offset=0", ""}},
            {"episodes with every option",
             [&] { awaitTask(repository().getContentEpisodes(7, 20, everything)); },
             WireRequest{
                 "GET",
                 "/content-source/7/episodes?limit=20&offset=40&sort=desc&keyword=a%20b&"
                 "guid=g1&requireOssMedia=true&maxDurationSeconds=600&untranscribedOnly=true",
                 ""}},
            {"episode", [&] { awaitTask(repository().getEpisode(QStringLiteral("70/x?y=1"))); },
             WireRequest{"GET", "/content-source/episodes/70%2Fx%3Fy%3D1", ""}},
            {"statuses", [&] { awaitTask(repository().checkEpisodeStatuses({1, 2})); },
             WireRequest{"POST", "/content-source/episodes/status-check",
                         R"({"episodeIds":[1,2]})"}},
            {"translate", [&] { awaitTask(repository().translateEpisodes(7, {3})); },
             WireRequest{"POST", "/content-source/7/episodes/translate", R"({"episodeIds":[3]})"}},
            {"transcripts", [&] { awaitTask(repository().fetchContentTranscripts(7)); },
             WireRequest{"GET", "/content-source/7/transcripts?includeProjected=true", ""}},
            {"rss",
             [&] {
                 awaitTask(repository().importRss(QStringLiteral("https://f/rss"),
                                                  QStringLiteral("k/1.json")));
             },
             WireRequest{"POST", "/content-source/user-rss/import",
                         R"({"rssUrl":"https://f/rss","importDataOssKey":"k/1.json"})"}},
            {"podcast",
             [&] {
                 awaitTask(repository().subscribePodcastByFeedUrl(QStringLiteral("https://f")));
             },
             WireRequest{"POST", "/content-source/podcast/subscribe",
                         R"({"feedUrl":"https://f"})"}},
        },
        [](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path.endsWith("/episodes/translate"))
                return ServerResponse::envelope(json::Object{{"targetLanguage", "zh"}});
            if (path.endsWith("/status-check") || path.endsWith("/list") ||
                path.endsWith("/episodes") || path.endsWith("/transcripts"))
                return ServerResponse::envelope(json::Array{});
            if (path.startsWith("/content-source/episodes/"))
                return ServerResponse::envelope(sampleEpisode().toJson());
            return ServerResponse::envelope(sampleSource().toJson());
        });
}

TEST_F(ContentRepositoryTest, AnswersAreRead)
{
    server.on("GET", "/content-source/subscriptions/list",
              {ServerResponse::envelope(json::Array{sampleSource().toJson()})});
    server.on("GET", "/content-source/7/episodes",
              {ServerResponse::envelope(json::Array{sampleEpisode().toJson()})});
    server.on("POST", "/content-source/episodes/status-check",
              {ServerResponse::envelope(json::Array{json::Object{{"id", 1}, {"status", "done"}},
                                                    json::Object{{"id", 2}, {"status", "none"}}})});
    server.on("POST", "/content-source/7/episodes/translate",
              {ServerResponse::envelope(json::Object{{"targetLanguage", "ja"}})});
    EXPECT_EQ(awaitTask(repository().getUserSubscriptions(0)),
              QList<ContentSource>{sampleSource()});
    EXPECT_EQ(awaitTask(repository().getContentEpisodes(7, 20)),
              QList<ContentEpisode>{sampleEpisode()});
    EXPECT_EQ(awaitTask(repository().checkEpisodeStatuses({1, 2})),
              (QList<EpisodeStatusPair>{{1, QStringLiteral("done")}, {2, QStringLiteral("none")}}));
    EXPECT_EQ(awaitTask(repository().translateEpisodes(7, {1})), QStringLiteral("ja"));
}

TEST_F(ContentRepositoryTest, NullDataGivesEmptyListsAndNothing)
{
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
    EXPECT_TRUE(awaitTask(repository().getUserSubscriptions(0)).isEmpty());
    EXPECT_TRUE(awaitTask(repository().getContentEpisodes(7, 20)).isEmpty());
    EXPECT_TRUE(awaitTask(repository().checkEpisodeStatuses({1})).isEmpty());
    EXPECT_EQ(awaitTask(repository().getEpisode(QStringLiteral("70"))), std::nullopt);
    EXPECT_EQ(awaitTask(repository().importRss(QStringLiteral("u"), QStringLiteral("k"))),
              std::nullopt);
}

TEST_F(ContentRepositoryTest, FailuresThrowTheirMessageExceptForTheEpisode)
{
    server.setFallback([](const RecordedRequest &) { return testing::rejection("source gone"); });
    const QString gone = QStringLiteral("source gone");
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().getUserSubscriptions(0)); }), gone);
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().getContentEpisodes(7, 20)); }), gone);
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().checkEpisodeStatuses({1})); }), gone);
    EXPECT_EQ(plainMessage([&] { awaitTask(repository().translateEpisodes(7, {1})); }), gone);
    EXPECT_EQ(plainMessage([&] {
                  awaitTask(repository().importRss(QStringLiteral("u"), QStringLiteral("k")));
              }),
              gone);
    EXPECT_EQ(awaitTask(repository().getEpisode(QStringLiteral("70"))), std::nullopt);
    EXPECT_EQ(awaitTask(repository().fetchContentTranscripts(7)),
              ApiResult<QList<Transcript>>::failure(
                  testing::apiFailure(gone, ApiFailureReason::serverRejected)));
}

TEST_F(ContentRepositoryTest, AStatusWhoseIdIsNoIntegerFailsTheCheck)
{
    server.on(
        "POST", "/content-source/episodes/status-check",
        {ServerResponse::envelope(json::Array{json::Object{{"id", "1"}, {"status", "done"}}})});
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(repository().checkEpisodeStatuses({1}));
                }).startsWith(QStringLiteral("未知错误: ")));
}

TEST_F(ContentRepositoryTest, PodcastSubscriptionFailuresCarryTheirCodes)
{
    // No retries, so the error statuses answer at once.
    offline = true;
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString code;
        std::optional<QString> serverCode;
    } cases[] = {
        {"invalid feed",
         ServerResponse::json(400,
                              json::Object{{"message", "bad"}, {"code", "PODCAST_INVALID_RSS"}}),
         QStringLiteral("RSS_FEED_NOT_FOUND"), QStringLiteral("PODCAST_INVALID_RSS")},
        {"invalid feed as a server error",
         ServerResponse::json(500,
                              json::Object{{"message", "bad"}, {"code", "PODCAST_INVALID_RSS"}}),
         QStringLiteral("HTTP_ERROR"), std::nullopt},
        {"invalid address",
         ServerResponse::json(200,
                              json::Object{{"success", false}, {"code", "PODCAST_INVALID_URL"}}),
         QStringLiteral("INVALID_URL"), QStringLiteral("PODCAST_INVALID_URL")},
        {"another code",
         ServerResponse::json(200, json::Object{{"success", false}, {"code", "QUOTA"}}),
         QStringLiteral("IMPORT_FAILED"), QStringLiteral("QUOTA")},
        {"rejected without a code", testing::rejection(), QStringLiteral("IMPORT_FAILED"),
         std::nullopt},
        {"error status without a code", ServerResponse::json(404, json::Object{{"message", "x"}}),
         QStringLiteral("HTTP_ERROR"), std::nullopt},
        {"signed out", ServerResponse::json(401, json::Object{{"code", "PODCAST_INVALID_URL"}}),
         QStringLiteral("HTTP_ERROR"), std::nullopt},
        {"unreadable source", ServerResponse::envelope(json::Object{{"id", "seven"}}),
         QStringLiteral("UNKNOWN_ERROR"), std::nullopt},
        {"no data", ServerResponse::envelope(json::Value(nullptr)),
         QStringLiteral("SERVER_EMPTY_RESULT"), std::nullopt},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/content-source/podcast/subscribe", {entry.answer});
        try {
            awaitTask(repository().subscribePodcastByFeedUrl(QStringLiteral("https://f")));
            ADD_FAILURE() << "no exception";
        } catch (const ImportApplePodcastException &error) {
            EXPECT_EQ(error.code(), entry.code);
            EXPECT_EQ(error.serverCode(), entry.serverCode);
            EXPECT_EQ(error.toString(),
                      QStringLiteral("ImportApplePodcastException: ") + entry.code);
        }
    }

    const std::unique_ptr<ApiClient> unreachable = unreachableClient();
    try {
        awaitTask(ContentSourceRepository(*unreachable)
                      .subscribePodcastByFeedUrl(QStringLiteral("https://f")));
        ADD_FAILURE() << "no exception";
    } catch (const ImportApplePodcastException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("NETWORK_ERROR"));
    }
}

TEST_F(ContentRepositoryTest, PodcastSubscriptionWaitsFortyFiveSeconds)
{
    offline = true;
    server.on("POST", "/content-source/podcast/subscribe",
              {ServerResponse::held(ServerResponse::envelope(sampleSource().toJson()))});
    auto task = repository().subscribePodcastByFeedUrl(QStringLiteral("https://f"));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 45s; }, 5000));
    clock.advance(44s);
    clock.advance(1s);
    try {
        awaitTask(std::move(task));
        ADD_FAILURE() << "no exception";
    } catch (const ImportApplePodcastException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("NETWORK_ERROR"));
    }
}

// Gathers a fixed collection, or fails, and records the signatures its signer gave.
class RecordingMixSource final : public DouyinMixImportSource
{
public:
    QCoro::Task<json::Object> fetchMixImportData(QString link, DouyinMixSigner signer) override
    {
        links.append(link);
        if (fails)
            throw std::runtime_error("collection page blocked");
        if (signPage)
            signatures.append(co_await signer(*signPage));
        co_return json::Object{{"info", json::Object{{"id", "7301"}, {"title", "Mix"}}},
                               {"episodes", json::Array{json::Object{{"awemeId", "1"}}}}};
    }

    bool fails = false;
    std::optional<DouyinMixSignRequest> signPage;
    QStringList links;
    QList<DouyinSignedDetail> signatures;
};

// Records each upload with the file's content at that moment, or fails.
class RecordingUploader final : public ObjectStorageUploader
{
public:
    QCoro::Task<QString> uploadFile(QString relativeKey, QString filePath) override
    {
        keys.append(relativeKey);
        paths.append(filePath);
        QFile file(filePath);
        contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        if (fails)
            throw std::runtime_error("storage refused");
        co_return QStringLiteral("users/u1/") + relativeKey;
    }

    bool fails = false;
    QStringList keys;
    QStringList paths;
    QList<QByteArray> contents;
};

class DouyinImportTest : public ContentRepositoryTest
{
protected:
    void SetUp() override
    {
        // The import file's name comes from the fake clock, so tests running side by side
        // would share it in the system's temporary folder: each test gets its own.
        ASSERT_TRUE(tempDir.isValid());
        qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
        ContentRepositoryTest::SetUp();
        server.on("POST", "/content-source/user-douyin/import",
                  {ServerResponse::envelope(sampleSource().toJson())});
        deviceImport.douyinMixSource = mixSource;
        deviceImport.uploader = uploader;
    }

    QString stamp() const { return QString::number(clock.now().toMSecsSinceEpoch()); }
    QString importFile() const
    {
        return QDir(QDir::tempPath())
            .filePath(QStringLiteral("douyin_mix_import_") + stamp() + QStringLiteral(".json"));
    }
    QByteArray importBody() const
    {
        const QList<RecordedRequest> sent = server.requestsTo("/content-source/user-douyin/import");
        return sent.isEmpty() ? QByteArray() : sent.last().body;
    }

    QTemporaryDir tempDir;
    std::shared_ptr<RecordingMixSource> mixSource = std::make_shared<RecordingMixSource>();
    std::shared_ptr<RecordingUploader> uploader = std::make_shared<RecordingUploader>();
    ContentSourceDeviceImport deviceImport;
    const QString link = QStringLiteral("https://www.douyin.com/collection/7301");
};

TEST_F(DouyinImportTest, TheCollectionIsUploadedAndNamedInTheImport)
{
    testing::LogCapture log;
    EXPECT_EQ(awaitTask(repository(deviceImport).importDouyinByLink(link)), sampleSource());

    EXPECT_EQ(mixSource->links, QStringList{link});
    const QString key =
        QStringLiteral("imports/douyin-mix/7301/") + stamp() + QStringLiteral(".json");
    EXPECT_EQ(uploader->keys, QStringList{key});
    EXPECT_EQ(uploader->paths, QStringList{importFile()});
    EXPECT_EQ(
        uploader->contents,
        QList<QByteArray>{R"({"info":{"id":"7301","title":"Mix"},"episodes":[{"awemeId":"1"}]})"});
    EXPECT_FALSE(QFile::exists(importFile()));
    EXPECT_EQ(log.linesOf(QStringLiteral("DouyinImport")),
              QStringList{QStringLiteral("抖音合集数据已上传 OSS: users/u1/") + key});
    EXPECT_EQ(importBody(), QByteArray(R"({"link":"https://www.douyin.com/collection/7301",)"
                                       R"("importDataOssKey":"users/u1/imports/douyin-mix/7301/)") +
                                stamp().toUtf8() + QByteArray(R"(.json"})"));
}

TEST_F(DouyinImportTest, AFailedGatheringOrUploadFallsBackToTheServer)
{
    const auto unavailable = ContentSourceDeviceImport{};
    const struct
    {
        const char *name;
        bool fetchFails;
        bool uploadFails;
        bool deviceServices;
        QString error;
    } cases[] = {
        {"gathering fails", true, false, true, QStringLiteral("collection page blocked")},
        {"upload fails", false, true, true, QStringLiteral("storage refused")},
        {"no device services", false, false, false,
         QStringLiteral("Douyin collection import is not available on this device")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        mixSource->fails = entry.fetchFails;
        uploader->fails = entry.uploadFails;
        uploader->paths.clear();
        testing::LogCapture log;
        EXPECT_EQ(awaitTask(repository(entry.deviceServices ? deviceImport : unavailable)
                                .importDouyinByLink(link)),
                  sampleSource());
        EXPECT_EQ(
            log.linesOf(QStringLiteral("DouyinImport")),
            QStringList{QStringLiteral("设备端抓取/上传抖音合集失败,回退服务端: ") + entry.error});
        EXPECT_EQ(importBody(), QByteArray(R"({"link":"https://www.douyin.com/collection/7301"})"));
        EXPECT_FALSE(QFile::exists(importFile()));
        for (const QString &path : uploader->paths)
            EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(DouyinImportTest, AFailedImportThrowsItsMessageOrTheFallback)
{
    server.on("POST", "/content-source/user-douyin/import",
              {testing::rejection("mix private"),
               ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}}),
               ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_EQ(plainMessage([&] { awaitTask(repository(deviceImport).importDouyinByLink(link)); }),
              QStringLiteral("mix private"));
    EXPECT_EQ(plainMessage([&] { awaitTask(repository(deviceImport).importDouyinByLink(link)); }),
              QStringLiteral("Failed to import Douyin collection"));
    EXPECT_EQ(awaitTask(repository(deviceImport).importDouyinByLink(link)), std::nullopt);
}

TEST_F(DouyinImportTest, TheGatheringSignsPagesThroughTheServer)
{
    mixSource->signPage = DouyinMixSignRequest{QStringLiteral("7301"), 0, 20,
                                               QStringLiteral("Mozilla/5.0"), QString()};
    server.on("POST", "/transcript/link/import/douyin-sign",
              {ServerResponse::envelope(json::Object{{"signedUrl", "https://sign/1"}})});
    awaitTask(repository(deviceImport).importDouyinByLink(link));
    const QList<RecordedRequest> signs = server.requestsTo("/transcript/link/import/douyin-sign");
    ASSERT_EQ(signs.size(), 1);
    EXPECT_EQ(signs[0].body,
              QByteArray(R"({"mixId":"7301","cursor":0,"count":20,"userAgent":"Mozilla/5.0"})"));
    const DouyinSignedDetail expected{QStringLiteral("https://sign/1"), QStringLiteral("none"),
                                      QStringLiteral("Mozilla/5.0"), std::nullopt, std::nullopt};
    EXPECT_EQ(mixSource->signatures, QList<DouyinSignedDetail>{expected});
}

TEST_F(ContentRepositoryTest, SigningReadsTheSignatureWithItsDefaults)
{
    server.on("POST", "/transcript/link/import/douyin-sign",
              {ServerResponse::envelope(json::Object{{"signedUrl", "https://sign/2"},
                                                     {"signer", "a_bogus"},
                                                     {"userAgent", "UA2"},
                                                     {"msToken", "t2"},
                                                     {"referer", "https://www.douyin.com/"}})});
    const DouyinSignedDetail detail = awaitTask(repository().signDouyinMixList(
        {QStringLiteral("9"), 20, 20, QStringLiteral("UA1"), QStringLiteral("t1")}));
    EXPECT_EQ(detail,
              (DouyinSignedDetail{QStringLiteral("https://sign/2"), QStringLiteral("a_bogus"),
                                  QStringLiteral("UA2"), QStringLiteral("t2"),
                                  QStringLiteral("https://www.douyin.com/")}));
    EXPECT_EQ(
        server.requests().last().body,
        QByteArray(R"({"mixId":"9","cursor":20,"count":20,"userAgent":"UA1","msToken":"t1"})"));
}

TEST_F(ContentRepositoryTest, SigningFailuresThrow)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString message;
    } cases[] = {
        {"empty signed address", ServerResponse::envelope(json::Object{{"signedUrl", ""}}),
         QStringLiteral("抖音签名失败")},
        {"rejected", testing::rejection("sign quota"), QStringLiteral("sign quota")},
        {"rejected without a message",
         ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}}),
         QStringLiteral("抖音签名失败")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/transcript/link/import/douyin-sign", {entry.answer});
        EXPECT_EQ(plainMessage([&] {
                      awaitTask(repository().signDouyinMixList(
                          {QStringLiteral("9"), 0, 20, QStringLiteral("UA"), std::nullopt}));
                  }),
                  entry.message);
    }
}

} // namespace
} // namespace velmo
