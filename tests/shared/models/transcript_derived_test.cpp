#include "model_test_support.h"

#include "core/config/environment.h"
#include "shared/models/transcript/transcript.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmo;
using namespace velmo::testing;

namespace {

// A transcript of the given members, beside id and name; `media` and `episode` hold the members
// of those records beside their required ones.
struct Parts
{
    std::string transcript;
    std::string media;
    std::string episode;
};

Transcript transcriptOf(const Parts &parts)
{
    std::string text = R"({"id":7,"name":"River")";
    if (!parts.transcript.empty())
        text += "," + parts.transcript;
    if (!parts.media.empty())
        text +=
            R"(,"media":{"id":1,"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z",)" +
            parts.media + "}";
    if (!parts.episode.empty())
        text += R"(,"contentEpisode":{"id":17,"title":"Seventeen",)" + parts.episode + "}";
    text += "}";
    return Transcript::fromJson(json::parse(QByteArray::fromStdString(text)));
}

QString cdn(const char *path)
{
    return QStringLiteral("https://cdn.example.com/") + QString::fromUtf8(path);
}

const char *const kOfficialEpisode =
    R"("audioUrl":"/content-source/42/17","opusUrl":"media/a.opus","source":{"id":42,"name":"Club","sourceKind":"official"})";

} // namespace

class TranscriptDerived : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnvironmentStore::install(Environment::parse("ALI_CDN_URL=https://cdn.example.com\n"));
    }
    void TearDown() override { EnvironmentStore::clear(); }
};

TEST_F(TranscriptDerived, ListeningNeedsASucceededTranscriptWithOpusAudio)
{
    const Transcript fromEpisode = transcriptOf(
        {R"("status":"SUCCEEDED")", R"("opus":"   ")", R"("opusUrl":"  episodes/17.opus  ")"});
    EXPECT_TRUE(fromEpisode.canUseForListen());
    EXPECT_EQ(fromEpisode.listenOpusUrl(), cdn("episodes/17.opus"));

    const Transcript running =
        transcriptOf({R"("status":"RUNNING")", R"("opus":"media/a.opus")", ""});
    EXPECT_FALSE(running.canUseForListen());
    EXPECT_FALSE(running.toListenMediaItem(std::nullopt).has_value());
    EXPECT_FALSE(transcriptOf({R"("status":"SUCCEEDED")", "", ""}).canUseForListen());
}

