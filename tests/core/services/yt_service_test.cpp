// The YouTube Data API client against the loopback server as the application server and the
// Data API: the requests with their raw queries, the reading of pages, channels and playlists,
// the link rules, the duration reader, error answers, the closing of the clients and the API key
// kept out of log lines and error texts.

#include "core/api_client/api_client.h"
#include "core/logging/redaction.h"
#include "core/services/yt_service.h"
#include "shared/repository/config_repository.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace Qt::StringLiterals;
using testing::awaitTask;
using testing::FakeClock;
using testing::LogCapture;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

const QString kKey = QStringLiteral("AIzaSecretKey123");
const QString kChannel = QStringLiteral("UCabcdefghijklmnopqrstuv");

template<typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const MessageException &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no failure>");
}

json::Object video(const char *id, const char *privacy, json::Object extra = {})
{
    json::Object resource{
        {"id", id},
        {"snippet",
         json::Object{{"title", std::string("Title ") + id},
                      {"description", "About"},
                      {"publishedAt", "2024-03-01T10:00:00Z"},
                      {"thumbnails", json::Object{{"default", json::Object{{"url", "d.jpg"}}},
                                                  {"medium", json::Object{{"url", "m.jpg"}}}}}}},
        {"contentDetails", json::Object{{"duration", "PT1M5S"}}},
        {"status", json::Object{{"privacyStatus", privacy}}},
        {"statistics", json::Object{{"viewCount", "1234"}}}};
    for (const auto &member : extra)
        resource[member.key()] = member.value();
    return resource;
}

json::Object playlistItems(QList<const char *> ids, std::optional<const char *> next)
{
    json::Array items;
    for (const char *id : ids)
        items.push_back(json::Object{{"contentDetails", json::Object{{"videoId", id}}}});
    json::Object answer{{"items", std::move(items)}};
    if (next)
        answer["nextPageToken"] = *next;
    return answer;
}

class YtServiceTest : public ::testing::Test
{
protected:
    YtServiceTest()
        : api(apiSettings())
        , config(api)
        , service(config, [this] { return makeClient(); }, serviceSettings())
    {}

    ApiClientSettings apiSettings()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.clock = &clock;
        settings.retryDelays = {};
        return settings;
    }
    YtServiceSettings serviceSettings()
    {
        YtServiceSettings settings;
        settings.dataApiAddress = server.baseUrl();
        return settings;
    }
    std::shared_ptr<WebHttpClient> makeClient()
    {
        WebHttpClientSettings settings;
        settings.clock = &clock;
        clients.append(std::make_shared<WebHttpClient>(settings));
        return clients.last();
    }
    QList<QByteArray> queriesTo(QByteArrayView path) const
    {
        QList<QByteArray> queries;
        for (const auto &request : server.requestsTo(path))
            queries.append(request.query());
        return queries;
    }

    FakeClock clock;
    LoopbackHttpServer server;
    ApiClient api;
    ConfigRepository config;
    QList<std::shared_ptr<WebHttpClient>> clients;
    YtService service;
};

