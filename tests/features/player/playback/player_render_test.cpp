#include "playback_test_support.h"

#include "features/player/cubit/player_render_cubit.h"
#include "shared/repository/content_repository.h"
#include "shared/repository/transcript_repository.h"
#include "support/fake_connectivity_monitor.h"

#include <functional>
#include <stdexcept>

// The cases name only the route arguments and set-up they use.
#if defined(__GNUC__)
#  pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace velmo {

inline void PrintTo(const PlayerRenderState &state, std::ostream *out)
{
    *out << toString(state).toStdString();
}

} // namespace velmo

namespace velmo::testing {
namespace {

// The downloads the test sets up; transcripts come from the server unless loading is to fail.
class TestOfflineAccess final : public PlayerOfflineAccess
{
public:
    explicit TestOfflineAccess(TranscriptRepository &transcripts)
        : m_server(transcripts)
    {}
    QCoro::Task<std::optional<PlayerDownloadRecord>> localRecord(QString) override
    {
        co_return std::optional<PlayerDownloadRecord>(record);
    }
    QCoro::Task<std::optional<QString>> resolveLocal(QString) override
    {
        co_return record ? std::optional<QString>(record->filePath) : std::nullopt;
    }
    QCoro::Task<std::optional<Transcript>> loadTranscript(QString id, QStringList parts) override
    {
        if (loadError)
            throw std::runtime_error(loadError->toStdString());
        co_return co_await m_server.loadTranscript(std::move(id), std::move(parts));
    }

    std::optional<PlayerDownloadRecord> record;
    std::optional<QString> loadError;

private:
    ServerOnlyPlayerOfflineAccess m_server;
};

ContentSource feed()
{
    ContentSource source;
    source.id = 5;
    source.name = QStringLiteral("Feed");
    return source;
}

ContentEpisode episodeOf(std::optional<QString> platform, std::optional<QString> videoUrl,
                         std::optional<QString> audioUrl, bool withSource = true)
{
    ContentEpisode episode;
    episode.id = 40;
    episode.title = QStringLiteral("Episode");
    episode.linkPlatform = std::move(platform);
    episode.videoUrl = std::move(videoUrl);
    episode.audioUrl = std::move(audioUrl);
    if (withSource)
        episode.source = feed();
    return episode;
}

Transcript youtubeTranscript()
{
    TranscriptMedia media;
    media.linkPlatform = QStringLiteral("youtube");
    media.youtubeVideoId = QStringLiteral("dQw4w9WgXcQ");
    return transcriptWith(media, 9);
}

Transcript bilibiliTranscript(std::optional<qint64> page)
{
    TranscriptMedia media;
    media.linkPlatform = QStringLiteral("bilibili");
    media.bilibiliVideoId = QStringLiteral("BV1xx411c7mD");
    media.bilibiliPageIndex = page;
    return transcriptWith(media, 9);
}

// The transcript as the holder reads it back from the server.
Transcript served(const Transcript &transcript)
{
    return Transcript::fromJson(json::Value(transcript.toJson()));
}

ContentEpisode servedEpisode(const ContentEpisode &episode)
{
    return ContentEpisode::fromJson(json::Value(episode.toJson()));
}

struct RenderSetup
{
    std::optional<Transcript> transcript;
    std::optional<ContentEpisode> episode;
    std::optional<PlayerDownloadRecord> record;
    std::optional<QString> loadError;
    bool offlineFlag = false;
    QList<ConnectionKind> connection{ConnectionKind::wifi};
    bool monitorFails = false;
};

PlayerRenderRequest forTranscript(qint64 id, bool preferLocal = false)
{
    PlayerRenderRequest request;
    request.transcriptId = QString::number(id);
    request.preferLocal = preferLocal;
    return request;
}

class PlayerRenderTest : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        transcripts = std::make_unique<TranscriptRepository>(*client);
        contentSources = std::make_unique<ContentSourceRepository>(*client);
        offline = std::make_unique<TestOfflineAccess>(*transcripts);
        resolver = std::make_unique<VolatilePlaybackUrlResolver>(
            clock, VolatilePlaybackUrlResolver::Collaborators{});
    }

