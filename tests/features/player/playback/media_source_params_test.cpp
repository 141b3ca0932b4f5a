#include "playback_test_support.h"

#include "features/player/cubit/media_source_params.h"

namespace velmo::testing {
namespace {

MediaSourceParams paramsOf(MediaType type, QString mediaUrl)
{
    MediaSourceParams params;
    params.mediaType = type;
    params.mediaUrl = std::move(mediaUrl);
    params.duration = 60;
    params.languageHints = {QStringLiteral("en"), QStringLiteral("ja")};
    return params;
}

TEST(MediaSourceParams, InitialThumbnail)
{
    MediaSourceParams youtube = paramsOf(MediaType::youtube, QStringLiteral("  dQw4w9WgXcQ "));
    EXPECT_EQ(youtube.initialThumbnailUrl(),
              QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
    youtube.thumbnailUrl = QString();
    EXPECT_EQ(youtube.initialThumbnailUrl(),
              QStringLiteral("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg"));
    youtube.youtubeVideo = YouTubeVideoSummary{QStringLiteral("dQw4w9WgXcQ"), std::nullopt, 60,
                                               QStringLiteral("https://img.example/mq.jpg")};
    EXPECT_EQ(youtube.initialThumbnailUrl(), QStringLiteral("https://img.example/mq.jpg"));
    youtube.thumbnailUrl = QStringLiteral("https://img.example/cover.jpg");
    EXPECT_EQ(youtube.initialThumbnailUrl(), QStringLiteral("https://img.example/cover.jpg"));

    EXPECT_EQ(paramsOf(MediaType::youtube, QStringLiteral("   ")).initialThumbnailUrl(),
              std::nullopt);
    EXPECT_EQ(paramsOf(MediaType::audio, QStringLiteral("a.mp3")).initialThumbnailUrl(),
              std::nullopt);
}

TEST(MediaSourceParams, LocalFile)
{
    MediaSourceParams audio = paramsOf(MediaType::audio, QStringLiteral("/music/a.mp3"));
    EXPECT_TRUE(audio.isLocalFile());
    audio.contentId = 3;
    EXPECT_TRUE(audio.isLocalFile());
    audio.episodeId = 4;
    EXPECT_FALSE(audio.isLocalFile());

    EXPECT_FALSE(paramsOf(MediaType::youtube, QStringLiteral("id")).isLocalFile());
    MediaSourceParams linked = paramsOf(MediaType::video, QStringLiteral("https://x/v.mp4"));
    linked.linkImport = LinkImportResponse{};
    EXPECT_FALSE(linked.isLocalFile());
    MediaSourceParams drive = paramsOf(MediaType::video, QStringLiteral("https://x/v.mp4"));
    drive.baiduNetdiskImport = BaiduNetdiskImportResponse{};
    EXPECT_FALSE(drive.isLocalFile());
}

TEST(MediaSourceParams, EqualityCopiesAndText)
{
    const MediaSourceParams params = paramsOf(MediaType::audio, QStringLiteral("a.mp3"));
    MediaSourceParams reordered = params;
    reordered.languageHints = {QStringLiteral("ja"), QStringLiteral("en")};
    EXPECT_NE(params, reordered);
    EXPECT_EQ(params, paramsOf(MediaType::audio, QStringLiteral("a.mp3")));
    EXPECT_EQ(qHash(params), qHash(paramsOf(MediaType::audio, QStringLiteral("a.mp3"))));

    const MediaSourceParams ranged = params.withTranscriptionRange(TranscriptionRange{0, 5000});
    EXPECT_EQ(ranged.transcriptionRange, (TranscriptionRange{0, 5000}));
    EXPECT_EQ(ranged.withTranscriptionRange(std::nullopt), params);
    EXPECT_TRUE(
        params.toString().startsWith(u"MediaSourceParams(mediaUrl: a.mp3, mediaType: audio"))
        << params.toString().toStdString();

    const MediaSourceResult result{QStringLiteral("/tmp/a.opus"), std::nullopt, 12.5, false};
    EXPECT_EQ(result.withThumbnailPath(QStringLiteral("t.jpg")).thumbnailPath,
              QStringLiteral("t.jpg"));
    EXPECT_EQ(result.toString(), QStringLiteral("MediaSourceResult(filePath: /tmp/a.opus, "
                                                "thumbnailPath: null, duration: 12.5, "
                                                "needsConversion: false)"));
}

} // namespace
} // namespace velmo::testing