TEST_F(YtServiceTest, SendsEachRequestWithRepeatedPartsTheKeyAndTheIdsInOrder)
{
    server.on("GET", "/youtube/v3/playlistItems",
              {ServerResponse::json(200, playlistItems({"v1", "v2"}, "NEXT"))});
    server.on("GET", "/youtube/v3/videos",
              {ServerResponse::json(200, json::Object{{"items", json::Array{}}})});
    server.on(
        "GET", "/youtube/v3/playlists",
        {ServerResponse::json(
            200, json::Object{{"items", json::Array{json::Object{{"snippet", json::Object{}}}}}})});
    server.on("GET", "/youtube/v3/channels",
              {ServerResponse::json(
                  200, json::Object{
                           {"items", json::Array{json::Object{
                                         {"id", "UCx"},
                                         {"snippet", json::Object{}},
                                         {"statistics", json::Object{}},
                                         {"contentDetails",
                                          json::Object{{"relatedPlaylists",
                                                        json::Object{{"uploads", "UUx"}}}}}}}}})});

    awaitTask(service.getPlaylistVideos(QStringLiteral("PL1"), kKey, std::nullopt));
    awaitTask(service.getPlaylistVideos(QStringLiteral("PL1"), kKey, QStringLiteral("TOKEN")));
    awaitTask(service.getPlaylistInfo(QStringLiteral("PL1"), kKey));
    awaitTask(service.getChannelInfo(kChannel, kKey));
    awaitTask(service.getUploadsPlaylistId(kChannel, kKey));
    awaitTask(service.getChannelIdByHandle(QStringLiteral("@some.name"), kKey));

    const QByteArray key = "key=" + kKey.toUtf8();
    EXPECT_EQ(queriesTo("/youtube/v3/playlistItems"),
              (QList<QByteArray>{
                  "part=snippet&part=contentDetails&maxResults=50&playlistId=PL1&" + key,
                  "part=snippet&part=contentDetails&maxResults=50&pageToken=TOKEN&playlistId=PL1&" +
                      key}));
    EXPECT_EQ(queriesTo("/youtube/v3/videos").value(0),
              "part=snippet&part=contentDetails&part=status&part=statistics&id=v1&id=v2&" + key);
    EXPECT_EQ(queriesTo("/youtube/v3/playlists"),
              (QList<QByteArray>{"part=snippet&part=contentDetails&id=PL1&" + key}));
    EXPECT_EQ(queriesTo("/youtube/v3/channels"),
              (QList<QByteArray>{"part=id&part=snippet&part=statistics&id=" + kChannel.toUtf8() +
                                     "&" + key,
                                 "part=contentDetails&id=" + kChannel.toUtf8() + "&" + key,
                                 "part=id&forHandle=some.name&" + key}));
    EXPECT_EQ(server.requests().first().header("accept"), QByteArray("application/json"));
    // One client per operation, each closed.
    ASSERT_EQ(clients.size(), 6);
    for (const auto &client : clients)
        EXPECT_TRUE(client->isClosed());
}

TEST_F(YtServiceTest, ReadsPublicVideosOfAPageWithTheNextToken)
{
    server.on("GET", "/youtube/v3/playlistItems",
              {ServerResponse::json(200, playlistItems({"a", "b", "c"}, "NEXT"))});
    server.on("GET", "/youtube/v3/videos",
              {ServerResponse::json(
                  200, json::Object{
                           {"items",
                            json::Array{video("a", "public"), video("b", "private"),
                                        video("c", "public",
                                              json::Object{{"contentDetails", json::Object{}},
                                                           {"statistics", json::Object{}}})}}})});

    const YtVideoPage page =
        awaitTask(service.getPlaylistVideos(QStringLiteral("PL1"), kKey, std::nullopt));

    ASSERT_EQ(page.videos.size(), 2);
    const YtVideoInfo &first = page.videos[0];
    EXPECT_EQ(first.id, QStringLiteral("a"));
    EXPECT_EQ(first.title, QStringLiteral("Title a"));
    EXPECT_EQ(first.thumbnailUrl, QStringLiteral("m.jpg"));
    EXPECT_EQ(first.duration, 65.0);
    EXPECT_EQ(first.viewCount, 1234);
    EXPECT_EQ(first.videoUrl, QStringLiteral("https://www.youtube.com/watch?v=a"));
    ASSERT_TRUE(first.publishedAt);
    EXPECT_EQ(first.publishedAt->toIso8601String(), QStringLiteral("2024-03-01T10:00:00.000Z"));
    EXPECT_EQ(page.videos[1].duration, 0.0);
    EXPECT_EQ(page.videos[1].viewCount, std::nullopt);
    EXPECT_EQ(page.nextPageToken, QStringLiteral("NEXT"));
}

