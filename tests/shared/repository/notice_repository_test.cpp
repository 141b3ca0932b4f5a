// What the server configures or announces, against the loopback server: the YouTube key and
// audio-stream ranking, media file types, WeCom contacts, the transcription audio settings and
// their time limit on the fake clock, link information, announcements and the changelog.

#include "repository_test_support.h"
#include "shared/repository/announcement_repository.h"
#include "shared/repository/changelog_repository.h"
#include "shared/repository/config_repository.h"
#include "shared/repository/helper_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::rejection;
using testing::ServerResponse;

json::Object announcementJson(qint64 id)
{
    Announcement announcement;
    announcement.id = id;
    announcement.key = QStringLiteral("k%1").arg(id);
    announcement.title = QStringLiteral("New");
    return announcement.toJson();
}

YoutubeAudioCandidateMetadata candidate(const char *id, std::optional<QString> language)
{
    YoutubeAudioCandidateMetadata metadata;
    metadata.candidateId = QString::fromLatin1(id);
    metadata.tag = 140;
    metadata.kind = QStringLiteral("audioOnly");
    metadata.trackLanguage = std::move(language);
    metadata.container = QStringLiteral("mp4");
    metadata.bytes = 1024;
    return metadata;
}

json::Object rankingJson()
{
    return json::Object{{"policyVersion", 2}, {"candidateIds", json::Array{"1", "0"}}};
}

class NoticeRepositoryTest : public testing::RepositoryFixture
{
protected:
    ConfigRepository config() const { return ConfigRepository(*client); }
    HelperRepository helper() const { return HelperRepository(*client); }
    AnnouncementRepository announcements() const { return AnnouncementRepository(*client); }
    ChangelogRepository changelog() const { return ChangelogRepository(*client); }
};

TEST_F(NoticeRepositoryTest, RequestsOnTheWire)
{
    const auto ignoring = [](auto call) {
        return [call] {
            try {
                call();
            } catch (const PlainException &) {
            }
        };
    };
    const QList<YoutubeAudioCandidateMetadata> candidates{candidate("0", QStringLiteral("en")),
                                                          candidate("1", std::nullopt)};
    testing::expectRequests(
        server,
        {{"YouTube key",
          [&] { awaitTask(config().getYoutubeApiKey()); },
          {"GET", "/config/youtube-api-key", ""}},
         {"media file types",
          [&] { awaitTask(config().getMediaFileTypeConfig()); },
          {"GET", "/config/media-file-types", ""}},
         {"WeCom", [&] { awaitTask(config().getWeComConfig()); }, {"GET", "/config/wecom", ""}},
         {"transcription audio",
          [&] { awaitTask(config().getTranscriptionAudioConfig()); },
          {"GET", "/config/transcription-audio", ""}},
         {"ranking",
          ignoring([&] {
              awaitTask(config().rankYoutubeAudioCandidates(
                  CancelToken(), candidates, {QStringLiteral("en"), QStringLiteral("ja")},
                  QStringLiteral("vid1")));
          }),
          {"POST", "/config/yt-audio-candidates/rank",
           "{\"videoId\":\"vid1\",\"languageHints\":[\"en\",\"ja\"],\"candidates\":["
           "{\"candidateId\":\"0\",\"tag\":140,\"kind\":\"audioOnly\",\"trackLanguage\":\"en\","
           "\"container\":\"mp4\",\"bytes\":1024},"
           "{\"candidateId\":\"1\",\"tag\":140,\"kind\":\"audioOnly\",\"trackLanguage\":null,"
           "\"container\":\"mp4\",\"bytes\":1024}]}"}},
         {"link info",
          ignoring([&] {
              awaitTask(helper().getLinkInfo(QStringLiteral("https://youtu.be/x?t=1&a b")));
          }),
          {"GET", "/helper/link-info?url=https%3A%2F%2Fyoutu.be%2Fx%3Ft%3D1%26a%20b&serverMedia=1",
           ""}},
         {"announcements",
          [&] { awaitTask(announcements().getActive()); },
          {"GET", "/announcement/active?platform=windows", ""}},
         {"dismissal",
          [&] { awaitTask(announcements().dismiss(12)); },
          {"POST", "/announcement/12/dismiss", "{}"}},
         {"changelog", [&] { awaitTask(changelog().getChangelog()); }, {"GET", "/changelog", ""}}},
        [](const RecordedRequest &) { return rejection("refused"); });
}