    std::unique_ptr<PlayerRenderCubit> makeCubit(const RenderSetup &setup)
    {
        server.on("GET", "/content-source/episodes/40",
                  {setup.episode ? ServerResponse::envelope(setup.episode->toJson())
                                 : ServerResponse::json(404, json::Object{{"message", "none"}})});
        if (setup.transcript) {
            const QByteArray path =
                "/transcript/" + QByteArray::number(setup.transcript->id) + "/with";
            server.on("GET", path, {ServerResponse::envelope(setup.transcript->toJson())});
        } else {
            server.on("GET", "/transcript/9/with",
                      {ServerResponse::json(404, json::Object{{"message", "none"}})});
        }
        offline->record = setup.record;
        offline->loadError = setup.loadError;
        monitor.kinds = setup.connection;
        monitor.failing = setup.monitorFails;
        const bool flag = setup.offlineFlag;
        PlayerRenderCubit::Network network{[flag] { return flag; }, &monitor};
        return std::make_unique<PlayerRenderCubit>(
            *transcripts, *contentSources, *offline, std::move(network), resolver.get(),
            [this](const QString &path) { touched.append(path); });
    }

    PlayerRenderState render(const RenderSetup &setup, PlayerRenderRequest request)
    {
        std::unique_ptr<PlayerRenderCubit> cubit = makeCubit(setup);
        awaitTask(cubit->renderPlayer(std::move(request)));
        return cubit->state();
    }

    std::unique_ptr<TranscriptRepository> transcripts;
    std::unique_ptr<ContentSourceRepository> contentSources;
    std::unique_ptr<TestOfflineAccess> offline;
    std::unique_ptr<VolatilePlaybackUrlResolver> resolver;
    FakeConnectivityMonitor monitor;
    QStringList touched;
};