TEST_F(YtServiceTest, EmptyPagesFollowTheAnswers)
{
    struct Case
    {
        const char *name;
        json::Object items;
        std::optional<json::Object> videos;
        bool hasToken;
        int videoRequests;
    };
    const QList<Case> cases{
        {"all private keep the token", playlistItems({"a"}, "NEXT"),
         json::Object{{"items", json::Array{video("a", "private")}}}, true, 1},
        {"videos answer without items", playlistItems({"a"}, "NEXT"), json::Object{}, false, 1},
        {"no items key", json::Object{{"nextPageToken", "NEXT"}}, std::nullopt, false, 0},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        LoopbackHttpServer local;
        local.on("GET", "/youtube/v3/playlistItems", {ServerResponse::json(200, entry.items)});
        if (entry.videos)
            local.on("GET", "/youtube/v3/videos", {ServerResponse::json(200, *entry.videos)});
        YtServiceSettings settings;
        settings.dataApiAddress = local.baseUrl();
        YtService yt(config, [this] { return makeClient(); }, settings);

        const YtVideoPage page =
            awaitTask(yt.getPlaylistVideos(QStringLiteral("PL1"), kKey, std::nullopt));
        EXPECT_TRUE(page.videos.isEmpty());
        EXPECT_EQ(page.nextPageToken.has_value(), entry.hasToken);
        EXPECT_EQ(local.requestsTo("/youtube/v3/videos").size(), entry.videoRequests);
    }
}

TEST_F(YtServiceTest, ChannelVideosLookUpTheUploadsPlaylistFirst)
{
    server.on("GET", "/youtube/v3/channels",
              {ServerResponse::json(
                  200, json::Object{
                           {"items", json::Array{json::Object{
                                         {"contentDetails",
                                          json::Object{{"relatedPlaylists",
                                                        json::Object{{"uploads", "UUup"}}}}}}}}})});
    server.on("GET", "/youtube/v3/playlistItems",
              {ServerResponse::json(200, playlistItems({"a"}, std::nullopt))});
    server.on(
        "GET", "/youtube/v3/videos",
        {ServerResponse::json(200, json::Object{{"items", json::Array{video("a", "public")}}})});

    const YtVideoPage page =
        awaitTask(service.getChannelVideos(kChannel, kKey, QStringLiteral("T2")));

    EXPECT_EQ(page.videos.size(), 1);
    EXPECT_FALSE(page.nextPageToken);
    EXPECT_TRUE(
        queriesTo("/youtube/v3/playlistItems").value(0).contains("pageToken=T2&playlistId=UUup"));
}

TEST_F(YtServiceTest, ReadsChannelAndPlaylistDetails)
{
    const json::Object thumbnailsDefaultOnly{{"default", json::Object{{"url", "d.jpg"}}}};
    server.on(
        "GET", "/youtube/v3/channels",
        {ServerResponse::json(
             200,
             json::Object{
                 {"items", json::Array{json::Object{
                               {"id", "UCother"},
                               {"snippet", json::Object{{"title", "Chan"},
                                                        {"publishedAt", "2020-01-02T03:04:05Z"},
                                                        {"thumbnails", thumbnailsDefaultOnly}}},
                               {"statistics", json::Object{{"hiddenSubscriberCount", true}}}}}}}),
         ServerResponse::json(
             200, json::Object{
                      {"items",
                       json::Array{json::Object{
                           {"snippet",
                            json::Object{{"thumbnails",
                                          json::Object{{"high", json::Object{{"url", "h.jpg"}}}}}}},
                           {"statistics", json::Object{{"subscriberCount", "42"}}}}}}})});
    server.on(
        "GET", "/youtube/v3/playlists",
        {ServerResponse::json(
            200, json::Object{
                     {"items", json::Array{json::Object{
                                   {"id", "other"},
                                   {"snippet", json::Object{{"title", "List"},
                                                            {"thumbnails", thumbnailsDefaultOnly}}},
                                   {"contentDetails", json::Object{{"itemCount", 17}}}}}}})});

    const YtChannelInfo hidden = awaitTask(service.getChannelInfo(kChannel, kKey));
    EXPECT_EQ(hidden.id, kChannel);
    EXPECT_EQ(hidden.title, QStringLiteral("Chan"));
    EXPECT_EQ(hidden.thumbnailUrl, std::nullopt);
    EXPECT_EQ(hidden.subscriberCount, std::nullopt);
    EXPECT_TRUE(hidden.publishedAt);
    const YtChannelInfo shown = awaitTask(service.getChannelInfo(kChannel, kKey));
    EXPECT_EQ(shown.thumbnailUrl, QStringLiteral("h.jpg"));
    EXPECT_EQ(shown.subscriberCount, 42);

    const YtPlaylistInfo playlist = awaitTask(service.getPlaylistInfo(QStringLiteral("PL9"), kKey));
    EXPECT_EQ(playlist.id, QStringLiteral("PL9"));
    EXPECT_EQ(playlist.thumbnailUrl, QStringLiteral("d.jpg"));
    EXPECT_EQ(playlist.videoCount, 17);
}

