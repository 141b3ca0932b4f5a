#include "core/services/youtube_client.h"
#include "core/services/youtube_request_diagnostics.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ServerResponse;

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QLatin1String(name));
    return result;
}

TEST(YoutubeClientProfilesTest, BuildsTheProfileLists)
{
    ASSERT_EQ(youtubeClientProfiles().size(), 9);
    EXPECT_EQ(youtubeClientDisplayName(QStringLiteral("androidVr")), QStringLiteral("AndroidVR"));
    EXPECT_EQ(youtubeClientDisplayName(QStringLiteral("nokia")), QStringLiteral("Unknown"));
    EXPECT_EQ(youtubeClientByConfigName(QStringLiteral("tv"))->clientName,
              QStringLiteral("TVHTML5"));

    const QStringList defaults = names(
        {"androidVr", "ios", "android", "androidMusic", "mweb", "safari", "tv", "mediaConnect"});
    struct Case
    {
        const char *what;
        QStringList actual;
        QStringList expected;
    };
    const Case cases[] = {
        {"video, no configuration", videoPreferredClients(std::nullopt), defaults},
        {"video, empty configuration", videoPreferredClients(QStringList()), defaults},
        {"video, configured", videoPreferredClients(names({"tv", "visionos", "android", "nokia"})),
         names({"android", "tv", "visionos"})},
        {"audio, configured", audioPreferredClients(names({"tv", "ios", "tv"})),
         names({"tv", "ios"})},
        {"audio, none", audioPreferredClients(std::nullopt),
         QStringList{QStringLiteral("visionos")} + defaults},
        {"offline, without visionos", offlineVideoPreferredClients(names({"ios", "tv"})),
         names({"visionos", "ios", "tv"})},
        {"offline, with visionos", offlineVideoPreferredClients(names({"visionos", "ios"})),
         names({"visionos", "ios"})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

class YoutubeClientTest : public ::testing::Test
{
protected:
    YoutubeClientTest()
    {
        WebHttpClientSettings settings;
        settings.clock = &clock;
        http = std::make_unique<YoutubeRejectingHttpClient>(
            std::make_unique<WebHttpClient>(std::move(settings)));
    }
    QUrl endpoint() const
    {
        return server.baseUrl().resolved(QUrl(QStringLiteral("/youtubei/v1/player")));
    }

    LoopbackHttpServer server;
    testing::FakeClock clock;
    std::unique_ptr<YoutubeRejectingHttpClient> http;
};

json::Object playerAnswer()
{
    const json::Value formats = json::parse(R"([
        {"itag": 18, "url": "https://r1.googlevideo.com/videoplayback?itag=18",
         "mimeType": "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"", "bitrate": 500000,
         "width": 640, "height": 360, "qualityLabel": "360p", "contentLength": "1000"},
        {"itag": 22, "signatureCipher": "s=abc&url=https%3A%2F%2Fr1.googlevideo.com"}])");
    const json::Value adaptive = json::parse(R"([
        {"itag": 140, "url": "https://r1.googlevideo.com/videoplayback?itag=140",
         "mimeType": "audio/mp4; codecs=\"mp4a.40.2\"", "bitrate": 130000, "contentLength": "500",
         "audioTrack": {"id": "en.4", "audioIsDefault": true}},
        {"itag": 248, "url": "https://r1.googlevideo.com/videoplayback?itag=248",
         "mimeType": "video/webm; codecs=\"vp9\"", "width": 1920, "height": 1080}])");
    json::Object streaming;
    streaming.insert_or_assign("formats", formats);
    streaming.insert_or_assign("adaptiveFormats", adaptive);
    streaming.insert_or_assign("hlsManifestUrl", "https://manifest.googlevideo.com/hls.m3u8");
    json::Object status;
    status.insert_or_assign("status", "OK");
    json::Object answer;
    answer.insert_or_assign("playabilityStatus", std::move(status));
    answer.insert_or_assign("streamingData", std::move(streaming));
    return answer;
}

TEST_F(YoutubeClientTest, AsksWithOneProfileAndReadsTheStreams)
{
    server.on("POST", "/youtubei/v1/player", [](const RecordedRequest &request) {
        const json::Value body = request.jsonBody();
        const json::Object &client =
            body.as_object().at("context").as_object().at("client").as_object();
        if (client.at("clientName") != "ANDROID_VR")
            return ServerResponse::json(400, json::Object{});
        return ServerResponse::json(200, playerAnswer());
    });
    YoutubeClient client(*http, endpoint());
    const YoutubeStreamManifest manifest = awaitTask(client.getManifest(
        QStringLiteral("dQw4w9WgXcQ"), *youtubeClientByConfigName(QStringLiteral("androidVr"))));
    const RecordedRequest &sent = server.requests().last();
    EXPECT_EQ(sent.header("user-agent"),
              youtubeClientByConfigName(QStringLiteral("androidVr"))->userAgent.toUtf8());
    const json::Value body = sent.jsonBody();
    EXPECT_EQ(body.as_object().at("videoId"), "dQw4w9WgXcQ");

    ASSERT_EQ(manifest.streams.size(), 4); // the ciphered stream is skipped
    const YoutubeStreamInfo muxed = manifest.muxed().value(0);
    EXPECT_EQ(muxed.itag, 18);
    EXPECT_EQ(muxed.container, QStringLiteral("mp4"));
    EXPECT_EQ(muxed.videoCodec, QStringLiteral("avc1.42001E"));
    EXPECT_EQ(muxed.audioCodec, QStringLiteral("mp4a.40.2"));
    EXPECT_EQ(muxed.width, 640);
    EXPECT_EQ(muxed.sizeBytes, 1000);
    const YoutubeStreamInfo audio = manifest.audioOnly().value(0);
    EXPECT_EQ(audio.audioTrack, (YoutubeAudioTrack{QStringLiteral("en.4"), true}));
    EXPECT_EQ(manifest.videoOnly().value(0).container, QStringLiteral("webm"));
    EXPECT_EQ(manifest.hlsMuxed().size(), 1);
}

TEST_F(YoutubeClientTest, FailuresKeepTheirStatusAndKind)
{
    server.on("POST", "/youtubei/v1/player",
              {ServerResponse::text(403, "no"), ServerResponse::text(429, "slow")});
    YoutubeClient client(*http, endpoint());
    const YoutubeClientProfile &ios = *youtubeClientByConfigName(QStringLiteral("ios"));
    try {
        awaitTask(client.getManifest(QStringLiteral("dQw4w9WgXcQ"), ios));
        FAIL() << "no failure";
    } catch (const FatalFailureException &failure) {
        EXPECT_EQ(failure.statusCode(), 403);
        EXPECT_TRUE(failure.message().contains(QStringLiteral("\nResponse: (403)")));
        EXPECT_TRUE(
            failure.message().contains(QStringLiteral("\nRequest: POST ") + endpoint().toString()));
    }
    EXPECT_THROW(awaitTask(client.getManifest(QStringLiteral("dQw4w9WgXcQ"), ios)),
                 YoutubeClientClosedException);
    ASSERT_TRUE(http->rejection());
    EXPECT_EQ(http->rejection()->statusCode(), 429);

    const json::Value unplayable =
        json::parse(R"({"playabilityStatus": {"status": "LOGIN_REQUIRED", "reason": "bot"}})");
    EXPECT_THROW(parseYoutubePlayerResponse(unplayable, QStringLiteral("x")),
                 VideoUnplayableException);
    const json::Value missing =
        json::parse(R"({"playabilityStatus": {"status": "ERROR", "reason": "gone"}})");
    EXPECT_THROW(parseYoutubePlayerResponse(missing, QStringLiteral("x")),
                 VideoUnavailableException);
}

} // namespace
} // namespace velmo