TEST_F(PlayerRenderTest, RouteArgumentsWithoutTranscript)
{
    const QString cdnAudio = cdn(QStringLiteral("content-source/a.mp3"));
    struct Case
    {
        const char *name;
        RenderSetup setup;
        PlayerRenderRequest request;
        std::function<PlayerRenderState()> expected;
    };
    const ContentEpisode serverAudio =
        episodeOf(QStringLiteral("youtube"), std::nullopt, QStringLiteral("/content-source/a.mp3"));
    const ContentEpisode webAudio = episodeOf(QStringLiteral("youtube"), std::nullopt,
                                              QStringLiteral("https://f.example/a.mp3"));
    ContentEpisode douyin = episodeOf(QStringLiteral("douyin"), QString(), std::nullopt);
    douyin.originalVideoUrl = QStringLiteral("https://www.douyin.example/video/1");
    const ContentEpisode emptyVideo = episodeOf(QStringLiteral("rss"), QString(), std::nullopt);
    const ContentEpisode noSource =
        episodeOf(QStringLiteral("rss"), std::nullopt, QStringLiteral("media/a.mp3"), false);
    ContentEpisode drive = episodeOf(QStringLiteral("baidu-netdisk"), std::nullopt, std::nullopt);
    drive.baiduNetdiskFsId = 123456789;
    ContentEpisode youtubeGuid = episodeOf(QStringLiteral("youtube"), std::nullopt, std::nullopt);
    youtubeGuid.guid = QStringLiteral("dQw4w9WgXcQ");

    const QList<Case> cases{
        {"cloud drive wins over link",
         {},
         {.baiduNetdiskFsId = QStringLiteral("77"),
          .contentSourceId = QStringLiteral("12"),
          .contentEpisodeId = QStringLiteral("4x"),
          .link = QStringLiteral("https://l.example/")},
         [] {
             return PlayerRenderBaiduNetdiskPlayerState{QStringLiteral("77"), std::nullopt, 12,
                                                        std::nullopt};
         }},
        {"link with a transcript id opens the link alone",
         {},
         {.transcriptId = QStringLiteral("9"),
          .contentSourceId = QStringLiteral("-3"),
          .link = QStringLiteral("https://l.example/"),
          .linkTitle = QStringLiteral("T")},
         [] {
             return PlayerRenderLinkPlayerState{QStringLiteral("https://l.example/"),
                                                QStringLiteral("T"), std::nullopt, std::nullopt,
                                                std::nullopt};
         }},
        {"nothing to open stays loading", {}, {}, [] { return PlayerRenderLoadingState{}; }},
        {"an address without a YouTube id",
         {},
         {.youtubeUrl = QStringLiteral("https://example.com/watch")},
         [] {
             return PlayerRenderErrorState{QStringLiteral("YOUTUBE_URL_INVALID"), std::nullopt};
         }},
        {"YouTube address with an episode on a server path opens the episode page",
         {.episode = serverAudio},
         {.episodeId = QStringLiteral("40"),
          .youtubeUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ")},
         [&] {
             return PlayerRenderEpisodePlayerState{feed(), servedEpisode(serverAudio), cdnAudio,
                                                   false};
         }},
        {"YouTube address with an episode on the web opens the YouTube page",
         {.episode = webAudio},
         {.episodeId = QStringLiteral("40"), .youtubeUrl = QStringLiteral("dQw4w9WgXcQ")},
         [&] {
             const ContentEpisode episode = servedEpisode(webAudio);
             return PlayerRenderYouTubePlayerState{
                 QStringLiteral("dQw4w9WgXcQ"), episode.source.toOptional(), episode, std::nullopt};
         }},
        {"episode that is not there",
         {},
         {.episodeId = QStringLiteral("40")},
         [] { return PlayerRenderErrorState{QStringLiteral("EPISODE_NOT_FOUND"), std::nullopt}; }},
        {"cloud-drive episode",
         {.episode = drive},
         {.episodeId = QStringLiteral("40")},
         [] {
             return PlayerRenderBaiduNetdiskPlayerState{QStringLiteral("123456789"), std::nullopt,
                                                        5, 40};
         }},
        {"YouTube episode by its guid",
         {.episode = youtubeGuid},
         {.episodeId = QStringLiteral("40")},
         [&] {
             const ContentEpisode episode = servedEpisode(youtubeGuid);
             return PlayerRenderYouTubePlayerState{
                 QStringLiteral("dQw4w9WgXcQ"), episode.source.toOptional(), episode, std::nullopt};
         }},
        {"Douyin episode with an empty video opens its page",
         {.episode = douyin},
         {.episodeId = QStringLiteral("40")},
         [] {
             return PlayerRenderLinkPlayerState{
                 QStringLiteral("https://www.douyin.example/video/1"), std::nullopt, std::nullopt,
                 5, 40};
         }},
        {"other episode with an empty video has no address",
         {.episode = emptyVideo},
         {.episodeId = QStringLiteral("40")},
         [] {
             return PlayerRenderErrorState{QStringLiteral("MEDIA_URL_NOT_FOUND"), std::nullopt};
         }},
        {"an episode without its source cannot be shown",
         {.episode = noSource},
         {.episodeId = QStringLiteral("40")},
         [] { return PlayerRenderErrorState{QStringLiteral("EPISODE_NOT_FOUND"), std::nullopt}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(c.setup, c.request), c.expected());
    }

    // A file path wins over the transcript; its handle names the path.
    const PlayerRenderState file =
        render({}, {.transcriptId = QStringLiteral("9"), .filePath = QStringLiteral("/m/a.mp4")});
    ASSERT_TRUE(std::holds_alternative<PlayerRenderFilePlayerState>(file));
    EXPECT_EQ(std::get<PlayerRenderFilePlayerState>(file).file->fileName(),
              QStringLiteral("/m/a.mp4"));
}

TEST_F(PlayerRenderTest, TranscriptPages)
{
    struct Case
    {
        const char *name;
        RenderSetup setup;
        PlayerRenderRequest request;
        std::function<PlayerRenderState(const Transcript &)> expected;
    };
    const PlayerDownloadRecord audioDownload{OfflineMediaKind::audio, QStringLiteral("/dl/9.opus")};
    const PlayerDownloadRecord videoDownload{OfflineMediaKind::video, QStringLiteral("/dl/9.mp4")};
    auto error = [](const char *code, bool withTranscript) {
        return [code, withTranscript](const Transcript &t) -> PlayerRenderState {
            return PlayerRenderErrorState{QString::fromLatin1(code),
                                          withTranscript ? std::optional<Transcript>(t)
                                                         : std::nullopt};
        };
    };
    auto localAudio = [](const Transcript &t) -> PlayerRenderState {
        return PlayerRenderTranscriptPlayerState{t, QStringLiteral("/dl/9.opus"), false, {}};
    };

    Transcript failedBlank = transcriptWith({}, 9, TranscriptStatus::failed);
    failedBlank.media.reset();
    failedBlank.error = QStringLiteral("   ");
    Transcript failedText = failedBlank;
    failedText.error = QStringLiteral(" ASR timed out ");
    TranscriptMedia video;
    video.video = QStringLiteral("media/v.mp4");
    const Transcript failedWithMedia = transcriptWith(video, 9, TranscriptStatus::failed);
    const Transcript running = transcriptWith(video, 9, TranscriptStatus::running);
    Transcript noMedia = transcriptWith({}, 9);
    noMedia.media.reset();
    TranscriptMedia shortVideo;
    shortVideo.linkPlatform = QStringLiteral("douyin");
    shortVideo.linkUrl = QStringLiteral("https://v.douyin.example/x");
    shortVideo.filePath = QStringLiteral("uploads/x.mp4");
    const Transcript douyin = transcriptWith(shortVideo, 9);
    Transcript podcast = transcriptWith({}, 9);
    podcast.type = QStringLiteral("audio");
    podcast.media->applePodcastUrl = QStringLiteral("https://podcasts.example/1");
    Transcript episodeBacked = transcriptWith({}, 9);
    episodeBacked.contentEpisode = episodeOf(QStringLiteral("rss"), QString(), std::nullopt);
    TranscriptMedia drive;
    drive.linkPlatform = QStringLiteral("baidu-netdisk");
    drive.baiduNetdiskFileId = 31;
    Transcript driveTranscript = transcriptWith(drive, 9);
    driveTranscript.contentSourceId = 5;

    const QList<Case> cases{
        {"processing",
         {.transcript = running},
         forTranscript(9),
         error("TRANSCRIPT_PROCESSING", true)},
        {"failed with a blank error",
         {.transcript = failedBlank},
         forTranscript(9),
         error("TRANSCRIPT_PROCESS_FAILED", true)},
        {"failed with its own error",
         {.transcript = failedText},
         forTranscript(9),
         error("ASR timed out", true)},
        {"failed with media plays",
         {.transcript = failedWithMedia},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderTranscriptPlayerState{
                 t, cdn(QStringLiteral("media/v.mp4")), true, {}};
         }},
        {"not found", {}, forTranscript(9), error("TRANSCRIPT_NOT_FOUND", false)},
        {"no media", {.transcript = noMedia}, forTranscript(9), error("MEDIA_NOT_FOUND", false)},
        {"cloud drive",
         {.transcript = driveTranscript},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderBaiduNetdiskPlayerState{QStringLiteral("31"), t, 5, std::nullopt};
         }},
        {"YouTube with an audio download, online",
         {.transcript = youtubeTranscript(), .record = audioDownload},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderYouTubePlayerState{QStringLiteral("dQw4w9WgXcQ"), std::nullopt,
                                                   std::nullopt, t};
         }},
        {"YouTube with an audio download, no connection",
         {.transcript = youtubeTranscript(),
          .record = audioDownload,
          .connection = {ConnectionKind::none}},
         forTranscript(9),
         localAudio},
        {"YouTube with an audio download, offline flag",
         {.transcript = youtubeTranscript(), .record = audioDownload, .offlineFlag = true},
         forTranscript(9),
         localAudio},
        {"YouTube with an audio download, local preferred",
         {.transcript = youtubeTranscript(), .record = audioDownload},
         forTranscript(9, true),
         localAudio},
        {"YouTube with an audio download, monitor failing counts as online",
         {.transcript = youtubeTranscript(), .record = audioDownload, .monitorFails = true},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderYouTubePlayerState{QStringLiteral("dQw4w9WgXcQ"), std::nullopt,
                                                   std::nullopt, t};
         }},
        {"YouTube with a video download",
         {.transcript = youtubeTranscript(), .record = videoDownload},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderTranscriptPlayerState{t, QStringLiteral("/dl/9.mp4"), true, {}};
         }},
        {"Bilibili page 2",
         {.transcript = bilibiliTranscript(2)},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderLinkPlayerState{
                 QStringLiteral("https://www.bilibili.com/video/BV1xx411c7mD?p=2"), std::nullopt, t,
                 std::nullopt, std::nullopt};
         }},
        {"Bilibili without a page",
         {.transcript = bilibiliTranscript(std::nullopt)},
         forTranscript(9),
         [](const Transcript &t) -> PlayerRenderState {
             return PlayerRenderLinkPlayerState{
                 QStringLiteral("https://www.bilibili.com/video/BV1xx411c7mD"), std::nullopt, t,
                 std::nullopt, std::nullopt};
         }},
        {"short video with nothing playable and a file path",
         {.transcript = douyin},
         forTranscript(9),
         error("LOCAL_FILE_NOT_FOUND", true)},
        {"subtitle audio without an Opus file",
         {.transcript = podcast},
         forTranscript(9),
         error("MEDIA_URL_NOT_FOUND", true)},
        {"episode-backed transcript without an address",
         {.transcript = episodeBacked},
         forTranscript(9),
         error("MEDIA_URL_NOT_FOUND", false)},
        {"a failed load other than not-found shows its message",
         {.transcript = running, .loadError = QStringLiteral("Network unreachable")},
         forTranscript(9),
         [](const Transcript &) -> PlayerRenderState {
             return PlayerRenderErrorState{QStringLiteral("Network unreachable"), std::nullopt};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Transcript expectedTranscript =
            c.setup.transcript ? served(*c.setup.transcript) : Transcript{};
        EXPECT_EQ(render(c.setup, c.request), c.expected(expectedTranscript));
    }
}