TEST_F(YtServiceTest, MissingResourcesFailWithTheirMessages)
{
    struct Case
    {
        const char *name;
        QByteArray path;
        json::Object answer;
        std::function<QCoro::Task<void>(YtService &)> call;
        QString message;
        QString logLine;
    };
    const json::Object none{{"items", json::Array{}}};
    const json::Object bare{{"items", json::Array{json::Object{{"id", ""}}}}};
    const json::Object noStatistics{
        {"items", json::Array{json::Object{{"snippet", json::Object{}}}}}};
    const json::Object noUploads{
        {"items", json::Array{json::Object{{"contentDetails", json::Object{}}}}}};
    const json::Object badCount{
        {"items",
         json::Array{json::Object{{"snippet", json::Object{}},
                                  {"statistics", json::Object{{"subscriberCount", "1e3"}}}}}}};
    const QList<Case> cases{
        {"channel", "/youtube/v3/channels", none,
         [](YtService &yt) -> QCoro::Task<void> { co_await yt.getChannelInfo(kChannel, kKey); },
         u"Exception: Channel not found for channel ID: "_s + kChannel,
         u"Error getting channel info for channel ID: "_s + kChannel +
             u", error: Exception: Channel not found for channel ID: "_s + kChannel},
        {"snippet", "/youtube/v3/channels", bare,
         [](YtService &yt) -> QCoro::Task<void> { co_await yt.getChannelInfo(kChannel, kKey); },
         u"Exception: Snippet is null"_s, u""_s},
        {"statistics", "/youtube/v3/channels", noStatistics,
         [](YtService &yt) -> QCoro::Task<void> { co_await yt.getChannelInfo(kChannel, kKey); },
         u"Exception: Statistics is null"_s, u""_s},
        {"subscriber count", "/youtube/v3/channels", badCount,
         [](YtService &yt) -> QCoro::Task<void> { co_await yt.getChannelInfo(kChannel, kKey); },
         u"Exception: Invalid number for subscriberCount: 1e3"_s, u""_s},
        {"uploads", "/youtube/v3/channels", noUploads,
         [](YtService &yt) -> QCoro::Task<void> {
             co_await yt.getUploadsPlaylistId(kChannel, kKey);
         },
         u"Exception: Uploads playlist ID is null"_s,
         u"Error getting uploads playlist ID for channel ID: "_s + kChannel +
             u", error: Exception: Uploads playlist ID is null"_s},
        {"no content details", "/youtube/v3/channels", bare,
         [](YtService &yt) -> QCoro::Task<void> {
             co_await yt.getUploadsPlaylistId(kChannel, kKey);
         },
         u"Exception: Content details is null"_s, u""_s},
        {"channel videos", "/youtube/v3/channels", none,
         [](YtService &yt) -> QCoro::Task<void> {
             co_await yt.getChannelVideos(kChannel, kKey, std::nullopt);
         },
         u"Exception: Channel not found for channel ID: "_s + kChannel,
         u"Error getting channel videos for channel ID: "_s + kChannel +
             u", error: Exception: Channel not found for channel ID: "_s + kChannel},
        {"handle", "/youtube/v3/channels", none,
         [](YtService &yt) -> QCoro::Task<void> {
             co_await yt.getChannelIdByHandle(u"@who"_s, kKey);
         },
         u"Exception: Channel not found for handle: who"_s,
         u"Error getting channel ID for handle: @who, error: Exception: Channel not found for "_s
         u"handle: who"_s},
        {"empty handle id", "/youtube/v3/channels", bare,
         [](YtService &yt) -> QCoro::Task<void> {
             co_await yt.getChannelIdByHandle(u"who"_s, kKey);
         },
         u"Exception: Channel ID is empty"_s, u""_s},
        {"playlist", "/youtube/v3/playlists", none,
         [](YtService &yt) -> QCoro::Task<void> { co_await yt.getPlaylistInfo(u"PL1"_s, kKey); },
         u"Exception: Playlist not found: PL1"_s,
         u"Error getting playlist info: PL1, error: Exception: Playlist not found: PL1"_s},
        {"playlist snippet", "/youtube/v3/playlists", bare,
         [](YtService &yt) -> QCoro::Task<void> { co_await yt.getPlaylistInfo(u"PL1"_s, kKey); },
         u"Exception: Playlist snippet is null"_s, u""_s},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        LoopbackHttpServer local;
        local.on("GET", entry.path, {ServerResponse::json(200, entry.answer)});
        YtServiceSettings settings;
        settings.dataApiAddress = local.baseUrl();
        YtService yt(config, [this] { return makeClient(); }, settings);
        LogCapture log;

        EXPECT_EQ(failureText(entry.call(yt)), entry.message);
        if (!entry.logLine.isEmpty()) {
            EXPECT_TRUE(log.linesOf(QStringLiteral("yt_service")).contains(entry.logLine))
                << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(YtServiceTest, AnErrorAnswerCarriesTheServiceMessageAndClosesBothClientsWithoutTheKey)
{
    server.on(
        "GET", "/youtube/v3/channels",
        {ServerResponse::json(
            403, json::Object{
                     {"error",
                      json::Object{
                          {"code", 403},
                          {"message", "The request cannot be completed "
                                      "because you have exceeded your "
                                      "<a href=\"/youtube/v3/getting-started#quota\">quota</a>."},
                          {"errors", json::Array{json::Object{{"reason", "quotaExceeded"}}}}}}})});
    LogCapture log;

    const QString text = failureText(service.getChannelInfo(kChannel, kKey));

    EXPECT_TRUE(text.contains(QStringLiteral("HTTP 403"))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("exceeded your <a href=\"/youtube/v3/getting-started#quota\">quota</a>.")))
        << text.toStdString();
    ASSERT_EQ(clients.size(), 1);
    EXPECT_TRUE(clients[0]->isClosed());
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(kKey));
}

TEST_F(YtServiceTest, TransportFailuresKeepTheirKindButNotTheKey)
{
    YtServiceSettings settings;
    settings.dataApiAddress =
        QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::unusedPort()));
    YtService unreachable(config, [this] { return makeClient(); }, settings);
    server.on("GET", "/youtube/v3/playlistItems",
              {ServerResponse::json(200, playlistItems({"a"}, "N"))});
    server.on("GET", "/youtube/v3/videos", {ServerResponse::dropped()});
    LogCapture log;

    // Refused at connecting, and dropped in the middle of the second request.
    for (YtService *yt : {&unreachable, &service}) {
        try {
            awaitTask(yt->getPlaylistVideos(QStringLiteral("PL1"), kKey, std::nullopt));
            ADD_FAILURE() << "no failure";
        } catch (const WebHttpException &error) {
            EXPECT_FALSE(error.text().contains(kKey)) << error.text().toStdString();
            EXPECT_FALSE(error.error().url.toString().contains(kKey));
            EXPECT_TRUE(error.error().url.toString().contains(QStringLiteral("key=")));
            EXPECT_FALSE(error.error().message.contains(kKey));
            EXPECT_FALSE(error.error().causeText.contains(kKey));
        }
    }

    const QStringList lines = log.linesOf(QStringLiteral("yt_service"));
    EXPECT_GE(lines.size(), 2);
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Error getting playlist videos: PL1, error: ")));
        EXPECT_FALSE(line.contains(kKey)) << line.toStdString();
    }
    for (const auto &client : clients)
        EXPECT_TRUE(client->isClosed());
}

