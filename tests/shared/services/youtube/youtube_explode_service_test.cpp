// The YouTube stream service against the loopback server, which stands in for the player
// interface, the watch page, the verification page and the application's configuration: the
// profile lists, the fallback loop with its budgets on the fake clock, cancellation, the failure
// report, the playback address cache and choice, the metadata and the proxy probe.

#include "core/api_client/api_test_support.h"
#include "core/services/youtube_explode_service.h"
#include "shared/repository/config_repository.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::waitUntil;

struct CapturedEvent
{
    QString name;
    json::Object properties;
};

QCoro::Task<void> recordEvent(QList<CapturedEvent> *events, QString name, json::Object properties)
{
    events->append({std::move(name), std::move(properties)});
    co_return;
}

QCoro::Task<void> refuseEvent(QString, json::Object)
{
    throw std::runtime_error("analytics down");
    co_return;
}

SystemProxy::SettingsReader directSystem()
{
    return [] {
        InternetSettingsRead read;
        read.supported = true;
        read.proxyEnable = 0;
        return read;
    };
}

// The configuration name of the profile a player request presents.
QString requestedClient(const RecordedRequest &request)
{
    const json::Value body = request.jsonBody();
    const std::string name(body.as_object()
                               .at("context")
                               .as_object()
                               .at("client")
                               .as_object()
                               .at("clientName")
                               .as_string());
    for (const YoutubeClientProfile &profile : youtubeClientProfiles()) {
        if (profile.clientName.toStdString() == name)
            return profile.configName;
    }
    return QStringLiteral("unknown");
}

json::Value muxedFormat(int itag, const char *mimeType, int width, int height, const QString &url)
{
    return json::Object{{"itag", itag},         {"url", url.toStdString()},
                        {"mimeType", mimeType}, {"width", width},
                        {"height", height},     {"qualityLabel", std::to_string(height) + "p"}};
}

json::Value explodePlayerAnswer(json::Array formats = {})
{
    return json::Object{{"playabilityStatus", json::Object{{"status", "OK"}}},
                        {"streamingData", json::Object{{"formats", std::move(formats)}}}};
}

QString streamUrl(int itag, std::optional<qint64> expire = std::nullopt)
{
    QString url =
        QStringLiteral("https://r1.googlevideo.com/videoplayback?itag=") + QString::number(itag);
    if (expire)
        url += QStringLiteral("&expire=") + QString::number(*expire);
    return url;
}

json::Value oneStream(const QString &url)
{
    return explodePlayerAnswer(json::Array{
        muxedFormat(18, "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"", 640, 360, url)});
}

QStringList clientNames(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QLatin1String(name));
    return result;
}

YoutubeTryClientsOptions perProfile(std::chrono::milliseconds limit)
{
    YoutubeTryClientsOptions options;
    options.perClientTimeout = limit;
    return options;
}

YoutubeTryClientsOptions cancelledBy(const CancelToken &token)
{
    YoutubeTryClientsOptions options;
    options.cancelToken = token;
    return options;
}

const QStringList kVideoDefaults = clientNames(
    {"androidVr", "ios", "android", "androidMusic", "mweb", "safari", "tv", "mediaConnect"});

youtube_explode_detail::Extraction<QString> playbackChoice()
{
    return [](const YoutubeStreamManifest &manifest, const YoutubeClientProfile &) {
        return YoutubeExplodeService::selectPlaybackStream(manifest, false);
    };
}

class YoutubeExplodeServiceTest : public testing::ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        config = std::make_unique<ConfigRepository>(*client);
        proxies = std::make_unique<YoutubeProxyHttpClientFactory>([this] { return proxyConfig; },
                                                                  directSystem());
        YoutubeExplodeEnvironment environment;
        environment.clock = &clock;
        environment.proxies = proxies.get();
        environment.config = config.get();
        environment.capture = [this](QString name, json::Object properties) {
            return recordEvent(&events, std::move(name), std::move(properties));
        };
        environment.httpSettings.hostMap.insert(QStringLiteral("www.youtube.com"),
                                                server.baseUrl());
        environment.httpSettings.hostMap.insert(QStringLiteral("www.google.com"), server.baseUrl());
        service = std::make_unique<YoutubeExplodeService>(std::move(environment));
        server.on("POST", "/youtubei/v1/player", [this](const RecordedRequest &request) {
            const QString name = requestedClient(request);
            asked.append(name);
            return answers.value(name, ServerResponse::json(200, explodePlayerAnswer()));
        });
        server.on("GET", "/sorry/index", {ServerResponse::html(200, "<html>verify</html>")});
    }

    QCoro::Task<QString>
    playbackLoop(QStringList clients, std::chrono::milliseconds budget,
                 YoutubeTryClientsOptions options = {},
                 youtube_explode_detail::Extraction<QString> extract = playbackChoice())
    {
        return service->tryClients<QString>(
            std::move(clients), QStringLiteral("YouTube muxed 视频流"),
            QStringLiteral("youtube_video_extract_failed"),
            QStringLiteral("无法获取 YouTube muxed 视频流"),
            QStringLiteral("playback_muxed_stream"), budget, std::move(extract),
            QStringLiteral("dQw4w9WgXcQ"), std::move(options));
    }

    // Waits until `count` player requests are held unanswered.
    void waitForHeld(int count)
    {
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == count; }, 5000));
    }

    QString property(int event, const char *key) const
    {
        const json::Object properties = events.value(event).properties;
        const json::Value *value = properties.if_contains(key);
        return value ? QString::fromUtf8(json::toText(*value)) : QStringLiteral("<absent>");
    }

    std::unique_ptr<ConfigRepository> config;
    YoutubeProxyConfig proxyConfig;
    std::unique_ptr<YoutubeProxyHttpClientFactory> proxies;
    QList<CapturedEvent> events;
    QHash<QString, ServerResponse> answers;
    QStringList asked;
    std::unique_ptr<YoutubeExplodeService> service;
};

