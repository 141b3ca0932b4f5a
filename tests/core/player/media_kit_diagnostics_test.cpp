#include "core/player/adapter/media_kit_diagnostics.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(MediaKitDiagnostics, RedactsSecretQueryValuesAndUserInfo)
{
    struct Case
    {
        const char *url;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        // "url" goes only beside "sig"
        {"https://v.example/a.mp4?sig=abc&url=https%3A%2F%2Fx&id=1", "https://v.example/a.mp4?sig=[REDACTED]&url=[REDACTED]&id=1"},
        {"https://v.example/a.mp4?url=https%3A%2F%2Fx&id=1",         "https://v.example/a.mp4?url=https%3A%2F%2Fx&id=1"},
        {"https://v.example/a.mp4?Signature=s&Expires=9",            "https://v.example/a.mp4?Signature=[REDACTED]&Expires=9"},
        {"https://v.example/a.mp4?access_token=t&adtoken=u",         "https://v.example/a.mp4?access_token=[REDACTED]&adtoken=[REDACTED]"},
        // one value per redacted key
        {"https://v.example/a.mp4?sig=1&sig=2&x=3",                  "https://v.example/a.mp4?sig=[REDACTED]&x=3"},
        // signed addresses of object stores and CDNs
        {"https://b.example/k?security-token=t&x-oss-signature=s&OSSAccessKeyId=a",
         "https://b.example/k?security-token=[REDACTED]&x-oss-signature=[REDACTED]&OSSAccessKeyId=a"},
        {"https://c.example/v?upsig=1&auth_key=2&policy=3&X-Amz-Credential=4&pwd=5",
         "https://c.example/v?upsig=[REDACTED]&auth_key=[REDACTED]&policy=[REDACTED]&X-Amz-Credential=[REDACTED]&pwd=5"},
        {"https://c.example/v?client_secret=1&password=2#t=3",       "https://c.example/v?client_secret=[REDACTED]&password=[REDACTED]#t=3"},
        {"https://user:pw@d.example/v.mp4",                          "https://<redacted>@d.example/v.mp4"},
        {"https://d.example/v.mp4?id=1",                             "https://d.example/v.mp4?id=1"},
        {"https://d.example/v.mp4",                                  "https://d.example/v.mp4"},
        {"/home/me/v.mp4",                                           "/home/me/v.mp4"},
        {"not a url ?sig=1",                                         "not a url ?sig=1"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(redactMediaUrlForDiagnostics(QString::fromUtf8(c.url)),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(redactMediaUrlsInText(QStringLiteral(
                  "Failed to open https://a.example/x?token=1. and http://b.example/y?sig=2")),
              QStringLiteral("Failed to open https://a.example/x?token=[REDACTED]. and "
                             "http://b.example/y?sig=[REDACTED]"));
}

// A property source whose values the test sets.
class FakeVideoSource final : public VideoPropertySource
{
public:
    const MpvVideoParams &videoParams() const override { return params; }
    Stream<MpvVideoParams> videoParamsStream() const override { return events.stream(); }
    std::optional<int> width() const override { return std::nullopt; }
    std::optional<int> height() const override { return std::nullopt; }
    QString selectedVideoTrack() const override { return QStringLiteral("1"); }
    QString selectedAudioTrack() const override { return QStringLiteral("2"); }
    QList<MpvTrack> tracks() const override { return trackList; }
    MpvDuration duration() const override { return 12'345'678us; }
    bool playing() const override { return true; }

    MpvVideoParams params;
    StreamController<MpvVideoParams> events;
    QList<MpvTrack> trackList{{QStringLiteral("video"), 1, true, QStringLiteral("h264"), 320, 240},
                              {QStringLiteral("audio"), 2, true, QStringLiteral("aac"), {}, {}}};
};

class VideoMetadataWatchTest : public ::testing::Test
{
protected:
    VideoMetadataWatch makeWatch()
    {
        VideoMetadataWatch::Context context;
        context.videoOutputPaused = [this] { return paused; };
        context.mediaUrl = [] {
            return std::optional<QString>(QStringLiteral("https://v.example/a.mp4?sig=1"));
        };
        context.onReady = [this] { ++readyCalls; };
        return VideoMetadataWatch(clock, reporter, source, context);
    }

    testing::FakeClock clock;
    testing::RecordingCrashReporter reporter;
    FakeVideoSource source;
    bool paused = false;
    int readyCalls = 0;
};

TEST_F(VideoMetadataWatchTest, ReportsOneStallForAVideoWithoutParameters)
{
    testing::LogCapture log;
    VideoMetadataWatch watch = makeWatch();
    watch.start();
    watch.start();
    clock.advance(14'999ms);
    EXPECT_TRUE(reporter.messages.isEmpty());
    clock.advance(1ms);
    clock.advance(60s);
    ASSERT_EQ(reporter.messages.size(), 1);
    const auto &message = reporter.messages.first();
    EXPECT_EQ(message.message, QStringLiteral("Media video metadata stall"));
    EXPECT_EQ(message.level, CrashLevel::warning);
    EXPECT_EQ(message.scope.tags.value(QStringLiteral("media.stall")),
              QStringLiteral("video_metadata_timeout"));
    const json::Object &data = message.scope.contexts.at("media_player_stall").as_object();
    QStringList keys;
    for (const auto &entry : data)
        keys.append(json::toQString(entry.key()));
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("platform,media_url,hardware_acceleration,size,video_track,"
                             "audio_track,available_video_tracks,available_audio_tracks,"
                             "video_params,duration_ms,playing"));
    EXPECT_EQ(json::toQString(data.at("media_url").as_string()),
              QStringLiteral("https://v.example/a.mp4?sig=[REDACTED]"));
    EXPECT_EQ(json::toQString(data.at("size").as_string()), QStringLiteral("nullxnull"));
    EXPECT_EQ(data.at("duration_ms").as_int64(), 12345);
    EXPECT_TRUE(log.contains(QStringLiteral("Video metadata stall after 15s: ")));
    EXPECT_FALSE(watch.isWatching());
}

TEST_F(VideoMetadataWatchTest, ParametersInTimeMakeItReadyWithoutAReport)
{
    testing::LogCapture log;
    VideoMetadataWatch watch = makeWatch();
    watch.start();
    source.events.add(MpvVideoParams{});
    EXPECT_FALSE(watch.isReady());
    json::Object values;
    values["dw"] = 320;
    source.events.add(MpvVideoParams{values});
    EXPECT_TRUE(watch.isReady());
    clock.advance(20s);
    EXPECT_TRUE(reporter.messages.isEmpty());
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(log.linesOf(QStringLiteral("MediaKitAdapter"))
                  .filter(QStringLiteral("Video metadata ready: size=nullxnull, videoTrack=1"))
                  .size(),
              1);
    // Already known parameters make it ready at once.
    watch.reset();
    source.params = MpvVideoParams{values};
    watch.start();
    EXPECT_TRUE(watch.isReady());
    EXPECT_FALSE(watch.isWatching());
}

TEST_F(VideoMetadataWatchTest, AudioOnlyMediaAndAPausedOutputReportNothing)
{
    source.trackList.removeFirst();
    VideoMetadataWatch audioOnly = makeWatch();
    audioOnly.start();
    clock.advance(15s);
    EXPECT_TRUE(audioOnly.isReady());
    EXPECT_FALSE(audioOnly.isWatching());

    source.trackList.prepend({QStringLiteral("video"), 1, true, QStringLiteral("h264"), {}, {}});
    paused = true;
    VideoMetadataWatch pausedOutput = makeWatch();
    pausedOutput.start();
    clock.advance(15s);
    EXPECT_FALSE(pausedOutput.isReady());
    EXPECT_TRUE(reporter.messages.isEmpty());
}

} // namespace
} // namespace velmo