TEST(YoutubeApiKeyRedaction, MasksTheKeyInAddressesAndTexts)
{
    EXPECT_EQ(redactYoutubeApiKey(QStringLiteral("GET https://h/p?part=id&key=K%2B1&x=1"),
                                  QStringLiteral("K+1")),
              QString(u"GET https://h/p?part=id&key="_s + redactedValue() + u"&x=1"_s));
    EXPECT_EQ(redactYoutubeApiKey(QStringLiteral("failed for SECRET"), QStringLiteral("SECRET")),
              QString(u"failed for "_s + redactedValue()));
    EXPECT_EQ(redactYoutubeApiKey(QStringLiteral("no key here"), QString()),
              QStringLiteral("no key here"));
}

TEST_F(YtServiceTest, FetchesTheKeyOrRefusesWithoutAny)
{
    server.on("GET", "/config/youtube-api-key",
              {ServerResponse::envelope(json::Object{{"apiKey", "K1"}}),
               ServerResponse::envelope(json::Object{{"apiKey", ""}}),
               ServerResponse::json(404, json::Object{{"message", "nope"}})});
    LogCapture log;

    EXPECT_EQ(awaitTask(service.fetchApiKey()), QStringLiteral("K1"));
    EXPECT_EQ(failureText(service.fetchApiKey()),
              QStringLiteral("Exception: YouTube API Key not configured"));
    EXPECT_EQ(failureText(service.fetchApiKey()),
              QStringLiteral("Exception: YouTube API Key not configured"));
    EXPECT_EQ(log.linesOf(QStringLiteral("yt_service")),
              (QStringList{QStringLiteral("YouTube API Key not configured"),
                           QStringLiteral("YouTube API Key not configured")}));
    EXPECT_TRUE(server.requestsTo("/youtube/v3/channels").isEmpty());
    EXPECT_TRUE(clients.isEmpty());
}