TEST_F(NoticeRepositoryTest, YoutubeKeyIsEmptyWithoutOne)
{
    server.on("GET", "/config/youtube-api-key",
              {ServerResponse::envelope(json::Object{{"apiKey", "AIza-1"}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Object{{"apiKey", nullptr}}), rejection(),
               ServerResponse::envelope(json::Value(nullptr)),
               ServerResponse::envelope(json::Object{{"apiKey", 3}})});
    EXPECT_EQ(awaitTask(config().getYoutubeApiKey()), QStringLiteral("AIza-1"));
    for (const char *missing : {"no key", "null key", "rejected", "null data"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(awaitTask(config().getYoutubeApiKey()), QString());
    }
    // A key that is no text reaches the caller as a type error.
    EXPECT_THROW(awaitTask(config().getYoutubeApiKey()), json::TypeError);
}

TEST_F(NoticeRepositoryTest, MediaFileTypesFallBackToTheBuiltInLists)
{
    server.on("GET", "/config/media-file-types",
              {ServerResponse::envelope(json::Object{{"audioExtensions", json::Array{".FLAC"}}}),
               rejection(), ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_EQ(awaitTask(config().getMediaFileTypeConfig()).audioExtensions,
              QStringList{QStringLiteral("flac")});
    const QStringList video =
        QStringLiteral("mp4 m4v mov avi wmv flv webm mkv mpeg mpg 3gp 3g2 ts mxf").split(u' ');
    const QStringList audio =
        QStringLiteral("mp3 wav aac flac ogg m4a wma aiff alac opus").split(u' ');
    const QStringList image =
        QStringLiteral("jpg jpeg png heic heif webp bmp gif tiff tif").split(u' ');
    for (const char *failure : {"rejected", "null data"}) {
        SCOPED_TRACE(failure);
        const MediaFileTypeConfig fallback = awaitTask(config().getMediaFileTypeConfig());
        EXPECT_EQ(fallback.videoExtensions, video);
        EXPECT_EQ(fallback.audioExtensions, audio);
        EXPECT_EQ(fallback.bookExtensions, QStringList{QStringLiteral("epub")});
        EXPECT_EQ(fallback.imageExtensions, image);
        EXPECT_EQ(fallback.textImportExtensions, QStringLiteral("txt docx pdf").split(u' '));
    }
}

TEST_F(NoticeRepositoryTest, WeComConfigOrNothing)
{
    const WeComConfig wecom{QStringLiteral("corp"),
                            QStringLiteral("kf"),
                            QStringLiteral("https://work.example/kf"),
                            std::nullopt,
                            {}};
    server.on("GET", "/config/wecom",
              {ServerResponse::envelope(wecom.toJson()), rejection(),
               ServerResponse::envelope(json::Object{{"corpId", 1}})});
    EXPECT_EQ(awaitTask(config().getWeComConfig()), wecom);
    EXPECT_EQ(awaitTask(config().getWeComConfig()), std::nullopt);
    EXPECT_EQ(awaitTask(config().getWeComConfig()), std::nullopt);
}

TEST_F(NoticeRepositoryTest, TranscriptionAudioSettingsAreReadKeyByKey)
{
    server.on("GET", "/config/transcription-audio",
              {ServerResponse::envelope(json::Object{{"channelMixMode", "left_only"},
                                                     {"targetLufs", nullptr},
                                                     {"maxGainDb", 12},
                                                     {"opusBitrateKbps", 48.9}}),
               ServerResponse::envelope(json::Object{{"channelMixMode", "LEFT_ONLY"}}),
               ServerResponse::envelope(json::Object{{"targetLufs", "-14"}}), rejection()});
    TranscriptionAudioConfig expected;
    expected.channelMixMode = TranscriptionAudioChannelMixMode::leftOnly;
    expected.maxGainDb = 12.0;
    expected.opusBitrateKbps = 48;
    EXPECT_EQ(awaitTask(config().getTranscriptionAudioConfig()), expected);
    for (const char *fallback : {"unknown mix mode", "loudness as text", "rejected"}) {
        SCOPED_TRACE(fallback);
        EXPECT_EQ(awaitTask(config().getTranscriptionAudioConfig()), TranscriptionAudioConfig());
    }
    const TranscriptionAudioConfig defaults;
    EXPECT_EQ(defaults.channelMixMode, TranscriptionAudioChannelMixMode::monoDownmix);
    EXPECT_EQ(defaults.opusBitrateKbps, 32);
    EXPECT_EQ(defaults.targetLufs, -14.0);
    EXPECT_EQ(defaults.limiterCeilingDb, -1.5);
    EXPECT_EQ(defaults.maxGainDb, 24.0);
    EXPECT_EQ(defaults.silenceLufs, -50.0);
    EXPECT_EQ(defaults.minAppliedGainDb, 0.5);
}

TEST_F(NoticeRepositoryTest, TranscriptionAudioSettingsAnsweredLateGiveTheDefaults)
{
    const json::Object settings{{"opusBitrateKbps", 64}, {"targetLufs", -16.0}};
    server.on("GET", "/config/transcription-audio",
              {ServerResponse::held(ServerResponse::envelope(settings))});
    auto task = config().getTranscriptionAudioConfig();
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(ConfigRepository::kTranscriptionAudioTimeLimit);
    clock.advance(1s);
    const TranscriptionAudioConfig late = awaitTask(std::move(task));
    EXPECT_EQ(late.opusBitrateKbps, 32);
    EXPECT_EQ(late.targetLufs, -14.0);
    // The request was left to finish; its answer goes nowhere.
    EXPECT_EQ(server.releaseHeld(), 1);
    EXPECT_TRUE(testing::waitUntil([this] { return server.heldCount() == 0; }, 5000));
}

TEST_F(NoticeRepositoryTest, RankingHonoursItsTokenAndNeedsAPolicyVersion)
{
    server.on("POST", "/config/yt-audio-candidates/rank",
              {ServerResponse::envelope(rankingJson()),
               ServerResponse::envelope(json::Object{{"candidateIds", json::Array{"1"}}}),
               ServerResponse::envelope(
                   json::Object{{"policyVersion", 2}, {"candidateIds", json::Array{1}}}),
               rejection("")});
    const auto rank = [this](CancelToken token) {
        return awaitTask(
            config().rankYoutubeAudioCandidates(token, {candidate("0", std::nullopt)}, {}, {}));
    };
    EXPECT_EQ(rank(CancelToken()).candidateIds,
              (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    for (const char *unreadable : {"no policy version", "ids that are no text"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_TRUE(
            plainMessage([&] { rank(CancelToken()); }).startsWith(QStringLiteral("未知错误: ")));
    }
    EXPECT_EQ(plainMessage([&] { rank(CancelToken()); }),
              QStringLiteral("Failed to rank YouTube audio candidates"));

    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(rank(cancelled), RequestCancelledError);

    server.on("POST", "/config/yt-audio-candidates/rank",
              {ServerResponse::stream("application/json")});
    CancelToken during;
    auto task = config().rankYoutubeAudioCandidates(during, {}, {}, {});
    ASSERT_NE(server.waitForStream(), nullptr);
    during.cancel();
    EXPECT_THROW(awaitTask(std::move(task)), RequestCancelledError);
}

TEST_F(NoticeRepositoryTest, LinkInfoIsReadOrMissing)
{
    offline = true; // the server error is not retried
    server.on("GET", "/helper/link-info",
              {ServerResponse::envelope(json::Object{{"platform", "youtube"},
                                                     {"resourceType", "video"},
                                                     {"serverManaged", true},
                                                     {"youtubeVideoId", "abc"}}),
               ServerResponse::envelope(json::Object{{"serverManaged", "true"}}),
               ServerResponse::json(404, json::Object{{"message", "unknown link"}}),
               ServerResponse::json(500, json::Object{{"message", "broken"}}), rejection(""),
               ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_EQ(awaitTask(helper().getLinkInfo(QStringLiteral("l"))),
              (LinkInfo{QStringLiteral("youtube"), QStringLiteral("video"), true,
                        QStringLiteral("abc")}));
    EXPECT_EQ(awaitTask(helper().getLinkInfo(QStringLiteral("l"))), LinkInfo());
    EXPECT_EQ(awaitTask(helper().getLinkInfo(QStringLiteral("l"))), std::nullopt);
    EXPECT_EQ(plainMessage([&] { awaitTask(helper().getLinkInfo(QStringLiteral("l"))); }),
              QStringLiteral("broken"));
    EXPECT_EQ(plainMessage([&] { awaitTask(helper().getLinkInfo(QStringLiteral("l"))); }),
              QStringLiteral("Failed to get link info"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(helper().getLinkInfo(QStringLiteral("l")));
                }).startsWith(QStringLiteral("未知错误: ")));

    const auto unreachable = unreachableClient();
    EXPECT_THROW(awaitTask(HelperRepository(*unreachable).getLinkInfo(QStringLiteral("l"))),
                 PlainException);
    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(awaitTask(helper().getLinkInfo(QStringLiteral("l"), cancelled)),
                 RequestCancelledError);
}

TEST_F(NoticeRepositoryTest, AnnouncementsKeepTheirObjectsInOrder)
{
    server.on("GET", "/announcement/active",
              {ServerResponse::envelope(json::Array{3, announcementJson(1), announcementJson(2)}),
               ServerResponse::envelope(announcementJson(1)),
               ServerResponse::envelope(json::Value(nullptr)), rejection(),
               ServerResponse::envelope(json::Array{json::Object{{"id", 1}}})});
    const QList<Announcement> active = awaitTask(announcements().getActive());
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active[0].id, 1);
    EXPECT_EQ(active[1].id, 2);
    for (const char *empty : {"object", "null data", "rejected", "unreadable element"}) {
        SCOPED_TRACE(empty);
        EXPECT_TRUE(awaitTask(announcements().getActive()).isEmpty());
    }
}

TEST_F(NoticeRepositoryTest, DismissalTellsWhetherTheServerTookIt)
{
    server.on("POST", "/announcement/12/dismiss",
              {ServerResponse::envelope(json::Object{}), rejection(),
               ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_TRUE(awaitTask(announcements().dismiss(12)));
    EXPECT_FALSE(awaitTask(announcements().dismiss(12)));
    EXPECT_FALSE(awaitTask(announcements().dismiss(12)));
    for (const RecordedRequest &request : server.requests())
        EXPECT_EQ(request.body, QByteArray("{}"));
}

TEST_F(NoticeRepositoryTest, ChangelogOrNothing)
{
    Changelog notes;
    notes.appVersion = QStringLiteral("2.3.4");
    notes.changelogs = {QStringLiteral("Faster import")};
    server.on("GET", "/changelog",
              {ServerResponse::envelope(notes.toJson()), rejection(),
               ServerResponse::envelope(json::Value(nullptr)),
               ServerResponse::envelope(json::Object{{"changelogs", json::Array{}}})});
    EXPECT_EQ(awaitTask(changelog().getChangelog()), notes);
    for (const char *failure : {"rejected", "null data", "unreadable"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(awaitTask(changelog().getChangelog()), std::nullopt);
    }
}

} // namespace
} // namespace velmo
