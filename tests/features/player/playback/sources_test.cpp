#include "playback_test_support.h"

#include "features/player/services/media_playback_source_resolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace velmo::testing {
namespace {

using SourceKind = MediaPlaybackSourceKind;

// A succeeded audio transcript of a podcast episode with its Opus file and an audio address.
Transcript podcastEpisode()
{
    TranscriptMedia media;
    media.opus = QStringLiteral("media/7.opus");
    media.audio = QStringLiteral("media/7.mp3");
    Transcript transcript = transcriptWith(media);
    transcript.type = QStringLiteral("audio");
    ContentEpisode episode;
    episode.id = 70;
    episode.audioUrl = QStringLiteral("https://feeds.example.com/7.mp3");
    transcript.contentEpisode = episode;
    transcript.contentEpisodeId = 70;
    return transcript;
}

class SourcesTest : public PlaybackFixture
{
protected:
    QString file(const char *name, QByteArray content)
    {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(SourcesTest, InitialSourceAndSubtitleAudioFollowTheTranscript)
{
    const QString video = file("clip.mp4", "data");
    const QString song = file("song.mp3", "data");
    const QString empty = file("empty.mp4", "");

    struct Case
    {
        const char *name;
        std::function<Transcript()> build;
        bool subtitleAudio;
        std::optional<MediaPlaybackSource> expected;
    };
    const QList<Case> cases{
        {"podcast episode plays its Opus file, not its audio", podcastEpisode, true,
         MediaPlaybackSource{
             cdn(QStringLiteral("media/7.opus")), false, SourceKind::remoteAudio, {}}},
        {"podcast episode without an Opus file has nothing",
         [] {
             Transcript t = podcastEpisode();
             t.media->opus.reset();
             return t;
         },
         true, std::nullopt},
        {"a video key ends the subtitle audio",
         [] {
             Transcript t = podcastEpisode();
             t.media->video = QStringLiteral("media/7.mp4");
             return t;
         },
         false,
         MediaPlaybackSource{cdn(QStringLiteral("media/7.mp4")), true, SourceKind::cloudVideo, {}}},
        {"a readable video file",
         [&] {
             TranscriptMedia m;
             m.localFilePath = video;
             m.audio = QStringLiteral("media/a.m4a");
             return transcriptWith(m);
         },
         false, MediaPlaybackSource{video, true, SourceKind::localFile, {}}},
        {"a readable audio file",
         [&] {
             TranscriptMedia m;
             m.localFilePath = song;
             return transcriptWith(m);
         },
         false, MediaPlaybackSource{song, false, SourceKind::localFile, {}}},
        {"an empty file is passed over",
         [&] {
             TranscriptMedia m;
             m.localFilePath = empty;
             m.audio = QStringLiteral("media/a.m4a");
             return transcriptWith(m);
         },
         false,
         MediaPlaybackSource{
             cdn(QStringLiteral("media/a.m4a")), false, SourceKind::remoteAudio, {}}},
        {"a local path that is an address is passed over",
         [] {
             TranscriptMedia m;
             m.localFilePath = QStringLiteral("https://files.example.com/a.mp4");
             m.opus = QStringLiteral("/media/a.opus");
             return transcriptWith(m);
         },
         false,
         MediaPlaybackSource{
             cdn(QStringLiteral("media/a.opus")), false, SourceKind::remoteAudio, {}}},
        {"a missing file falls through to the link's media address",
         [&] {
             TranscriptMedia m;
             m.localFilePath = QDir(folder.path()).filePath(QStringLiteral("gone.mp4"));
             m.linkPlatform = QStringLiteral("direct");
             m.linkMediaUrl = QStringLiteral(" https://media.example.com/x.mp3 ");
             return transcriptWith(m);
         },
         false,
         MediaPlaybackSource{QStringLiteral("https://media.example.com/x.mp3"),
                             false,
                             SourceKind::remoteAudio,
                             {}}},
        {"no media",
         [] {
             Transcript t = podcastEpisode();
             t.media.reset();
             return t;
         },
         false, std::nullopt},
        {"a running transcript does not need its subtitle audio",
         [] {
             Transcript t = podcastEpisode();
             t.status = TranscriptStatus::running;
             return t;
         },
         false,
         MediaPlaybackSource{
             cdn(QStringLiteral("media/7.mp3")), false, SourceKind::remoteAudio, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Transcript transcript = c.build();
        EXPECT_EQ(MediaPlaybackSourceResolver::requiresSubtitleAudioSource(transcript),
                  c.subtitleAudio);
        EXPECT_EQ(awaitTask(MediaPlaybackSourceResolver::resolveInitial(transcript)), c.expected);
    }
}

TEST(SourceIdentity, HeaderLinesAreTrimmedLowerCasedAndOrdered)
{
    const QString url = QStringLiteral(" https://a.example.com/v.mp4 ");
    EXPECT_EQ(mediaPlaybackSourceIdentity(url, std::nullopt),
              QStringLiteral("https://a.example.com/v.mp4\n"));
    EXPECT_EQ(mediaPlaybackSourceIdentity(
                  url, StringMap{{QStringLiteral("Referer"), QStringLiteral(" r ")},
                                 {QStringLiteral(" ACCEPT "), QStringLiteral("*/*")}}),
              QStringLiteral("https://a.example.com/v.mp4\naccept:*/*\nreferer:r"));
    // Keys equal but for case sit together, ordered by their exact text ("X" before "x").
    EXPECT_EQ(
        mediaPlaybackSourceIdentity(url, StringMap{{QStringLiteral("x-k"), QStringLiteral("2")},
                                                   {QStringLiteral("b"), QStringLiteral("0")},
                                                   {QStringLiteral("X-K"), QStringLiteral("1")}}),
        QStringLiteral("https://a.example.com/v.mp4\nb:0\nx-k:1\nx-k:2"));
}

TEST(SourceIdentity, ContainerExtensions)
{
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("https://a.example.com/x/Clip.M4A?sig=1.mp4#t=2.5"), QStringLiteral("m4a")},
        {QStringLiteral("C:\\media\\song.MP3"), QStringLiteral("mp3")},
        {QStringLiteral("/media/v1.2/stream"), std::nullopt},
        {QStringLiteral("/media/.hidden"), std::nullopt},
        {QStringLiteral("/media/name."), std::nullopt},
        {QStringLiteral(" /a/b.tar.gz "), QStringLiteral("gz")},
    };
    for (const auto &[url, extension] : cases)
        EXPECT_EQ(playbackContainerExtension(url), extension) << url.toStdString();
}

// A transcript with a CDN video, two audio files and an Opus file.
Transcript cloudTranscript()
{
    TranscriptMedia media;
    media.video = QStringLiteral("media/v.mp4");
    media.audio = QStringLiteral("media/a.m4a?x=1");
    media.linkPlatform = QStringLiteral("direct");
    media.linkMediaUrl = QStringLiteral("https://media.example.com/b.m4a");
    media.opus = QStringLiteral("media/a.opus");
    return transcriptWith(media);
}

const QString kFatal = QStringLiteral("MEDIA_PLAYER_ERROR:[Failed to open]");
const QString kUnsupported = QStringLiteral("MEDIA_PLAYER_ERROR:[Failed to recognize file format]");
const QString kTransient = QStringLiteral("MEDIA_PLAYER_ERROR:[Failed to open: HTTP 403]");

TEST_F(SourcesTest, FallbackAnswersEachSourceOnceAndSkipsTheFailedContainer)
{
    VolatilePlaybackUrlResolver resolver(clock, {});
    MediaSourceFallback fallback(&resolver);
    const Transcript transcript = cloudTranscript();
    const QString video = cdn(QStringLiteral("media/v.mp4"));

    EXPECT_EQ(awaitTask(fallback.next(std::nullopt, video, kTransient, transcript)), std::nullopt);
    EXPECT_EQ(awaitTask(fallback.next(std::nullopt, video, kFatal, std::nullopt)), std::nullopt);

    // The toast is held back while another source exists; asking changes nothing.
    EXPECT_TRUE(fallback.shouldSuppressToast(video, kFatal, std::nullopt, transcript));
    EXPECT_FALSE(fallback.shouldSuppressToast(QString(), kFatal, transcript, std::nullopt));
    EXPECT_TRUE(fallback.failedUrls().isEmpty());

    const std::optional<MediaPlaybackSource> first =
        awaitTask(fallback.next(std::nullopt, video, kFatal, transcript));
    EXPECT_EQ(first,
              (MediaPlaybackSource{
                  cdn(QStringLiteral("media/a.m4a?x=1")), false, SourceKind::remoteAudio, {}}));
    // The same source again gets nothing; with other headers it is another source.
    EXPECT_EQ(awaitTask(fallback.next(std::nullopt, video, kFatal, transcript)), std::nullopt);
    const StringMap headers{{QStringLiteral("Referer"), QStringLiteral("r")}};
    EXPECT_EQ(awaitTask(fallback.next(headers, video, kFatal, transcript)), first);

    // An unsupported m4a with a query rules out every m4a audio file: the Opus file is next.
    EXPECT_EQ(awaitTask(fallback.next(std::nullopt, first->url, kUnsupported, transcript)),
              (MediaPlaybackSource{
                  cdn(QStringLiteral("media/a.opus")), false, SourceKind::remoteAudio, {}}));
    EXPECT_TRUE(fallback.failedUrls().contains(QStringLiteral("https://media.example.com/b.m4a")));
    EXPECT_FALSE(fallback.shouldSuppressToast(cdn(QStringLiteral("media/a.opus")), kFatal,
                                              transcript, std::nullopt));
    EXPECT_EQ(awaitTask(fallback.next(std::nullopt, cdn(QStringLiteral("media/a.opus")), kFatal,
                                      transcript)),
              std::nullopt);
}

TEST_F(SourcesTest, FallbackReResolvesTheVolatileAddressOncePerObject)
{
    server.on("GET", "/fresh.mp4", {media(206, "video/mp4")});
    int scrapes = 0;
    VolatilePlaybackUrlResolver::Collaborators collaborators;
    collaborators.reScrapers.insert(
        QStringLiteral("douyin"),
        [&](QString, std::optional<qint64>) -> QCoro::Task<std::optional<ReScrapeResult>> {
            ++scrapes;
            co_return ReScrapeResult{at("/fresh.mp4"), std::nullopt, {}};
        });
    VolatilePlaybackUrlResolver resolver(clock, std::move(collaborators));

    TranscriptMedia m;
    m.linkPlatform = QStringLiteral("douyin");
    m.linkUrl = QStringLiteral("https://v.douyin.example/abc");
    m.linkMediaUrl = at("/expired.mp4");
    m.audio = QStringLiteral("media/a.mp3");
    const Transcript transcript = transcriptWith(m);

    MediaSourceFallback fallback(&resolver);
    const std::optional<MediaPlaybackSource> fresh =
        awaitTask(fallback.next(std::nullopt, at("/expired.mp4"), kFatal, transcript));
    EXPECT_EQ(fresh, (MediaPlaybackSource{at("/fresh.mp4"), true, SourceKind::volatileLinkVideo,
                                          StringMap{}}));
    EXPECT_TRUE(fallback.volatileRefreshUsed());
    EXPECT_EQ(awaitTask(fallback.next(fresh->headers, fresh->url, kFatal, transcript)),
              (MediaPlaybackSource{
                  cdn(QStringLiteral("media/a.mp3")), false, SourceKind::remoteAudio, {}}));
    EXPECT_EQ(scrapes, 1);
    EXPECT_EQ(server.requestsTo("/fresh.mp4").size(), 1);
}

} // namespace
} // namespace velmo::testing