TEST_F(PlayerRenderTest, LocalFileSourceIsTouchedInTheImportCache)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("a.mp4"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("data");
    out.close();
    TranscriptMedia media;
    media.localFilePath = path;
    const Transcript transcript = transcriptWith(media, 9);
    EXPECT_EQ(render({.transcript = transcript}, forTranscript(9)),
              PlayerRenderState(
                  PlayerRenderTranscriptPlayerState{served(transcript), path, true, std::nullopt}));
    EXPECT_EQ(touched, QStringList{path});
}

TEST_F(PlayerRenderTest, RefreshDecidesAgainOncePlayable)
{
    TranscriptMedia video;
    video.video = QStringLiteral("media/v.mp4");
    const Transcript running = transcriptWith(video, 9, TranscriptStatus::running);
    std::unique_ptr<PlayerRenderCubit> cubit = makeCubit({.transcript = running});
    awaitTask(cubit->renderPlayer(forTranscript(9)));
    EXPECT_EQ(cubit->state(), PlayerRenderState(PlayerRenderErrorState{
                                  QStringLiteral("TRANSCRIPT_PROCESSING"), served(running)}));

    // Still running: the same error again, nothing else.
    awaitTask(cubit->refreshTranscriptStatus(QStringLiteral("9")));
    EXPECT_EQ(server.requestsTo("/transcript/9/with").size(), 2);

    const Transcript done = transcriptWith(video, 9);
    server.on("GET", "/transcript/9/with", {ServerResponse::envelope(done.toJson())});
    QList<QString> seen;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] {
        seen.append(toString(cubit->state()).section(QLatin1Char('('), 0, 0));
    });
    awaitTask(cubit->refreshTranscriptStatus(QStringLiteral("9")));
    EXPECT_EQ(seen, (QList<QString>{QStringLiteral("PlayerRenderState.loading"),
                                    QStringLiteral("PlayerRenderState.transcriptPlayer")}));

    // Gone from the server.
    server.on("GET", "/transcript/9/with", {ServerResponse::json(404, json::Object{})});
    awaitTask(cubit->refreshTranscriptStatus(QStringLiteral("9")));
    EXPECT_EQ(cubit->state(), PlayerRenderState(PlayerRenderErrorState{
                                  QStringLiteral("TRANSCRIPT_NOT_FOUND"), std::nullopt}));

    // A closed holder publishes nothing more.
    cubit->close();
    awaitTask(cubit->renderPlayer({.link = QStringLiteral("https://l.example/")}));
    EXPECT_TRUE(std::holds_alternative<PlayerRenderErrorState>(cubit->state()));
}