TEST_F(YoutubeExplodeServiceTest, BuildsTheProfileListsFromTheServersConfiguration)
{
    struct Case
    {
        const char *what;
        std::optional<json::Array> video;
        std::optional<json::Array> audio;
        const char *list;
        QStringList expected;
    };
    const Case cases[] = {
        {"video, no configuration", std::nullopt, std::nullopt, "video", kVideoDefaults},
        {"video, empty configuration", json::Array{}, std::nullopt, "video", kVideoDefaults},
        {"video, configured", json::Array{"tv", "visionos", "android", "nokia"}, std::nullopt,
         "video", clientNames({"android", "tv", "visionos"})},
        {"audio, configured", std::nullopt, json::Array{"tv", "ios"}, "audio",
         clientNames({"tv", "ios"})},
        {"audio, none", std::nullopt, std::nullopt, "audio",
         QStringList{QStringLiteral("visionos")} + kVideoDefaults},
        {"offline, visionos not configured", json::Array{"ios", "tv"}, std::nullopt, "offline",
         clientNames({"visionos", "ios", "tv"})},
        {"offline, visionos configured", json::Array{"tv", "visionos"}, std::nullopt, "offline",
         clientNames({"visionos", "tv"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.on("GET", "/config/yt-clients",
                  {c.video ? ServerResponse::envelope(*c.video) : ServerResponse::empty(404)});
        server.on("GET", "/config/yt-audio-clients",
                  {c.audio ? ServerResponse::envelope(*c.audio) : ServerResponse::empty(404)});
        const QString list = QLatin1String(c.list);
        const QStringList actual = list == QLatin1String("video")
                                       ? awaitTask(service->getVideoPreferredClients())
                                   : list == QLatin1String("audio")
                                       ? awaitTask(service->getAudioPreferredClients())
                                       : awaitTask(service->getOfflineVideoPreferredClients());
        EXPECT_EQ(actual, c.expected);
    }
    EXPECT_EQ(
        YoutubeExplodeService::clientConfigName(*youtubeClientByConfigName(QStringLiteral("mweb"))),
        QStringLiteral("mweb"));
    EXPECT_EQ(YoutubeExplodeService::clientConfigName(YoutubeClientProfile{}),
              QStringLiteral("unknown"));
}

TEST_F(YoutubeExplodeServiceTest, TakesTheServersPolicyOnlyWhenItNamesKnownProfiles)
{
    YoutubeDownloadTrace trace({&clock, nullptr, nullptr}, CancelToken(),
                               QStringLiteral("import_audio"), {}, QStringLiteral("dQw4w9WgXcQ"));
    auto policy = [](json::Array offline) {
        return json::Object{{"schemaVersion", 1},
                            {"audioClients", json::Array{"ios", "android"}},
                            {"offlineVideoClients", std::move(offline)},
                            {"maxDownloadClients", 3},
                            {"blockedStreamTags", json::Array{18}}};
    };
    server.on("GET", "/config/youtube-download-policy",
              {ServerResponse::envelope(policy(json::Array{"tv"})),
               ServerResponse::envelope(policy(json::Array{"web"}))});
    const YoutubeDownloadPolicy remote =
        awaitTask(service->getDownloadPolicy(std::nullopt, &trace));
    EXPECT_EQ(remote.offlineVideoClients, clientNames({"tv"}));
    EXPECT_EQ(trace.baseProperties().at("policy_source"), "remote");

    const YoutubeDownloadPolicy fallback =
        awaitTask(service->getDownloadPolicy(std::nullopt, &trace));
    EXPECT_EQ(fallback.audioClients, QStringList{QStringLiteral("visionos")} + kVideoDefaults);
    EXPECT_EQ(fallback.offlineVideoClients,
              QStringList{QStringLiteral("visionos")} + kVideoDefaults);
    EXPECT_EQ(fallback.maxDownloadClients, 2);
    EXPECT_TRUE(fallback.blockedStreamTags.isEmpty());
    EXPECT_EQ(trace.baseProperties().at("policy_source"), "legacy_fallback");
    EXPECT_FALSE(YoutubeExplodeService::samePolicy(remote, fallback));
    EXPECT_TRUE(YoutubeExplodeService::samePolicy(fallback, fallback));
}

TEST_F(YoutubeExplodeServiceTest, PlaybackWalksTheDefaultProfilesAndPicksTheBest720pStream)
{
    answers.insert(QStringLiteral("ios"),
                   ServerResponse::json(
                       200, explodePlayerAnswer(json::Array{
                                muxedFormat(18, "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"", 640,
                                            360, streamUrl(18)),
                                muxedFormat(22, "video/mp4; codecs=\"avc1.64001F, mp4a.40.2\"",
                                            1280, 720, streamUrl(22)),
                                muxedFormat(43, "video/webm; codecs=\"vp9, opus\"", 1920, 1080,
                                            streamUrl(43))})));
    EXPECT_EQ(awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"))),
              streamUrl(22));
    EXPECT_EQ(asked, clientNames({"androidVr", "ios"}));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(YoutubeExplodeServiceTest, StreamsWithoutAddressCountAsEmpty)
{
    YoutubeStreamInfo stream;
    stream.videoCodec = QStringLiteral("avc1.42001E");
    stream.container = QStringLiteral("mp4");
    YoutubeStreamManifest manifest;
    manifest.streams = {stream, stream};
    EXPECT_EQ(YoutubeExplodeService::selectPlaybackStream(manifest, false), std::nullopt);
    EXPECT_EQ(YoutubeExplodeService::selectPlaybackStream(manifest, true), std::nullopt);
}

TEST_F(YoutubeExplodeServiceTest, EveryProfileFailingRaisesTheLastErrorAndReportsEachOutcome)
{
    // iOS is sent to the verification page, TV has no stream, Android is refused with 429.
    answers.insert(QStringLiteral("ios"),
                   ServerResponse::empty(302).withHeader(
                       "Location", "https://www.google.com/sorry/index?continue=x"));
    answers.insert(QStringLiteral("android"), ServerResponse::text(429, "slow down"));
    try {
        awaitTask(playbackLoop(clientNames({"ios", "tv", "android"}), 12s));
        FAIL() << "no failure";
    } catch (const YoutubeRequestLimitException &rejection) {
        EXPECT_EQ(rejection.statusCode(), 429);
        EXPECT_FALSE(rejection.isVerification());
    }
    EXPECT_EQ(asked, clientNames({"ios", "tv", "android"}));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name, QStringLiteral("youtube_video_extract_failed"));
    EXPECT_EQ(property(0, "client_outcomes"),
              QStringLiteral("\"iOS:yt:RequestLimitExceededException;TV:empty;"
                             "Android:yt:RequestLimitExceededException\""));
    EXPECT_EQ(property(0, "clients_tried"), QStringLiteral("3"));
    EXPECT_EQ(property(0, "empty_count"), QStringLiteral("1"));
    EXPECT_EQ(property(0, "operation"), QStringLiteral("\"playback_muxed_stream\""));
    EXPECT_EQ(property(0, "last_error_type"), QStringLiteral("\"RequestLimitExceededException\""));
    EXPECT_EQ(property(0, "http_status"), QStringLiteral("429"));
    EXPECT_EQ(property(0, "proxy_enabled"), QStringLiteral("false"));
    EXPECT_EQ(property(0, "proxy_source"), QStringLiteral("\"none\""));

    // The verification redirect alone surfaces as the rejection with its flag.
    try {
        awaitTask(service->loadStreamManifest(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("ios"),
                                              std::nullopt, 4s));
        FAIL() << "no failure";
    } catch (const YoutubeRequestLimitException &rejection) {
        EXPECT_TRUE(rejection.isVerification());
    }
}

TEST_F(YoutubeExplodeServiceTest, EachProfileGetsAtMostTheRemainingBudget)
{
    server.on("POST", "/youtubei/v1/player", {ServerResponse::held()});
    auto loop = playbackLoop(kVideoDefaults, 7s, perProfile(4s));
    waitForHeld(1);
    advanceWhenDueIn(4s);
    // 3 s are left of 7 s: the second profile gets 3 s, not 4 s.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 5000));
    advanceWhenDueIn(3s);
    EXPECT_THROW(awaitTask(std::move(loop)), TimeoutError);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(property(0, "client_outcomes"),
              QStringLiteral("\"AndroidVR:timeout;iOS:timeout;budget_exhausted@3/8\""));
    EXPECT_EQ(property(0, "timeout_count"), QStringLiteral("2"));
    EXPECT_EQ(property(0, "last_error_type"), QStringLiteral("\"TimeoutError\""));
}

TEST_F(YoutubeExplodeServiceTest, ABudgetSpentOnEmptyProfilesEndsTheLoopWithTheGeneralError)
{
    // Each profile answers without a stream and takes 4 s of the 8 s budget.
    auto slowAndEmpty = [this](const YoutubeStreamManifest &, const YoutubeClientProfile &) {
        clock.advance(4s);
        return std::optional<QString>();
    };
    auto loop = playbackLoop(kVideoDefaults, 8s, perProfile(5s), slowAndEmpty);
    try {
        awaitTask(std::move(loop));
        FAIL() << "no failure";
    } catch (const YoutubeExplodeException &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("无法获取 YouTube muxed 视频流"));
    }
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(property(0, "client_outcomes"),
              QStringLiteral("\"AndroidVR:empty;iOS:empty;budget_exhausted@3/8\""));
    EXPECT_EQ(property(0, "clients_tried"), QStringLiteral("3"));
    EXPECT_EQ(property(0, "empty_count"), QStringLiteral("2"));
    EXPECT_EQ(property(0, "timeout_count"), QStringLiteral("0"));
}

TEST_F(YoutubeExplodeServiceTest, ABudgetGoneBeforeAnyFailureIsATimeOut)
{
    EXPECT_THROW(awaitTask(playbackLoop(kVideoDefaults, 0s)), TimeoutError);
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(property(0, "client_outcomes"), QStringLiteral("\"budget_exhausted@1/8\""));
}

TEST_F(YoutubeExplodeServiceTest, NoProfileAtAllFailsAtOnceWithTheOperationsMessage)
{
    try {
        awaitTask(playbackLoop({}, 12s));
        FAIL() << "no failure";
    } catch (const YoutubeExplodeException &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("无法获取 YouTube muxed 视频流"));
    }
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(property(0, "clients_tried"), QStringLiteral("0"));
    EXPECT_EQ(property(0, "last_error_type"), QStringLiteral("\"none\""));
}

TEST_F(YoutubeExplodeServiceTest, CancellingRaisesTheTokensErrorAndReportsNothing)
{
    {
        SCOPED_TRACE("before the loop");
        CancelToken token;
        token.cancel();
        EXPECT_THROW(awaitTask(playbackLoop(kVideoDefaults, 12s, cancelledBy(token))),
                     RequestCancelledError);
        EXPECT_TRUE(asked.isEmpty());
    }
    {
        SCOPED_TRACE("during a request");
        server.on("POST", "/youtubei/v1/player", {ServerResponse::held()});
        CancelToken token;
        auto loop = playbackLoop(kVideoDefaults, 12s, cancelledBy(token));
        waitForHeld(1);
        token.cancel();
        EXPECT_THROW(awaitTask(std::move(loop)), RequestCancelledError);
        EXPECT_EQ(server.requests().size(), 1);
        server.releaseHeld();
    }
    {
        SCOPED_TRACE("after the last profile");
        server.on("POST", "/youtubei/v1/player",
                  {ServerResponse::json(200, explodePlayerAnswer())});
        CancelToken token;
        auto cancelling = [token](const YoutubeStreamManifest &, const YoutubeClientProfile &) {
            token.cancel();
            return std::optional<QString>();
        };
        EXPECT_THROW(
            awaitTask(playbackLoop(clientNames({"tv"}), 12s, cancelledBy(token), cancelling)),
            RequestCancelledError);
    }
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(YoutubeExplodeServiceTest, OfflineManifestsFailWithTheDownloadError)
{
    YoutubeDownloadTrace trace({&clock, nullptr, nullptr}, CancelToken(),
                               QStringLiteral("offline_video"), {}, QStringLiteral("dQw4w9WgXcQ"));
    YoutubeTryClientsOptions options;
    options.offlineManifest = true;
    options.trace = &trace;
    options.blockedStreamTags = {18};
    answers.insert(QStringLiteral("tv"), ServerResponse::json(200, oneStream(streamUrl(18))));
    auto loop = service->tryClients<QString>(
        clientNames({"visionos", "tv"}), QStringLiteral("YouTube 离线视频流列表"),
        QStringLiteral("youtube_video_extract_failed"),
        QStringLiteral("无法获取 YouTube 离线视频流列表"), QStringLiteral("offline_manifest"), 90s,
        playbackChoice(), QStringLiteral("dQw4w9WgXcQ"), options);
    try {
        awaitTask(std::move(loop));
        FAIL() << "no failure";
    } catch (const YoutubeOfflineVideoDownloadException &failure) {
        EXPECT_FALSE(failure.retry());
        EXPECT_EQ(
            failure.message(),
            QStringLiteral("无法获取 YouTube 视频流，已尝试可用客户端，请检查网络或稍后重试"));
    }
    // Both manifest stages ran in the trace; the blocked itag left TV empty.
    ASSERT_EQ(trace.stageRecords().size(), 2);
    EXPECT_EQ(trace.stageRecords()[1].as_object().at("outcome"), "empty");
    EXPECT_EQ(trace.stageRecords()[1].as_object().at("client"), "tv");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(property(0, "operation"), QStringLiteral("\"offline_manifest\""));
}

TEST_F(YoutubeExplodeServiceTest, AFailingReportIsLoggedAndTheLoopsErrorStands)
{
    YoutubeExplodeEnvironment environment;
    environment.clock = &clock;
    environment.proxies = proxies.get();
    environment.capture = &refuseEvent;
    environment.httpSettings.hostMap.insert(QStringLiteral("www.youtube.com"), server.baseUrl());
    YoutubeExplodeService refused(std::move(environment));
    EXPECT_THROW(awaitTask(refused.getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"))),
                 YoutubeExplodeException);
    EXPECT_EQ(asked.size(), kVideoDefaults.size());
}

TEST_F(YoutubeExplodeServiceTest, PlaybackAddressesAreCachedUntilTheirExpiry)
{
    const qint64 wallNow = clock.now().toSecsSinceEpoch();
    struct Case
    {
        const char *what;
        QString url;
        bool cached;
    };
    const Case cases[] = {
        {"expires in 30 s", streamUrl(18, wallNow + 30), false},
        {"expires in 10 min", streamUrl(18, wallNow + 600), true},
        {"no expiry", streamUrl(18), true},
    };
    int video = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        answers.insert(QStringLiteral("androidVr"), ServerResponse::json(200, oneStream(c.url)));
        const QString id = QStringLiteral("video%1").arg(++video);
        EXPECT_EQ(awaitTask(service->getBestMuxedVideoStreamUrl(id)), c.url);
        asked.clear();
        EXPECT_EQ(awaitTask(service->getBestMuxedVideoStreamUrl(id)), c.url);
        EXPECT_EQ(asked.size(), c.cached ? 0 : 1);
    }
    // 300 s after they were resolved the cached addresses are gone.
    clock.advance(299s);
    asked.clear();
    awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("video3")));
    EXPECT_TRUE(asked.isEmpty());
    clock.advance(1s);
    awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("video3")));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(service->cachedPlaybackUrlCount(), 1);
}

