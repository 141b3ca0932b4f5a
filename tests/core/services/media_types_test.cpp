// Media types by extension, the fixed upload content types, and the cached file-type
// configuration against the loopback server.

#include "core/api_client/api_test_support.h"
#include "core/services/converter_utils.h"
#include "core/services/media_file_type_config_service.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using testing::awaitTask;
using testing::ServerResponse;

TEST(Converter, TellsExtensionTypeAndContentType)
{
    const MediaFileTypeConfig config = MediaFileTypeConfig::builtIn();
    const struct
    {
        const char *input;
        std::optional<const char *> extension;
        MediaType type;
        std::optional<const char *> contentType;
    } cases[] = {
        {"https://cdn.example/a/b.MP4?x=1#t", "mp4", MediaType::video, "video/mp4"},
        {"https://host.mp3/path/file", std::nullopt, MediaType::unknown, std::nullopt},
        {"C:\\Users\\me\\clip.M4A", "m4a", MediaType::audio, "audio/mp4"},
        {"C:/Users/me/clip.mkv", "mkv", MediaType::video, "video/x-matroska"},
        {"C:\\a.b\\file", "b\\file", MediaType::unknown, std::nullopt},
        {"noextension", std::nullopt, MediaType::unknown, std::nullopt},
        {"   ", std::nullopt, MediaType::unknown, std::nullopt},
        {"", std::nullopt, MediaType::unknown, std::nullopt},
        {"song.opus", "opus", MediaType::audio, "audio/ogg"},
        {"book.epub", "epub", MediaType::unknown, std::nullopt},
        {"photo.HEIC", "heic", MediaType::image, std::nullopt},
        {"/x/clip.ts", "ts", MediaType::video, "video/mp2t"},
        {"/x/master.mxf", "mxf", MediaType::video, "application/mxf"},
        {"trailing.", std::nullopt, MediaType::unknown, std::nullopt},
        {"name.mp3?download=1", "mp3", MediaType::audio, "audio/mpeg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        const std::optional<QString> extension = Converter::extractFileExtension(input);
        EXPECT_EQ(extension,
                  c.extension ? std::optional(QString::fromUtf8(*c.extension)) : std::nullopt);
        EXPECT_EQ(Converter::detectMediaType(input, config), c.type);
        EXPECT_EQ(Converter::mediaContentType(input),
                  c.contentType ? std::optional(QString::fromUtf8(*c.contentType)) : std::nullopt);
    }

    MediaFileTypeConfig noVideo = config;
    noVideo.videoExtensions.clear();
    EXPECT_EQ(Converter::detectMediaType(u"clip.mp4"_s, noVideo), MediaType::unknown);
}

class MediaFileTypeConfigServiceTest : public testing::ApiClientFixture
{};

TEST_F(MediaFileTypeConfigServiceTest, KeepsTheFirstAnswerEvenAFailedOneUntilForced)
{
    server.on("GET", "/config/media-file-types",
              {ServerResponse::json(200, json::Object{{"success", false}, {"message", "nope"}}),
               ServerResponse::envelope(json::Object{{"videoExtensions", json::Array{"mp4"}},
                                                     {"audioExtensions", json::Array{".MP3"}}})});
    MediaFileTypeConfigService service(*client);
    EXPECT_EQ(service.cachedConfig().audioExtensions,
              MediaFileTypeConfig::builtIn().audioExtensions);

    awaitTask(service.warmUp());
    const MediaFileTypeConfig again = awaitTask(service.getConfig());
    EXPECT_EQ(server.requestsTo("/config/media-file-types").size(), 1);
    EXPECT_EQ(again.audioExtensions, MediaFileTypeConfig::builtIn().audioExtensions);
    EXPECT_TRUE(service.hasFetched());
    EXPECT_EQ(service.cachedConfig().audioExtensions,
              MediaFileTypeConfig::builtIn().audioExtensions);

    const MediaFileTypeConfig refreshed = awaitTask(service.getConfig(true));
    EXPECT_EQ(server.requestsTo("/config/media-file-types").size(), 2);
    EXPECT_EQ(refreshed.audioExtensions, QStringList{u"mp3"_s});
    EXPECT_EQ(service.detectMediaType(u"a.MP3"_s), MediaType::audio);
    EXPECT_EQ(service.detectMediaType(u"a.wav"_s), MediaType::unknown);
}

} // namespace
} // namespace velmo