TEST_F(YtServiceTest, ExtractsChannelIdsAskingOnlyForHandles)
{
    server.on("GET", "/youtube/v3/channels",
              {ServerResponse::json(
                  200, json::Object{{"items", json::Array{json::Object{{"id", "UCfound"}}}}})});
    struct Case
    {
        QString input;
        QString expected;
        QByteArray handle;
    };
    const QList<Case> cases{
        {kChannel, kChannel, {}},
        {u"https://www.youtube.com/channel/UC_x-1/videos"_s, u"UC_x-1"_s, {}},
        {u"https://www.youtube.com/@some.name_1/featured"_s, u"UCfound"_s, "some.name_1"},
        {u"@plain"_s, u"UCfound"_s, "plain"},
        {u"just text"_s, u"just text"_s, {}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.input.toStdString());
        const qsizetype before = server.requestsTo("/youtube/v3/channels").size();
        EXPECT_EQ(awaitTask(service.extractChannelIdFromUrl(entry.input, kKey)), entry.expected);
        const auto requests = server.requestsTo("/youtube/v3/channels");
        if (entry.handle.isEmpty()) {
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.last().query(),
                      "part=id&forHandle=" + entry.handle + "&key=" + kKey.toUtf8());
        }
    }
}

TEST_F(YtServiceTest, ExtractsPlaylistIds)
{
    const QString bare = QStringLiteral("PLabcdefghijklmnopqrstuvwxyz012345");
    ASSERT_EQ(bare.size(), 34);
    const QList<std::pair<QString, QString>> cases{
        {bare, bare},
        {u"https://www.youtube.com/playlist?list=PLone"_s, u"PLone"_s},
        {u"https://www.youtube.com/watch?v=abc&t=1&list=PLtwo&index=2"_s, u"PLtwo"_s},
        {u"https://youtu.be/abc?list=PLthree"_s, u"PLthree"_s},
        {u"https://www.youtube.com/watch?v=abc"_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(service.extractPlaylistIdFromUrl(input), expected) << input.toStdString();
}

TEST(YtServiceDuration, ReadsHoursMinutesAndSecondsOnly)
{
    LogCapture log;
    const QList<std::pair<QString, double>> cases{
        {u"PT1H2M3S"_s, 3723}, {u"PT0S"_s, 0},    {u"P1DT1H"_s, 3600}, {u"PT1.5S"_s, 1.5},
        {u"P1DT2H"_s, 7200},   {u"P1Y2M3W"_s, 0}, {u""_s, 0},          {u"X"_s, 0},
        {u"P1H"_s, 0},         {u"PT"_s, 0},
    };
    for (const auto &[text, seconds] : cases)
        EXPECT_DOUBLE_EQ(YtService::parseDuration(text), seconds) << text.toStdString();
    const QStringList lines = log.linesOf(QStringLiteral("yt_service"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              QStringLiteral("Failed to parse duration: , error: invalid ISO 8601 duration"));
    EXPECT_EQ(lines[2],
              QStringLiteral("Failed to parse duration: P1H, error: invalid ISO 8601 duration"));
}

} // namespace
} // namespace velmo