TEST_F(YoutubeExplodeServiceTest, ANinthKeyEvictsTheOldestAddress)
{
    answers.insert(QStringLiteral("androidVr"),
                   ServerResponse::json(200, oneStream(streamUrl(18))));
    for (int video = 1; video <= 9; ++video)
        awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("video%1").arg(video)));
    EXPECT_EQ(service->cachedPlaybackUrlCount(), 8);
    asked.clear();
    awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("video2")));
    EXPECT_TRUE(asked.isEmpty());
    awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("video1")));
    EXPECT_EQ(asked.size(), 1);
    // The HLS flag is part of the key.
    awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("video3"), true));
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(YoutubeExplodeServiceTest, ConcurrentCallersShareOneResolutionUntilInvalidated)
{
    server.on("POST", "/youtubei/v1/player",
              {ServerResponse::held(ServerResponse::json(200, oneStream(streamUrl(18))))});
    auto first = service->getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"));
    auto second = service->getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"));
    waitForHeld(1);
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(first)), streamUrl(18));
    EXPECT_EQ(awaitTask(std::move(second)), streamUrl(18));
    EXPECT_EQ(server.requestsTo("/youtubei/v1/player").size(), 1);

    service->invalidatePlaybackUrl(QStringLiteral("dQw4w9WgXcQ"), streamUrl(22));
    EXPECT_EQ(service->cachedPlaybackUrlCount(), 1);
    service->invalidatePlaybackUrl(QStringLiteral("dQw4w9WgXcQ"), streamUrl(18));
    EXPECT_EQ(service->cachedPlaybackUrlCount(), 0);
    auto again = service->getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"));
    waitForHeld(1);
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(again)), streamUrl(18));
    EXPECT_EQ(server.requestsTo("/youtubei/v1/player").size(), 2);
}