TEST(PlayerRenderStateText, NamesTheVariantAndItsFields)
{
    EXPECT_EQ(toString(PlayerRenderState(PlayerRenderInitialState{})),
              QStringLiteral("PlayerRenderState.initial()"));
    EXPECT_EQ(
        toString(PlayerRenderState(PlayerRenderErrorState{QStringLiteral("X"), std::nullopt})),
        QStringLiteral("PlayerRenderState.error(error: X, transcript: null)"));
    // The file page compares its handle by identity, and hashes it so.
    const auto file = std::make_shared<const QFile>(QStringLiteral("/m/a.mp4"));
    EXPECT_EQ(qHash(PlayerRenderFilePlayerState{file}), qHash(PlayerRenderFilePlayerState{file}));
    EXPECT_NE(PlayerRenderFilePlayerState{file},
              PlayerRenderFilePlayerState{std::make_shared<const QFile>(file->fileName())});
    EXPECT_EQ(qHash(PlayerRenderLoadingState{}), qHash(PlayerRenderLoadingState{}));
    EXPECT_EQ(PlayerRenderCubit::parseRouteId(QStringLiteral("0012")), 12);
    EXPECT_EQ(PlayerRenderCubit::parseRouteId(QStringLiteral("+1")), std::nullopt);
    EXPECT_EQ(PlayerRenderCubit::parseRouteId(QStringLiteral("1.5")), std::nullopt);
}

} // namespace
} // namespace velmo::testing
