// The content-source repository's checks, imports, podcast preview, listings, settings and the
// episode audio address against the loopback server: the requests on the wire, the answers'
// readings, the failure texts and the proxied audio lookup with its log lines.

#include "core/config/environment.h"
#include "repository_test_support.h"
#include "shared/repository/content_repository.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::WireRequest;

ContentSource listedSource(qint64 id = 7)
{
    ContentSource source;
    source.id = id;
    source.name = QStringLiteral("Daily English");
    return source;
}

json::Object listedSourceWith(qint64 id, json::Object extra)
{
    json::Object object = listedSource(id).toJson();
    for (const auto &member : extra)
        object[member.key()] = member.value();
    return object;
}

ContentSourceListQuery inLanguage(QString language)
{
    ContentSourceListQuery query;
    query.language = std::move(language);
    return query;
}

class ContentSourceOperationsTest : public testing::RepositoryFixture
{
protected:
    void SetUp() override
    {
        RepositoryFixture::SetUp();
        repository.emplace(*client);
    }

    std::optional<ContentSourceRepository> repository;
};

TEST_F(ContentSourceOperationsTest, EachCallSendsItsRequest)
{
    ContentSourceListQuery everything;
    everything.language = QStringLiteral("en");
    everything.tagId = 3;
    everything.newArrival = false;
    everything.limit = 30;
    everything.offset = 60;
    testing::expectRequests(
        server,
        {
            {"channel check",
             [&] { awaitTask(repository->checkYoutubeChannel(QStringLiteral("UC1/../x?y=1"))); },
             WireRequest{"GET", "/content-source/check-youtube-channel/UC1%2F..%2Fx%3Fy%3D1", ""}},
            {"playlist check",
             [&] { awaitTask(repository->checkYoutubePlaylist(QStringLiteral("PL 1#2"))); },
             WireRequest{"GET", "/content-source/check-youtube-playlist/PL%201%232", ""}},
            {"podcast check",
             [&] { awaitTask(repository->checkPodcastExists(QStringLiteral("https://f/rss"))); },
             WireRequest{
                 "GET", "/content-source/check-podcast?feedUrl=https%3A%2F%2Ff%2Frss&readonly=true",
                 ""}},
            {"youtube channel import",
             [&] {
                 awaitTask(
                     repository->importYoutubeChannel(QStringLiteral("UC1"), QStringLiteral("k1")));
             },
             WireRequest{"POST", "/content-source/user-youtube/import",
                         R"({"youtubeChannelId":"UC1","importDataOssKey":"k1"})"}},
            {"youtube playlist import",
             [&] {
                 awaitTask(repository->importYoutubePlaylist(QStringLiteral("PL1"),
                                                             QStringLiteral("k2")));
             },
             WireRequest{"POST", "/content-source/user-youtube-playlist/import",
                         R"({"youtubePlaylistId":"PL1","importDataOssKey":"k2"})"}},
            {"bilibili import",
             [&] { awaitTask(repository->importBilibiliByLink(QStringLiteral("https://b/v"))); },
             WireRequest{"POST", "/content-source/user-bilibili/import",
                         R"({"link":"https://b/v","refreshExisting":true})"}},
            {"baidu folder into a collection",
             [&] {
                 awaitTask(repository->importBaiduNetdiskFolder(QStringLiteral("/a"),
                                                                QStringLiteral("12")));
             },
             WireRequest{"POST", "/content-source/user-baidu-folder/import",
                         R"({"baiduNetdiskPath":"/a","collectionId":"12"})"}},
            {"baidu folder with an empty collection id",
             [&] {
                 awaitTask(repository->importBaiduNetdiskFolder(QStringLiteral("/"), QString()));
             },
             WireRequest{"POST", "/content-source/user-baidu-folder/import",
                         R"({"baiduNetdiskPath":"/"})"}},
            {"baidu folder without a collection",
             [&] { awaitTask(repository->importBaiduNetdiskFolder(QStringLiteral("/"))); },
             WireRequest{"POST", "/content-source/user-baidu-folder/import",
                         R"({"baiduNetdiskPath":"/"})"}},
            {"subscribe", [&] { awaitTask(repository->subscribeContentSource(7)); },
             WireRequest{"POST", "/content-source/7/subscribe", ""}},
            {"preview page",
             [&] { awaitTask(repository->getPodcastPreview(QStringLiteral("https://f"), 40)); },
             WireRequest{"POST", "/content-source/podcast/preview",
                         R"({"feedUrl":"https://f","limit":20,"offset":40})"}},
            {"listing with the language only",
             [&] { awaitTask(repository->getContentSources(inLanguage(QStringLiteral("ja")))); },
             WireRequest{"GET", "/content-source?language=ja&latestEpisode=true&limit=20&offset=0",
                         ""}},
            {"listing with everything",
             [&] { awaitTask(repository->getContentSourcesWithSubscriptionStatus(everything)); },
             WireRequest{"GET",
                         "/content-source?language=en&tagId=3&latestEpisode=true&newArrival=false&"
                         "limit=30&offset=60",
                         ""}},
            {"information", [&] { awaitTask(repository->getContentInfo(7)); },
             WireRequest{"GET", "/content-source/7", ""}},
            {"transcripts", [&] { awaitTask(repository->getContentTranscripts(7)); },
             WireRequest{"GET", "/content-source/7/transcripts?includeProjected=true", ""}},
            {"default sort", [&] { awaitTask(repository->updateSortPreference(7, std::nullopt)); },
             WireRequest{"PATCH", "/content-source/7/sort-preference", R"({"sort":null})"}},
            {"sort", [&] { awaitTask(repository->updateSortPreference(7, QStringLiteral("asc"))); },
             WireRequest{"PATCH", "/content-source/7/sort-preference", R"({"sort":"asc"})"}},
            {"translation", [&] { awaitTask(repository->updateShowTranslation(7, false)); },
             WireRequest{"PATCH", "/content-source/7/show-translation",
                         R"({"showTranslation":false})"}},
            {"rename", [&] { awaitTask(repository->renameContentSource(7, QStringLiteral("N"))); },
             WireRequest{"PATCH", "/content-source/7", R"({"name":"N"})"}},
            {"unsubscribe", [&] { awaitTask(repository->unsubscribeContentSource(7)); },
             WireRequest{"DELETE", "/content-source/7/subscribe", ""}},
            {"sync", [&] { awaitTask(repository->syncContentSource(7)); },
             WireRequest{"POST", "/content-source/7/sync", ""}},
            {"youtube channel ids",
             [&] { awaitTask(repository->getUserSubscriptionYoutubeChannelIds()); },
             WireRequest{"GET", "/content-source/subscriptions/youtube-channel-ids", ""}},
            {"episode download", [&] { awaitTask(repository->getEpisodeDownloadUrl(70)); },
             WireRequest{"GET", "/content-source/episodes/70/download-url", ""}},
            {"audio download",
             [&] { awaitTask(repository->getAudioDownloadUrl(QStringLiteral("https://a/1.mp3"))); },
             WireRequest{"POST", "/content-source/download-url", R"({"url":"https://a/1.mp3"})"}},
        },
        [](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path.startsWith("/content-source/check-"))
                return ServerResponse::envelope(json::Object{{"exists", false}});
            if (path == "/content-source/podcast/preview")
                return ServerResponse::envelope(json::Object{
                    {"title", "F"}, {"episodes", json::Array{}}, {"total", 0}, {"hasMore", false}});
            if (path == "/content-source")
                return ServerResponse::envelope(json::Array{});
            if (path.endsWith("/transcripts") || path.endsWith("/youtube-channel-ids"))
                return ServerResponse::envelope(json::Array{});
            if (path.endsWith("download-url"))
                return ServerResponse::envelope(json::Object{{"downloadUrl", "https://p/1"}});
            if (path.endsWith("/subscribe") && request.method == "DELETE")
                return ServerResponse::envelope(json::Object{{"contentSourceDeleted", true}});
            return ServerResponse::envelope(listedSource().toJson());
        });
}

TEST_F(ContentSourceOperationsTest, AnswersAreRead)
{
    server.on("GET", "/content-source",
              {ServerResponse::envelope(json::Array{
                  listedSourceWith(1, {{"isSubscribed", true}}),
                  listedSourceWith(2, {}),
                  listedSourceWith(3, {{"isSubscribed", nullptr}}),
                  listedSourceWith(4, {{"isSubscribed", true}}),
              })});
    const ContentSourceListing listing = awaitTask(
        repository->getContentSourcesWithSubscriptionStatus(inLanguage(QStringLiteral("en"))));
    ASSERT_EQ(listing.sources.size(), 4);
    EXPECT_EQ(listing.sources[1], listedSource(2));
    EXPECT_EQ(listing.subscribedIds, (QList<qint64>{1, 4}));

    server.on("GET", "/content-source/7",
              {ServerResponse::envelope(listedSourceWith(7, {{"isSubscribed", true}})),
               ServerResponse::envelope(listedSource().toJson())});
    EXPECT_EQ(awaitTask(repository->getContentInfoWithSubscription(7)),
              (ContentSourceInfo{true, listedSource()}));
    EXPECT_EQ(awaitTask(repository->getContentInfoWithSubscription(7)),
              (ContentSourceInfo{false, listedSource()}));

    server.on("DELETE", "/content-source/7/subscribe",
              {ServerResponse::envelope(json::Object{{"contentSourceDeleted", true}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Object{{"contentSourceDeleted", nullptr}})});
    EXPECT_TRUE(awaitTask(repository->unsubscribeContentSource(7)));
    EXPECT_FALSE(awaitTask(repository->unsubscribeContentSource(7)));
    EXPECT_FALSE(awaitTask(repository->unsubscribeContentSource(7)));

    server.on("GET", "/content-source/subscriptions/youtube-channel-ids",
              {ServerResponse::envelope(json::Array{"UC1", 5, nullptr, "UC2", "UC1"})});
    EXPECT_EQ(awaitTask(repository->getUserSubscriptionYoutubeChannelIds()),
              (QSet<QString>{QStringLiteral("UC1"), QStringLiteral("UC2")}));

    server.on("POST", "/content-source/user-bilibili/import",
              {ServerResponse::envelope(listedSourceWith(7, {{"importRefreshStatus", "failed"}})),
               ServerResponse::envelope(listedSourceWith(7, {{"importRefreshStatus", "deferred"}})),
               ServerResponse::envelope(listedSourceWith(7, {{"importRefreshStatus", "done"}})),
               ServerResponse::envelope(listedSource().toJson())});
    for (const bool refreshFailed : {true, true, false, false})
        EXPECT_EQ(awaitTask(repository->importBilibiliByLink(QStringLiteral("l"))),
                  (BilibiliImportResult{refreshFailed, listedSource()}));

    CheckYoutubeChannelResult existing;
    existing.exists = true;
    existing.source = listedSource();
    existing.needSubscribe = true;
    server.on("GET", "/content-source/check-podcast",
              {ServerResponse::envelope(existing.toJson())});
    EXPECT_EQ(awaitTask(repository->checkPodcastExists(QStringLiteral("https://f"))), existing);
}

TEST_F(ContentSourceOperationsTest, SubscribedIdsKeepNumbersOnly)
{
    const json::Array listed{
        json::Object{{"id", 12.0}, {"isSubscribed", true}},
        json::Object{{"id", 13.9}, {"isSubscribed", true}},
        json::Object{{"id", "14"}, {"isSubscribed", true}},
        json::Object{{"id", 15}, {"isSubscribed", false}},
        json::Object{{"id", 16}},
        json::Object{{"id", 17}, {"isSubscribed", "true"}},
        json::Object{{"isSubscribed", true}},
        json::Object{{"id", 18}, {"isSubscribed", true}},
    };
    EXPECT_EQ(subscribedContentSourceIds(listed), (QList<qint64>{12, 13, 18}));
}

TEST_F(ContentSourceOperationsTest, PodcastPreviewBuildsTheFeed)
{
    server.on(
        "POST", "/content-source/podcast/preview",
        {ServerResponse::envelope(json::Object{
            {"title", "Feed"},
            {"description", "About"},
            {"total", 42},
            {"hasMore", true},
            {"episodes",
             json::Array{
                 json::Object{{"title", "One"},
                              {"guid", "g1"},
                              {"pubDate", "Mon, 05 Jan 2026 09:00:00 GMT"},
                              {"audioUrl", "https://a/1.mp3"},
                              {"duration", "1:02:03"}},
                 json::Object{{"title", "Two"}, {"duration", "95"}},
                 json::Object{
                     {"title", "Three"}, {"audioUrl", "https://a/3.mp3"}, {"duration", "4:xx"}},
             }},
        })});
    const PodcastPreviewPage page =
        awaitTask(repository->getPodcastPreview(QStringLiteral("https://f")));
    EXPECT_EQ(page.total, 42);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.feed.title, QStringLiteral("Feed"));
    EXPECT_EQ(page.feed.description, QStringLiteral("About"));
    const QList<RssFeedItem> expected{
        {QStringLiteral("One"), QStringLiteral("g1"),
         QStringLiteral("Mon, 05 Jan 2026 09:00:00 GMT"),
         RssEnclosure{QStringLiteral("https://a/1.mp3")}, RssItunes{3723}},
        {QStringLiteral("Two"), std::nullopt, std::nullopt, std::nullopt, RssItunes{95}},
        {QStringLiteral("Three"), std::nullopt, std::nullopt,
         RssEnclosure{QStringLiteral("https://a/3.mp3")}, RssItunes{240}},
    };
    EXPECT_EQ(page.feed.items, expected);
}

TEST_F(ContentSourceOperationsTest, DurationTextsCountFromTheRight)
{
    const struct
    {
        const char *text;
        qint64 seconds;
    } cases[] = {
        {"1:02:03", 3723}, {"95", 95}, {"4:xx", 240},  {"2:1:02:03", 3723},
        {"", 0},           {"abc", 0}, {"1::5", 3605}, {"10:00", 600},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(itunesDurationSeconds(QString::fromUtf8(entry.text)), entry.seconds)
            << entry.text;
}

TEST_F(ContentSourceOperationsTest, PodcastPreviewWaitsFortyFiveSeconds)
{
    offline = true;
    server.on("POST", "/content-source/podcast/preview",
              {ServerResponse::held(ServerResponse::envelope(json::Object{}))});
    auto task = repository->getPodcastPreview(QStringLiteral("https://f"));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(testing::waitUntil([&] { return clock.nextTimerDueIn() == 45s; }, 5000));
    clock.advance(44s);
    clock.advance(1s);
    EXPECT_EQ(plainMessage([&] { awaitTask(std::move(task)); }), QStringLiteral("接收超时"));
}

TEST_F(ContentSourceOperationsTest, FailuresThrowTheMessageOrTheFallback)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString fallback;
    } cases[] = {
        {"channel check", [&] { awaitTask(repository->checkYoutubeChannel(QStringLiteral("c"))); },
         QStringLiteral("Failed to check youtube channel")},
        {"playlist check",
         [&] { awaitTask(repository->checkYoutubePlaylist(QStringLiteral("p"))); },
         QStringLiteral("Failed to check youtube playlist")},
        {"podcast check", [&] { awaitTask(repository->checkPodcastExists(QStringLiteral("f"))); },
         QStringLiteral("Failed to check podcast")},
        {"channel import",
         [&] { awaitTask(repository->importYoutubeChannel(QStringLiteral("c"), QString())); },
         QStringLiteral("Failed to import youtube channel")},
        {"playlist import",
         [&] { awaitTask(repository->importYoutubePlaylist(QStringLiteral("p"), QString())); },
         QStringLiteral("Failed to import YouTube playlist")},
        {"bilibili", [&] { awaitTask(repository->importBilibiliByLink(QStringLiteral("l"))); },
         QStringLiteral("Failed to import Bilibili link")},
        {"baidu", [&] { awaitTask(repository->importBaiduNetdiskFolder(QStringLiteral("/"))); },
         QStringLiteral("Failed to import Baidu folder")},
        {"subscribe", [&] { awaitTask(repository->subscribeContentSource(7)); },
         QStringLiteral("Failed to subscribe content source")},
        {"preview", [&] { awaitTask(repository->getPodcastPreview(QStringLiteral("f"))); },
         QStringLiteral("Failed to load podcast")},
        {"listing", [&] { awaitTask(repository->getContentSources({})); },
         QStringLiteral("Failed to get content sources")},
        {"information", [&] { awaitTask(repository->getContentInfo(7)); },
         QStringLiteral("Failed to get content info")},
        {"transcripts", [&] { awaitTask(repository->getContentTranscripts(7)); },
         QStringLiteral("Failed to get episode transcripts")},
        {"rename", [&] { awaitTask(repository->renameContentSource(7, QStringLiteral("n"))); },
         QStringLiteral("Failed to rename content source")},
        {"unsubscribe", [&] { awaitTask(repository->unsubscribeContentSource(7)); },
         QStringLiteral("Failed to unsubscribe content source")},
        {"sync", [&] { awaitTask(repository->syncContentSource(7)); },
         QStringLiteral("Failed to sync content source")},
        {"channel ids", [&] { awaitTask(repository->getUserSubscriptionYoutubeChannelIds()); },
         QStringLiteral("Failed to get user subscription YouTube channel ids")},
        {"episode download", [&] { awaitTask(repository->getEpisodeDownloadUrl(70)); },
         QStringLiteral("Failed to get episode download URL")},
        {"audio download", [&] { awaitTask(repository->getAudioDownloadUrl(QStringLiteral("u"))); },
         QStringLiteral("Failed to get audio download URL")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback([](const RecordedRequest &) { return testing::rejection("gone"); });
        EXPECT_EQ(plainMessage(entry.call), QStringLiteral("gone"));
        server.setFallback([](const RecordedRequest &) {
            return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
        });
        EXPECT_EQ(plainMessage(entry.call), entry.fallback);
    }
}

TEST_F(ContentSourceOperationsTest, SuccessWithoutData)
{
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
    // A success without data is a failure for every answer the caller needs ...
    const std::function<void()> needData[] = {
        [&] { awaitTask(repository->checkYoutubeChannel(QStringLiteral("c"))); },
        [&] { awaitTask(repository->importYoutubeChannel(QStringLiteral("c"), QString())); },
        [&] { awaitTask(repository->importBilibiliByLink(QStringLiteral("l"))); },
        [&] { awaitTask(repository->getPodcastPreview(QStringLiteral("f"))); },
        [&] { awaitTask(repository->getContentSources({})); },
        [&] { awaitTask(repository->getContentInfo(7)); },
        [&] { awaitTask(repository->unsubscribeContentSource(7)); },
        [&] { awaitTask(repository->syncContentSource(7)); },
    };
    for (const auto &call : needData)
        EXPECT_TRUE(plainMessage(call).startsWith(QStringLiteral("未知错误: ")));
    // ... and nothing to read for the others.
    awaitTask(repository->subscribeContentSource(7));
    awaitTask(repository->renameContentSource(7, QStringLiteral("n")));
    awaitTask(repository->updateSortPreference(7, std::nullopt));
    EXPECT_EQ(awaitTask(repository->getEpisodeDownloadUrl(70)), std::nullopt);
    EXPECT_EQ(awaitTask(repository->getAudioDownloadUrl(QStringLiteral("u"))), std::nullopt);
}

TEST_F(ContentSourceOperationsTest, PreviewAnswersWithoutRequiredKeysFail)
{
    const json::Object complete{
        {"title", "F"}, {"episodes", json::Array{}}, {"total", 1}, {"hasMore", false}};
    for (const char *key : {"title", "episodes", "total", "hasMore"}) {
        SCOPED_TRACE(key);
        json::Object answer = complete;
        answer.erase(key);
        server.on("POST", "/content-source/podcast/preview", {ServerResponse::envelope(answer)});
        EXPECT_TRUE(plainMessage([&] {
                        awaitTask(repository->getPodcastPreview(QStringLiteral("f")));
                    }).startsWith(QStringLiteral("未知错误: ")));
    }
}

TEST_F(ContentSourceOperationsTest, SettingsDropFailures)
{
    server.setFallback([](const RecordedRequest &) { return testing::rejection("no"); });
    awaitTask(repository->updateSortPreference(7, QStringLiteral("asc")));
    awaitTask(repository->updateShowTranslation(7, true));
    EXPECT_EQ(server.requests().size(), 2);
}

class EpisodeAudioTest : public ContentSourceOperationsTest
{
protected:
    void SetUp() override
    {
        ContentSourceOperationsTest::SetUp();
        EnvironmentStore::install(Environment::parse(QByteArray("ALI_CDN_URL=https://cdn.test\n")));
    }
    void TearDown() override { EnvironmentStore::clear(); }

    static ContentEpisode episode(std::optional<QString> audioUrl,
                                  std::optional<QString> originalAudioUrl = std::nullopt)
    {
        ContentEpisode episode;
        episode.id = 70;
        episode.audioUrl = std::move(audioUrl);
        episode.originalAudioUrl = std::move(originalAudioUrl);
        return episode;
    }
};

TEST_F(EpisodeAudioTest, AudioAddressIsResolved)
{
    const QString web = QStringLiteral("https://feed.test/1.mp3");
    const struct
    {
        const char *name;
        ContentEpisode episode;
        std::optional<QString> preferred;
        ServerResponse proxyAnswer;
        std::optional<QString> expected;
        int proxyRequests;
    } cases[] = {
        {"proxied", episode(web), std::nullopt,
         ServerResponse::envelope(json::Object{{"downloadUrl", "https://proxy.test/1"}}),
         QStringLiteral("https://proxy.test/1"), 1},
        {"empty proxied address", episode(web), std::nullopt,
         ServerResponse::envelope(json::Object{{"downloadUrl", ""}}), web, 1},
        {"no proxied address", episode(web), std::nullopt,
         ServerResponse::envelope(json::Value(nullptr)), web, 1},
        {"plain http is proxied too", episode(QStringLiteral("http://feed.test/2.mp3")),
         std::nullopt,
         ServerResponse::envelope(json::Object{{"downloadUrl", "https://proxy.test/2"}}),
         QStringLiteral("https://proxy.test/2"), 1},
        {"the scheme test is case-sensitive", episode(QStringLiteral("HTTPS://feed.test/3.mp3")),
         std::nullopt, ServerResponse::envelope(json::Object{}),
         QStringLiteral("https://cdn.test/HTTPS://feed.test/3.mp3"), 0},
        {"server path", episode(QStringLiteral("/content-source/a/1.mp3")), std::nullopt,
         ServerResponse::envelope(json::Object{}),
         QStringLiteral("https://cdn.test/content-source/a/1.mp3"), 0},
        {"original audio", episode(std::nullopt, QStringLiteral("media/2.m4a")), std::nullopt,
         ServerResponse::envelope(json::Object{}), QStringLiteral("https://cdn.test/media/2.m4a"),
         0},
        {"no address", episode(std::nullopt), std::nullopt,
         ServerResponse::envelope(json::Object{}), std::nullopt, 0},
        {"empty preferred path", episode(web), QString(), ServerResponse::envelope(json::Object{}),
         std::nullopt, 0},
        {"preferred path", episode(web), QStringLiteral("opus/1.opus"),
         ServerResponse::envelope(json::Object{}), QStringLiteral("https://cdn.test/opus/1.opus"),
         0},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/content-source/episodes/70/download-url", {entry.proxyAnswer});
        const qsizetype before = server.requests().size();
        EXPECT_EQ(awaitTask(repository->resolveEpisodeAudioUrl(entry.episode, entry.preferred)),
                  entry.expected);
        EXPECT_EQ(server.requests().size() - before, entry.proxyRequests);
    }
}

TEST_F(EpisodeAudioTest, ProxyLookupsAreLogged)
{
    const QString web = QStringLiteral("https://feed.test/1.mp3");
    server.on("GET", "/content-source/episodes/70/download-url",
              {ServerResponse::envelope(json::Value(nullptr)), testing::rejection("proxy down")});
    testing::LogCapture log;
    EXPECT_EQ(awaitTask(repository->resolveEpisodeAudioUrl(episode(web))), web);
    EXPECT_EQ(awaitTask(repository->resolveEpisodeAudioUrl(episode(web))), web);
    EXPECT_EQ(log.linesOf(QStringLiteral("podcast_download_proxy")),
              (QStringList{QStringLiteral("resolve proxied episode audio URL: null"),
                           QStringLiteral("Failed to resolve proxied episode audio URL: "
                                          "Exception: proxy down")}));
}

} // namespace
} // namespace velmo