TEST_F(TranscriptDerived, ListenDurationTakesTheFirstPresentLength)
{
    const struct
    {
        Parts parts;
        qint64 seconds;
    } cases[] = {
        {{"", R"("duration":0,"audioDuration":300)", ""}, 0},
        {{"", R"("audioDuration":300,"videoDuration":310)", ""}, 300},
        {{"", R"("opus":"a")", R"("duration":90.5)"}, 91},
        {{"", "", R"("duration":90.4)"}, 90},
        {{"", "", ""}, 0},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(transcriptOf(entry.parts).listenDuration().count(), entry.seconds)
            << entry.parts.media << entry.parts.episode;
}

TEST_F(TranscriptDerived, PlaybackAudioOfAnOfficialEpisodeIsTheEpisodeAudio)
{
    const struct
    {
        const char *name;
        Parts parts;
        std::optional<QString> url;
    } cases[] = {
        {"official episode with the transcript's own audio",
         {"", R"("opus":"media/a.opus")", kOfficialEpisode},
         cdn("content-source/42/17")},
        {"same episode with a video",
         {"", R"("opus":"media/a.opus")", std::string(kOfficialEpisode) + R"(,"videoUrl":"v.mp4")"},
         cdn("media/a.opus")},
        {"episode opus elsewhere",
         {"", R"("opus":"media/b.opus")", kOfficialEpisode},
         cdn("media/b.opus")},
        {"user-imported source",
         {R"("contentSource":{"id":42,"name":"Mine","sourceKind":"user_imported"})",
          R"("opus":"media/a.opus")",
          R"("audioUrl":"/content-source/42/17","opusUrl":"media/a.opus")"},
         cdn("media/a.opus")},
        {"legacy system source of the episode",
         {"", R"("opus":"media/a.opus")",
          R"("audioUrl":"/content-source/42/17","opusUrl":"media/a.opus","source":{"id":42,"name":"Club","userId":"  "})"},
         cdn("content-source/42/17")},
        {"no owning source",
         {"", R"("opus":"media/a.opus")",
          R"("audioUrl":"/content-source/42/17","opusUrl":"media/a.opus")"},
         cdn("media/a.opus")},
        {"no media opus", {"", R"("opus":"  ")", kOfficialEpisode}, std::nullopt},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(transcriptOf(entry.parts).playbackAudioUrl(), entry.url) << entry.name;
}

TEST_F(TranscriptDerived, ListenMediaItem)
{
    const Transcript transcript = transcriptOf(
        {R"("status":"SUCCEEDED","collectionId":12,"collection":{"id":12,"name":"Stories","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","isPublic":false},"contentSource":{"id":42,"name":"Club","sourceKind":"official"})",
         R"("opus":"media/a.opus","duration":1834)",
         R"("coverUrl":"covers/17.jpg","audioUrl":"/content-source/42/17","opusUrl":"media/a.opus")"});
    const ListenMediaItem item = *transcript.toListenMediaItem(QStringLiteral("   "));
    EXPECT_EQ(item.id, cdn("content-source/42/17"));
    EXPECT_EQ(item.title, QStringLiteral("River"));
    EXPECT_EQ(item.artist, QStringLiteral("Stories"));
    EXPECT_EQ(item.duration.count(), 1834);
    EXPECT_EQ(item.artUri, QUrl(cdn("covers/17.jpg")));
    EXPECT_TRUE(item.playable);
    EXPECT_EQ(item.extras, (QVariantMap{{QStringLiteral("transcriptId"), QStringLiteral("7")},
                                        {QStringLiteral("collectionId"), QStringLiteral("12")}}));

    const QString local = QStringLiteral("file:///C:/offline/7/media.opus");
    EXPECT_EQ(transcript.toListenMediaItem(local)->id, local);

    // An empty media cover does not fall back to the episode's; the source names the artist.
    const Transcript noCollection =
        transcriptOf({R"("status":"SUCCEEDED","contentSource":{"id":42,"name":"Club"})",
                      R"("opus":"media/a.opus","cover":"")", R"("coverUrl":"covers/17.jpg")"});
    const ListenMediaItem plain = *noCollection.toListenMediaItem(std::nullopt);
    EXPECT_FALSE(plain.artUri.has_value());
    EXPECT_EQ(plain.artist, QStringLiteral("Club"));
    EXPECT_FALSE(plain.extras.value(QStringLiteral("collectionId")).isValid());
}

TEST_F(TranscriptDerived, PrimaryLanguageAndExpressionHighlights)
{
    const struct
    {
        const char *hints;
        std::optional<QString> primary;
        std::optional<QString> expressionCode;
        std::optional<bool> highlights;
    } cases[] = {
        {R"(["  ", " en-US "])", QStringLiteral("en-US"), QStringLiteral("en"), true},
        {R"(["ko_KR"])", QStringLiteral("ko_KR"), QStringLiteral("ko"), true},
        {R"(["EN"])", QStringLiteral("EN"), QStringLiteral("en"), true},
        {R"(["fr"])", QStringLiteral("fr"), std::nullopt, false},
        {R"(["", "\ufeff"])", std::nullopt, std::nullopt, std::nullopt},
        {"[]", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &entry : cases) {
        const Transcript transcript =
            transcriptOf({std::string(R"("languageHints":)") + entry.hints, "", ""});
        SCOPED_TRACE(entry.hints);
        EXPECT_EQ(transcript.primaryLanguageHint(), entry.primary);
        const std::optional<ExpressionCatalogLanguage> language = transcript.expressionLanguage();
        EXPECT_EQ(language ? std::optional<QString>(language->code) : std::nullopt,
                  entry.expressionCode);
        EXPECT_EQ(transcript.supportsExpressionHighlights(), entry.highlights);
    }

    // The catalog in force decides.
    ExpressionTypeConfig::setCatalog({2, {{QStringLiteral("fr"), {QStringLiteral("chunk")}}}, {}});
    EXPECT_EQ(transcriptOf({R"("languageHints":["fr-CA"])", "", ""}).supportsExpressionHighlights(),
              true);
    EXPECT_EQ(transcriptOf({R"("languageHints":["en"])", "", ""}).supportsExpressionHighlights(),
              false);
    ExpressionTypeConfig::setCatalog(ExpressionCatalog::builtIn());
}

TEST_F(TranscriptDerived, KindOfContent)
{
    EXPECT_TRUE(transcriptOf({R"("type":"web_article","status":"FAILED")", "", ""})
                    .needsArticleProcessing());
    EXPECT_FALSE(transcriptOf({R"("type":"web_article","status":"SUCCEEDED")", "", ""})
                     .needsArticleProcessing());
    EXPECT_TRUE(
        transcriptOf({R"("type":"web_article","status":"SUCCEEDED")", "", ""}).isWebArticle());
    EXPECT_TRUE(
        transcriptOf(
            {R"("type":"epub","book":{"id":1,"transcriptId":7,"title":"River","source":"web_article"})",
             "", ""})
            .isWebArticle());
    EXPECT_FALSE(
        transcriptOf(
            {R"("type":"epub","book":{"id":1,"transcriptId":7,"title":"River","source":"upload"})",
             "", ""})
            .isWebArticle());

    for (const char *type : {"epub", "web_article", "audiobook", "pdf"})
        EXPECT_TRUE(
            transcriptOf({std::string(R"("type":")") + type + "\"", "", ""}).isReaderContent())
            << type;
    for (const char *type : {"video", "audio", "youtube", "EPUB"})
        EXPECT_FALSE(
            transcriptOf({std::string(R"("type":")") + type + "\"", "", ""}).isReaderContent())
            << type;
}

TEST_F(TranscriptDerived, RemoteSourceAndCloudCopy)
{
    const struct
    {
        const char *name;
        Parts parts;
        bool remote;
    } remote[] = {
        {"empty YouTube id", {"", R"("youtubeVideoId":"")", ""}, true},
        {"Bilibili id", {"", R"("bilibiliVideoId":"BV1")", ""}, true},
        {"podcast", {"", R"("applePodcastUrl":"https://podcasts.example.com/e")", ""}, true},
        {"episode id", {R"("contentEpisodeId":17)", "", ""}, true},
        {"empty link alone", {"", R"("linkUrl":"")", ""}, false},
        {"link", {"", R"("linkUrl":"https://www.example.org/a")", ""}, true},
        {"local file", {"", R"("localFilePath":"C:/a.mp4")", ""}, false},
    };
    for (const auto &entry : remote)
        EXPECT_EQ(transcriptOf(entry.parts).isRemoteSource(), entry.remote) << entry.name;

    const struct
    {
        const char *name;
        const char *media;
        bool key;
        bool pending;
    } cloud[] = {
        {"blank audio is a key", R"("audio":" ","uploadId":"u1")", true, false},
        {"failed upload", R"("status":"FAILED","uploadId":"u1")", false, false},
        {"blank upload id", R"("uploadId":"   ")", false, false},
        {"open upload", R"("status":"UPLOADING","uploadId":"u1")", false, true},
        {"empty video", R"("video":"","uploadId":"u1")", false, true},
    };
    for (const auto &entry : cloud) {
        const Transcript transcript = transcriptOf({"", entry.media, ""});
        EXPECT_EQ(transcript.hasCloudSyncMediaKey(), entry.key) << entry.name;
        EXPECT_EQ(transcript.hasPendingCloudSyncUpload(), entry.pending) << entry.name;
    }
    EXPECT_FALSE(transcriptOf({}).hasPendingCloudSyncUpload());
}

TEST_F(TranscriptDerived, OriginalSourceUrl)
{
    const struct
    {
        const char *name;
        Parts parts;
        std::optional<QString> url;
    } cases[] = {
        {"episode video page",
         {"", R"("linkUrl":"https://l")",
          R"("originalVideoUrl":"https://v","originalAudioUrl":"https://a")"},
         QStringLiteral("https://v")},
        {"episode audio",
         {"", "", R"("originalAudioUrl":"https://a")"},
         QStringLiteral("https://a")},
        {"empty video page does not fall back to audio",
         {"", R"("linkUrl":"https://l")",
          R"("originalVideoUrl":"","originalAudioUrl":"https://a")"},
         QStringLiteral("https://l")},
        {"YouTube",
         {"", R"("linkUrl":"","youtubeVideoId":"dQw4w9WgXcQ")", ""},
         QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")},
        {"Bilibili page",
         {"", R"("bilibiliVideoId":"BV1xx","bilibiliPageIndex":3)", ""},
         QStringLiteral("https://www.bilibili.com/video/BV1xx?p=3")},
        {"Bilibili",
         {"", R"("bilibiliVideoId":"BV1xx")", ""},
         QStringLiteral("https://www.bilibili.com/video/BV1xx")},
        {"podcast",
         {"", R"("applePodcastUrl":"https://podcasts.example.com/e")", ""},
         QStringLiteral("https://podcasts.example.com/e")},
        {"nothing", {"", R"("youtubeVideoId":"")", ""}, std::nullopt},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(transcriptOf(entry.parts).originalSourceUrl(), entry.url) << entry.name;
}

TEST(ContentSourceKind, OfficialByKindOrByMissingOwner)
{
    const struct
    {
        const char *source;
        bool legacy;
        bool official;
    } cases[] = {
        {R"({"id":1,"name":"a","sourceKind":"user_imported"})", true, false},
        {R"({"id":1,"name":"a","userId":"   "})", true, true},
        {R"({"id":1,"name":"a","userId":"u-1"})", false, false},
        {R"({"id":1,"name":"a","userId":"u-1","sourceKind":"official"})", false, true},
        {R"({"id":1,"name":"a","sourceKind":"partner"})", true, true},
    };
    for (const auto &entry : cases) {
        const ContentSource source = readJson<ContentSource>(entry.source);
        EXPECT_EQ(source.isLegacySystemSource(), entry.legacy) << entry.source;
        EXPECT_EQ(source.isOfficialManagedSource(), entry.official) << entry.source;
    }
}
