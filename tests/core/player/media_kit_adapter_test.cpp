#include "core/player/adapter/media_kit_adapter.h"
#include "core/player/media_test_support.h"
#include "shared/models/config/media_type.h"
#include "shared/services/youtube_media_proxy_service.h"
#include "shared/services/youtube_proxy_http_client_factory.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/recording_crash_reporter.h"
#include "support/wait_until.h"

#include <mpv/client.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::waitUntil;

TEST(MediaKitAdapterStatic, NormalizesOnlyWindowsPathsBeyondAscii)
{
    struct Case
    {
        const char *source;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {"C:\\Media\\Übung 1.mp4",            "file:///C:/Media/%C3%9Cbung%201.mp4"},
        {"d:/clips/音声.mp3",                 "file:///d:/clips/%E9%9F%B3%E5%A3%B0.mp3"},
        {"\\\\server\\share\\ü.mp4",          "file://server/share/%C3%BC.mp4"},
        {"C:\\Media\\plain.mp4",              "C:\\Media\\plain.mp4"},
        {"\\\\server\\share\\plain.mp4",      "\\\\server\\share\\plain.mp4"},
        {"https://example.com/ü.mp4",         "https://example.com/ü.mp4"},
        {"/home/me/ü.mp4",                    "/home/me/ü.mp4"},
        {"",                                  ""},
        {"   ",                               "   "},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(MediaKitAdapter::normalizeMediaUrl(QString::fromUtf8(c.source)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(MediaKitAdapterStatic, ScalesTheVolumeAndAllowsOnlyPlainSources)
{
    EXPECT_EQ(MediaKitAdapter::mpvVolumeForNormalized(1.0), 120.0);
    EXPECT_EQ(MediaKitAdapter::mpvVolumeForNormalized(2.0), 120.0);
    EXPECT_EQ(MediaKitAdapter::mpvVolumeForNormalized(-1.0), 0.0);
    EXPECT_EQ(MediaKitAdapter::mpvVolumeForNormalized(0.5), 60.0);
    for (const char *allowed : {"http://a/b.mp4", "HTTPS://a/b.mp4", "file:///tmp/a.mp4",
                                "/tmp/a.mp4", "C:\\a.mp4", "relative/a.mp4", "", "  "}) {
        EXPECT_TRUE(MediaKitAdapter::isAllowedMediaSource(QString::fromUtf8(allowed))) << allowed;
    }
    for (const char *refused :
         {"ytdl://x", "edl://%20%/tmp/a.mp4", "av://lavfi:sine", "fd://0", "memory://abc",
          "lavfi://sine", "rtmp://a/b", "appending://x", "-", " ytdl://x"}) {
        EXPECT_FALSE(MediaKitAdapter::isAllowedMediaSource(QString::fromUtf8(refused))) << refused;
    }
}

TEST(MediaKitAdapterStatic, TellsMediaTypesByExtension)
{
    const MediaFileTypeConfig config = MediaFileTypeConfig::builtIn();
    struct Case
    {
        const char *path;
        MediaType type;
    };
    const Case cases[] = {
        {"/a/b/clip.MP4", MediaType::video},
        {"C:\\media\\talk.opus", MediaType::audio},
        {"https://cdn.example/v/clip.webm?sig=1&name=x.mp3#t=2", MediaType::video},
        {"https://cdn.example/page", MediaType::unknown},
        {"/a/b.c/noextension", MediaType::unknown},
        {"cover.png", MediaType::image},
        {"notes.txt", MediaType::unknown},
        {"", MediaType::unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detectMediaType(QString::fromUtf8(c.path), config), c.type) << c.path;
}

TEST(MediaKitAdapterStatic, MediaPlaybackProxyIsTheUserProxyElseTheSystemOne)
{
    YoutubeProxyConfig config;
    config.enabled = true;
    config.host = QStringLiteral("proxy.example");
    config.port = 8080;
    config.username = QStringLiteral("a b");
    config.password = QStringLiteral("p@ss:");
    YoutubeProxyHttpClientFactory factory([&config] { return config; });
    const QString video = QStringLiteral("https://rr1.googlevideo.com/videoplayback?id=1");
    EXPECT_EQ(factory.getMediaPlaybackProxyUrl(video),
              QStringLiteral("http://a%20b:p%40ss%3A@proxy.example:8080"));
    config.enabled = false;
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", "http://system-proxy.invalid:3128");
    EXPECT_EQ(factory.getMediaPlaybackProxyUrl(QStringLiteral("http://www.youtube.com/v.mp4")),
              QStringLiteral("http://system-proxy.invalid:3128"));
    qunsetenv("http_proxy");
    EXPECT_EQ(factory.getMediaPlaybackProxyUrl(QStringLiteral("http://www.youtube.com/v.mp4")),
              std::nullopt);
    if (!saved.isEmpty())
        qputenv("http_proxy", saved);
}

class MediaKitAdapterTest : public ::testing::Test
{
protected:
    std::unique_ptr<MediaKitAdapter>
    makeAdapter(bool autoplay = false,
                std::function<std::optional<QString>(const QString &)> proxy = {},
                std::function<QCoro::Task<QString>(QString)> preparer = {})
    {
        MediaKitAdapterOptions options;
        options.autoplay = autoplay;
        options.playerOptions.audioOutput = QStringLiteral("null");
        return std::make_unique<MediaKitAdapter>(
            MediaKitEnvironment{clock, reporter, std::move(proxy), MediaFileTypeConfig::builtIn(),
                                std::move(preparer)},
            std::move(options));
    }

    testing::FakeClock clock;
    testing::RecordingCrashReporter reporter;
};

TEST_F(MediaKitAdapterTest, OpensPlaysPausesSeeksAndSetsTheRateAndVolume)
{
    auto adapter = makeAdapter();
    EXPECT_EQ(adapter->state(), TPlayerState());
    QList<bool> playing;
    Subscription playingEvents =
        adapter->stream().playing.listen([&](const bool &value) { playing.append(value); });
    awaitTask(adapter->init(testing::mediaPath("clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return adapter->isReadyListenable().value(); }));
    EXPECT_NEAR(double(adapter->durationListenable().value().count()), 10e6, 0.1e6);
    EXPECT_EQ(adapter->player()->propertyText("volume-max").toDouble(), 200.0);
    EXPECT_EQ(adapter->player()->volume(), 120.0);

    awaitTask(adapter->setVolume(2.0));
    EXPECT_EQ(adapter->player()->propertyText("volume").toDouble(), 120.0);
    awaitTask(adapter->setVolume(-1));
    EXPECT_EQ(adapter->player()->propertyText("volume").toDouble(), 0.0);
    awaitTask(adapter->setVolume(0.5));
    EXPECT_EQ(adapter->player()->propertyText("volume").toDouble(), 60.0);

    awaitTask(adapter->play());
    ASSERT_TRUE(waitUntil([&] { return adapter->state().position > 200ms; }));
    awaitTask(adapter->pause());
    ASSERT_TRUE(waitUntil([&] { return !adapter->state().playing; }));
    EXPECT_EQ(playing.first(), false);
    EXPECT_TRUE(playing.contains(true));
    EXPECT_EQ(playing.last(), false);

    awaitTask(adapter->seek(6s));
    ASSERT_TRUE(waitUntil([&] { return adapter->state().position >= 6s; }));
    EXPECT_LT(adapter->state().position, 7s);
    // The throttled position reaches the listenable once its window closes.
    clock.advance(200ms);
    EXPECT_GE(adapter->positionListenable().value(), 6s);

    QList<double> rates;
    Subscription rateEvents =
        adapter->stream().rate.listen([&](const double &rate) { rates.append(rate); });
    awaitTask(adapter->setRate(1.5));
    ASSERT_TRUE(waitUntil([&] { return rates.contains(1.5); }));
    EXPECT_EQ(adapter->state().rate, 1.5);
    awaitTask(adapter->playOrPause());
    EXPECT_TRUE(adapter->playbackWanted());
    ASSERT_TRUE(waitUntil([&] { return adapter->state().playing; }));
    EXPECT_EQ(reporter.breadcrumbMessages(QStringLiteral("player.native")).mid(0, 2),
              QStringList({QStringLiteral("initializing"), QStringLiteral("opened")}));
    ASSERT_TRUE(waitUntil([&] { return adapter->decoderProperties().size() > 0; }));
    EXPECT_EQ(adapter->decoderProperties()
                  .value(QStringLiteral("video-codec"))
                  .value_or(QString())
                  .isEmpty(),
              false);
}

TEST_F(MediaKitAdapterTest, CompletionClearsTheWishToPlay)
{
    auto adapter = makeAdapter(true);
    awaitTask(adapter->init(testing::mediaPath("short.mp4")));
    EXPECT_TRUE(adapter->playbackWanted());
    bool completed = false;
    Subscription events =
        adapter->stream().isCompleted.listen([&](const bool &value) { completed = value; });
    ASSERT_TRUE(waitUntil([&] { return completed; }, 10000));
    EXPECT_FALSE(adapter->playbackWanted());
    ASSERT_TRUE(waitUntil([&] { return !adapter->state().playing; }));
}

TEST_F(MediaKitAdapterTest, ReadinessWaitsForADurationOfOneMillisecondAndKeepsTheFirst)
{
    // The open is held by the server, so the engine's own events are not in the way.
    testing::LoopbackHttpServer server;
    server.on("GET", "/held.mp4", {testing::ServerResponse::held()});
    auto adapter = makeAdapter(true);
    auto init = adapter->init(server.baseUrl().toString() + QStringLiteral("/held.mp4"));
    ASSERT_TRUE(server.waitForRequests(1, 10000));
    auto durationEvent = [&](double seconds) {
        mpv_event_property property{"duration", MPV_FORMAT_DOUBLE, &seconds};
        mpv_event event{MPV_EVENT_PROPERTY_CHANGE, 0, 2, &property};
        adapter->player()->handleEvent(event);
    };
    auto completedEvent = [&](int flag) {
        mpv_event_property property{"eof-reached", MPV_FORMAT_FLAG, &flag};
        mpv_event event{MPV_EVENT_PROPERTY_CHANGE, 0, 3, &property};
        adapter->player()->handleEvent(event);
    };
    QList<bool> completions;
    Subscription completionEvents =
        adapter->stream().isCompleted.listen([&](const bool &value) { completions.append(value); });
    durationEvent(0.0);
    durationEvent(0.0009);
    EXPECT_FALSE(adapter->isReadyListenable().value());
    durationEvent(0.001);
    EXPECT_TRUE(adapter->isReadyListenable().value());
    EXPECT_EQ(adapter->durationListenable().value(), 1ms);
    durationEvent(5.0);
    EXPECT_EQ(adapter->durationListenable().value(), 1ms);

    completedEvent(0);
    completedEvent(1);
    EXPECT_FALSE(adapter->playbackWanted());
    completedEvent(1);
    completedEvent(0);
    EXPECT_EQ(completions, QList<bool>({false, true, false}));
    adapter->dispose();
    awaitTask(std::move(init));
}

TEST_F(MediaKitAdapterTest, StreamsFromTheLoopbackServerWithRangesAndWholeHeaderValues)
{
    testing::LoopbackHttpServer server;
    testing::serveMediaFiles(server);
    auto adapter = makeAdapter();
    configureHttpHeaders(
        *adapter, StringMap{{QStringLiteral("X-Token"), QStringLiteral("a, b,c")},
                            {QStringLiteral("Referer"), QStringLiteral("https://r.example/")}});
    awaitTask(adapter->init(server.baseUrl().toString() + QStringLiteral("/media/clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return adapter->isReadyListenable().value(); }));
    awaitTask(adapter->seek(8s));
    ASSERT_TRUE(waitUntil([&] { return adapter->state().position >= 8s; }));
    ASSERT_FALSE(server.requests().isEmpty());
    bool ranged = false;
    for (const auto &request : server.requests()) {
        EXPECT_EQ(request.header("X-Token"), QByteArray("a, b,c"));
        EXPECT_EQ(request.headerCount("X-Token"), 1);
        EXPECT_EQ(request.header("Referer"), QByteArray("https://r.example/"));
        const QByteArray range = request.header("Range").value_or(QByteArray());
        if (range.startsWith("bytes=") && !range.startsWith("bytes=0-"))
            ranged = true;
    }
    EXPECT_TRUE(ranged);
}

TEST_F(MediaKitAdapterTest, FailedOpensThrowAndPublishTheNormalisedText)
{
    testing::LoopbackHttpServer server;
    testing::serveMediaFiles(server);
    struct Case
    {
        QString source;
        QString error;
    };
    const Case cases[] = {
        {server.baseUrl().toString() + QStringLiteral("/media/missing.mp4"),
         QStringLiteral("MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]")},
        {testing::mediaPath("garbage.mp4"),
         QStringLiteral("MEDIA_PLAYER_ERROR:[Failed to recognize file format.]")},
        {testing::mediaPath("missing.mp4"), QStringLiteral("MEDIA_PLAYER_ERROR:[FAILED_TO_OPEN]")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        auto adapter = makeAdapter();
        QList<std::optional<QString>> errors;
        Subscription events = adapter->stream().error.listen(
            [&](const std::optional<QString> &error) { errors.append(error); });
        EXPECT_THROW(awaitTask(adapter->init(c.source)), MpvError);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(adapter->currentError(), c.error);
            EXPECT_EQ(errors.first(), std::nullopt);
            // The engine's own error lines win over its short reason of a failed open.
            EXPECT_EQ(errors.last(), c.error);
            EXPECT_TRUE(reporter.breadcrumbMessages(QStringLiteral("player.native"))
                            .contains(QStringLiteral("error")));
        }
        EXPECT_FALSE(adapter->isReadyListenable().value());
    }
}

TEST_F(MediaKitAdapterTest, RefusedSourcesNeverReachTheEngine)
{
    for (const char *source :
         {"ytdl://x", "edl://%20%/etc/passwd", "av://lavfi:sine", "fd://0", "memory://abc", "-"}) {
        SCOPED_TRACE(source);
        auto adapter = makeAdapter();
        EXPECT_THROW(awaitTask(adapter->init(QString::fromUtf8(source))),
                     UnsupportedMediaSourceError);
        EXPECT_EQ(adapter->phase(), QStringLiteral("created"));
        EXPECT_EQ(adapter->mediaUrl(), std::nullopt);
        EXPECT_TRUE(adapter->player()->propertyText("path").isEmpty());
    }
}

TEST_F(MediaKitAdapterTest, OpensAFileWithANameBeyondAscii)
{
    auto adapter = makeAdapter();
    awaitTask(adapter->init(testing::mediaPath("Übung 音声.mp4")));
    ASSERT_TRUE(waitUntil([&] { return adapter->isReadyListenable().value(); }));
}

TEST_F(MediaKitAdapterTest, SoftwareOutputDrawsFramesAndReportsTheVideoSize)
{
    auto adapter = makeAdapter(true);
    awaitTask(prepareVideoOutput(*adapter, true));
    ASSERT_NE(adapter->videoOutput(), nullptr);
    EXPECT_EQ(adapter->videoOutput()->renderer(), MpvVideoOutput::Renderer::software);
    std::optional<int> width;
    std::optional<int> height;
    Subscription widths =
        adapter->stream().width.listen([&](const std::optional<int> &value) { width = value; });
    Subscription heights =
        adapter->stream().height.listen([&](const std::optional<int> &value) { height = value; });
    awaitTask(adapter->init(testing::mediaPath("clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return testing::hasBrightPixels(adapter->videoOutput()->frame()); },
                          10000));
    EXPECT_EQ(adapter->videoOutput()->frame().size(), QSize(320, 240));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    std::unique_ptr<QWidget> view(adapter->build());
    view->resize(640, 240);
    EXPECT_TRUE(testing::hasBrightPixels(view->grab().toImage()));
    EXPECT_TRUE(adapter->videoMetadataWatch().isReady());
    clock.advance(20s);
    EXPECT_TRUE(reporter.messages.isEmpty());
}

TEST_F(MediaKitAdapterTest, AudioOnlyMediaWithARequestedOutputReportsNoStall)
{
    auto adapter = makeAdapter(true);
    awaitTask(prepareVideoOutput(*adapter, true));
    awaitTask(adapter->init(testing::mediaPath("audio_only.mp4")));
    ASSERT_TRUE(waitUntil([&] { return adapter->isReadyListenable().value(); }));
    EXPECT_TRUE(adapter->videoMetadataWatch().isWatching());
    clock.advance(15s);
    EXPECT_TRUE(adapter->videoMetadataWatch().isReady());
    EXPECT_TRUE(reporter.messages.isEmpty());
}

TEST_F(MediaKitAdapterTest, YouTubeHostsGoThroughTheMediaPlaybackProxy)
{
    // The loopback server stands in for the proxy: the engine asks it for the absolute address.
    testing::LoopbackHttpServer proxy;
    proxy.setFallback([](const testing::RecordedRequest &) {
        return testing::ServerResponse::text(404, "Not Found");
    });
    QStringList lookedUp;
    auto lookup = [&](const QString &url) -> std::optional<QString> {
        lookedUp.append(url);
        return proxy.baseUrl().toString();
    };
    testing::LogCapture log;
    auto adapter = makeAdapter(false, lookup);
    const QString source = QStringLiteral("http://rr3.googlevideo.com/videoplayback.mp4?id=7");
    EXPECT_THROW(awaitTask(adapter->init(source)), MpvError);
    ASSERT_FALSE(proxy.requests().isEmpty());
    EXPECT_EQ(proxy.requests().first().header("Host"), QByteArray("rr3.googlevideo.com"));
    EXPECT_TRUE(proxy.requests().first().target.contains("videoplayback.mp4"));
    EXPECT_EQ(lookedUp, QStringList({source}));
    EXPECT_TRUE(log.contains(QStringLiteral("Using fallback media playback proxy: 127.0.0.1:") +
                             QString::number(proxy.port())));

    auto local = makeAdapter(false, lookup);
    awaitTask(local->init(testing::mediaPath("tone.opus")));
    EXPECT_EQ(lookedUp.size(), 1);
    EXPECT_TRUE(local->player()->propertyText("http-proxy").isEmpty());
}

TEST_F(MediaKitAdapterTest, YouTubeMediaPlaysThroughTheLoopbackMediaProxy)
{
    // The loopback server stands in for the user's proxy and the media host behind it.
    testing::LoopbackHttpServer proxy;
    proxy.setFallback([](const testing::RecordedRequest &request) {
        return testing::mediaFileAnswer(request, QUrl::fromEncoded(request.target).path().toUtf8());
    });
    YoutubeProxyConfig config;
    config.enabled = true;
    config.host = QStringLiteral("127.0.0.1");
    config.port = proxy.port();
    const YoutubeProxyHttpClientFactory factory([&config] { return config; },
                                                [] { return InternetSettingsRead(); });
    YoutubeMediaProxyService mediaProxy(factory, clock);
    QStringList proxyLookups;
    auto adapter = makeAdapter(
        false,
        [&](const QString &url) -> std::optional<QString> {
            proxyLookups.append(url);
            return proxy.baseUrl().toString();
        },
        [&mediaProxy](QString url) { return mediaProxy.preparePlaybackUrl(std::move(url)); });

    const QString source = QStringLiteral("http://rr5---sn-abc.googlevideo.com/media/clip.mp4");
    awaitTask(adapter->init(source));
    ASSERT_TRUE(waitUntil([&] { return adapter->isReadyListenable().value(); }));
    ASSERT_TRUE(adapter->mediaUrl());
    EXPECT_TRUE(adapter->mediaUrl()->startsWith(QStringLiteral("http://127.0.0.1:") +
                                                QString::number(*mediaProxy.serverPort()) +
                                                QStringLiteral("/youtube-media/")));
    // The engine speaks to the loopback server directly; only the relay goes through the proxy.
    EXPECT_TRUE(proxyLookups.isEmpty());
    EXPECT_TRUE(adapter->player()->propertyText("http-proxy").isEmpty());
    awaitTask(adapter->seek(8s));
    ASSERT_TRUE(waitUntil([&] { return adapter->state().position >= 8s; }));
    ASSERT_GE(proxy.requests().size(), 2);
    for (const testing::RecordedRequest &request : proxy.requests()) {
        EXPECT_EQ(request.target, source.toUtf8());
        EXPECT_EQ(request.header("Host"), QByteArray("rr5---sn-abc.googlevideo.com"));
    }
    adapter->dispose();
}

TEST_F(MediaKitAdapterTest, VideoOutputPausesAndResumesAroundTheVideoTrack)
{
    auto audio = makeAdapter();
    awaitTask(audio->init(testing::mediaPath("tone.opus")));
    awaitTask(audio->pauseVideoOutput());
    awaitTask(audio->resumeVideoOutput());
    EXPECT_EQ(audio->phase(), QStringLiteral("opened"));

    auto adapter = makeAdapter(true);
    awaitTask(adapter->init(testing::mediaPath("clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return adapter->state().playing; }));
    awaitTask(adapter->pauseVideoOutput());
    EXPECT_EQ(adapter->player()->selectedVideoTrack(), QStringLiteral("no"));
    EXPECT_TRUE(adapter->diagnosticSnapshot().at("video_output_paused").as_bool());
    awaitTask(adapter->pauseVideoOutput());
    awaitTask(adapter->resumeVideoOutput());
    EXPECT_NE(adapter->player()->selectedVideoTrack(), QStringLiteral("no"));
    awaitTask(adapter->resumeVideoOutput());
    const QStringList phases = reporter.breadcrumbMessages(QStringLiteral("player.native"));
    EXPECT_EQ(phases.filter(QStringLiteral("video_output_")),
              QStringList({QStringLiteral("video_output_pause_requested"),
                           QStringLiteral("video_output_paused"),
                           QStringLiteral("video_output_resume_requested"),
                           QStringLiteral("video_output_resume_finished")}));
}

TEST_F(MediaKitAdapterTest, DisposeEndsEverythingOnceAndLaterCommandsDoNothing)
{
    auto adapter = makeAdapter();
    awaitTask(adapter->init(testing::mediaPath("tone.opus")));
    ASSERT_TRUE(waitUntil([&] { return adapter->isReadyListenable().value(); }));
    const json::Object before = adapter->diagnosticSnapshot();
    QStringList keys;
    for (const auto &entry : before)
        keys.append(json::toQString(entry.key()));
    const QString expected = QStringLiteral(
        "instance_id,phase,disposed,video_output_paused,source_replacing,selected_video_track,"
        "position_ms,duration_ms,playing,hardware_acceleration_requested,video_tracks,"
        "decoder_properties");
    EXPECT_TRUE(keys.join(QLatin1Char(',')) == expected ||
                keys.join(QLatin1Char(',')) ==
                    expected + QStringLiteral(",decoder_observation_age_ms"))
        << keys.join(QLatin1Char(',')).toStdString();

    adapter->dispose();
    adapter->dispose();
    EXPECT_TRUE(adapter->isDisposed());
    EXPECT_EQ(adapter->currentError(), std::nullopt);
    awaitTask(adapter->play());
    awaitTask(adapter->pause());
    awaitTask(adapter->playOrPause());
    awaitTask(adapter->seek(1s));
    awaitTask(adapter->setRate(2.0));
    awaitTask(adapter->setVolume(0.3));
    awaitTask(adapter->pauseVideoOutput());
    awaitTask(adapter->resumeVideoOutput());
    awaitTask(adapter->init(testing::mediaPath("tone.opus")));
    EXPECT_EQ(reporter.breadcrumbMessages(QStringLiteral("player.native"))
                  .filter(QStringLiteral("dispose_requested"))
                  .size(),
              1);
    ASSERT_TRUE(waitUntil([&] { return adapter->phase() == QStringLiteral("engine_disposed"); }));
    EXPECT_TRUE(adapter->diagnosticSnapshot().at("disposed").as_bool());
}

} // namespace
} // namespace velmo