TEST_F(YoutubeExplodeServiceTest, AFailedResolutionLeavesNothingBehind)
{
    answers.insert(QStringLiteral("androidVr"), ServerResponse::text(500, "broken"));
    auto failing = service->getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"), false, 4s);
    EXPECT_THROW(awaitTask(std::move(failing)), YoutubeExplodeException);
    answers.insert(QStringLiteral("androidVr"),
                   ServerResponse::json(200, oneStream(streamUrl(18))));
    EXPECT_EQ(awaitTask(service->getBestMuxedVideoStreamUrl(QStringLiteral("dQw4w9WgXcQ"))),
              streamUrl(18));
}

TEST_F(YoutubeExplodeServiceTest, ReadsMetadataFromTheWatchPage)
{
    server.on("GET", "/watch",
              {ServerResponse::html(
                   200, "<script>var ytInitialPlayerResponse = {\"videoDetails\": {\"videoId\": "
                        "\"dQw4w9WgXcQ\", \"title\": \"Never {gonna}\", \"author\": \"Rick\", "
                        "\"lengthSeconds\": \"212\"}};</script>"),
               ServerResponse::text(429, "slow")});
    const YoutubeVideoMetadata metadata = awaitTask(
        service->getVideoMetadata(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")));
    EXPECT_EQ(metadata.title, QStringLiteral("Never {gonna}"));
    EXPECT_EQ(metadata.author, QStringLiteral("Rick"));
    EXPECT_EQ(metadata.durationSeconds, 212);
    EXPECT_EQ(server.requestsTo("/watch").value(0).query().contains("v=dQw4w9WgXcQ"), true);
    EXPECT_THROW(awaitTask(service->getVideoMetadata(QStringLiteral("dQw4w9WgXcQ"))),
                 YoutubeRequestLimitException);
}

TEST_F(YoutubeExplodeServiceTest, ProbesTheConfigurationUnderTest)
{
    server.on("GET", "/generate_204", {ServerResponse::empty(204), ServerResponse::empty(404)});
    const YoutubeProxyTestResult answered = awaitTask(service->testConnectivity({}));
    EXPECT_TRUE(answered.success);
    EXPECT_EQ(answered.error, std::nullopt);
    const YoutubeProxyTestResult missing = awaitTask(service->testConnectivity({}));
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.error, QStringLiteral("HTTP 404"));

    // A proxy that accepts and never answers: the probe gives up after 8 s.
    testing::LoopbackHttpServer silent;
    silent.setSilent(true);
    YoutubeProxyConfig unreachable;
    unreachable.enabled = true;
    unreachable.host = QStringLiteral("127.0.0.1");
    unreachable.port = silent.port();
    auto probe = service->testConnectivity(unreachable);
    advanceWhenDueIn(8s);
    const YoutubeProxyTestResult failed = awaitTask(std::move(probe));
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.error && !failed.error->isEmpty());
    EXPECT_EQ(failed.latency, 8s);
}

} // namespace
} // namespace velmo
