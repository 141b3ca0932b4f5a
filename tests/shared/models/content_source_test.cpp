#include "model_test_support.h"
#include "shared/models/content_source.h"
#include "shared/models/transcript/transcript.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

// A followed podcast as a source's page answers it: tags, translations, the newest episode and
// a page of episodes, each episode carrying its source again.
const char *const kSourcePage = R"({
  "id": 42, "name": "Morning Listening Club", "userId": "u-7", "sourceKind": "user_imported",
  "description": "Short stories read slowly.", "coverUrl": "covers/42.jpg",
  "language": "es", "difficulty": "upper-intermediate",
  "youtubeChannelId": null, "youtubePlaylistId": "PL123", "baiduNetdiskPath": null,
  "bilibiliCollectionId": null, "bilibiliBvid": null, "douyinMixId": null,
  "createdAt": "2024-11-02T08:00:00.000Z", "lastSyncAt": "2025-03-01T06:30:15.250123Z",
  "tags": [{"id": 3, "defaultName": "Stories", "defaultDescription": null,
            "translations": [{"language": "zh", "name": "故事", "description": "短篇"}]}],
  "minAge": 12, "maxAge": null, "uploader": "Club", "totalEpisodes": 128,
  "episodes": [
    {"id": 1700, "title": "The River Market", "description": null, "coverUrl": "covers/e1.jpg",
     "audioUrl": "/content-source/42/episodes/1700/audio", "videoUrl": null,
     "originalAudioUrl": "https://feeds.example.org/club/17.mp3", "originalVideoUrl": null,
     "linkPlatform": "youtube", "opusUrl": "media/a.opus", "publishedAt": "2025-02-27T12:00:00.000Z",
     "status": "unavailable", "duration": 1834.5,
     "source": {"id": 42, "name": "Morning Listening Club", "sourceKind": "official"},
     "viewCount": 981, "guid": "https://www.youtube.com/watch?v=abc", "userTranscriptId": 9001,
     "userTranscriptTotalPlayTime": 5400, "userTranscriptVocabularyReviewTime": 300,
     "userTranscriptWatchWithoutSubtitleTime": 600, "userTranscriptWatchWithSubtitleTime": 1200,
     "userTranscriptSentencePracticeTime": 900, "userTranscriptListenTime": 2100,
     "userTranscriptRetellingTime": 60, "baiduNetdiskFsId": 5000000000123, "baiduNetdiskCategory": 2,
     "translations": [{"language": "en", "title": "River market", "description": null, "summary": "A walk."}]}
  ],
  "latestEpisode": {"id": 1701, "title": "Night Train"},
  "subscriberCount": 5321,
  "translations": [{"language": "zh", "summary": "慢速朗读的短篇故事。"}],
  "defaultEpisodeSort": "published_desc", "userSortPreference": "name_asc",
  "showTranslation": false, "hasNewEpisodes": true, "newArrivalMarkedAt": "2025-03-02T00:00:00.000Z"
})";

} // namespace

TEST(ContentSource, SourcePageReadsAndWritesBackEqual)
{
    const ContentSource source = readJson<ContentSource>(kSourcePage);
    EXPECT_EQ(source.sourceKind, ContentSourceKind::userImported);
    EXPECT_EQ(source.difficulty, QStringLiteral("upper-intermediate"));
    EXPECT_EQ(source.tags->at(0).translations->at(0).name, QStringLiteral("故事"));
    EXPECT_EQ(source.showTranslation, false);
    EXPECT_EQ(source.lastSyncAt->microsecondsSinceEpoch() % 1000000, 250123);

    const ContentEpisode &episode = source.episodes->at(0);
    EXPECT_EQ(episode.status, ContentEpisodeStatus::unavailable);
    EXPECT_EQ(episode.baiduNetdiskFsId, 5'000'000'000'123);
    ASSERT_TRUE(episode.source);
    EXPECT_EQ(episode.source->name, QStringLiteral("Morning Listening Club"));
    EXPECT_TRUE(episode.source->isOfficialManagedSource());
    EXPECT_FALSE(source.isOfficialManagedSource());
    EXPECT_EQ(source.latestEpisode->title, QStringLiteral("Night Train"));

    // Written and read back: equal, nested sources, episodes and tags included, and the same
    // text once more.
    const QByteArray written = writtenText(source);
    const ContentSource again = ContentSource::fromJson(json::parse(written));
    EXPECT_EQ(again, source);
    EXPECT_EQ(writtenText(again), written);
    EXPECT_EQ(ContentTag::fromJson(json::Value(source.tags->at(0).toJson())), source.tags->at(0));

    // A changed copy of a nested episode makes the sources differ.
    ContentSource changed = source;
    ContentEpisode seen = changed.episodes->at(0);
    seen.userTranscriptListenTime += 1;
    changed.episodes = QList<ContentEpisode>{seen};
    EXPECT_NE(changed, source);
}

TEST(ContentSource, DefaultsNullsAndNumbers)
{
    const ContentSource bare = readJson<ContentSource>(R"({"id":1,"name":"a"})");
    const ContentSource nulls = readJson<ContentSource>(
        R"({"id":1,"name":"a","language":null,"difficulty":null,"totalEpisodes":null,"hasNewEpisodes":null})");
    ContentSource built;
    built.id = 1;
    built.name = QStringLiteral("a");
    EXPECT_EQ(bare, built);
    EXPECT_EQ(nulls, built);
    EXPECT_EQ(bare.language, QStringLiteral("en"));
    EXPECT_EQ(bare.difficulty, QStringLiteral("beginner"));
    EXPECT_EQ(bare.totalEpisodes, 0);
    EXPECT_FALSE(bare.hasNewEpisodes);
    EXPECT_FALSE(bare.showTranslation || bare.tags || bare.episodes || bare.translations);

    // Absent lists stay null and are written as null, not as empty lists.
    const json::Object written = bare.toJson();
    EXPECT_EQ(written.size(), 30u);
    EXPECT_TRUE(written.at("tags").is_null());
    EXPECT_TRUE(written.at("episodes").is_null());
    EXPECT_EQ(written.at("language"), json::Value("en"));

    const ContentEpisode episode =
        readJson<ContentEpisode>(R"({"id":7.9,"title":"t","duration":12})");
    EXPECT_EQ(episode.id, 7);
    EXPECT_EQ(episode.duration, 12.0);
    EXPECT_TRUE(episode.toJson().at("duration").is_double());
    EXPECT_EQ(episode.userTranscriptVocabularyReviewTime +
                  episode.userTranscriptWatchWithoutSubtitleTime +
                  episode.userTranscriptWatchWithSubtitleTime +
                  episode.userTranscriptSentencePracticeTime + episode.userTranscriptListenTime +
                  episode.userTranscriptRetellingTime,
              0);
    EXPECT_FALSE(episode.userTranscriptTotalPlayTime.has_value());
    EXPECT_FALSE(episode.status.has_value());

    const CheckYoutubeChannelResult check =
        readJson<CheckYoutubeChannelResult>(R"({"exists":true,"source":{"id":9,"name":"c"}})");
    EXPECT_EQ(check.source->id, 9);
    EXPECT_FALSE(check.needSubscribe.has_value());
    EXPECT_EQ(keysOf(check.toJson()),
              (std::vector<std::string>{"exists", "source", "needSubscribe"}));
}

TEST(ContentSource, TextFormNamesKindsAndNulls)
{
    const QString text =
        readJson<ContentSource>(R"({"id":1,"name":"a","sourceKind":"official"})").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "ContentSource(id: 1, name: a, userId: null, sourceKind: ContentSourceKind.official, ")))
        << text.toStdString();
    const QString episode =
        readJson<ContentEpisode>(R"({"id":2,"title":"t","status":"available"})").toString();
    EXPECT_TRUE(episode.contains(QStringLiteral("status: ContentEpisodeStatus.available")))
        << episode.toStdString();
}

TEST(ContentSource, BadInputs)
{
    const char *const unknownStatus =
        "`paused` is not one of the supported values: available, unavailable";
    expectEachFails({
        {"source without id", reading<ContentSource>(R"({"name":"a"})"), Failure::type},
        {"source name a number", reading<ContentSource>(R"({"id":1,"name":5})"), Failure::type},
        {"episode without title", reading<ContentEpisode>(R"({"id":1})"), Failure::type},
        {"episode status not listed",
         reading<ContentEpisode>(R"({"id":1,"title":"t","status":"paused"})"), Failure::argument,
         unknownStatus},
        {"one bad episode fails its source",
         reading<ContentSource>(
             R"({"id":1,"name":"a","episodes":[{"id":2,"title":"t"},{"id":3,"title":"u","status":"paused"}]})"),
         Failure::argument, unknownStatus},
        {"bad latest episode",
         reading<ContentSource>(R"({"id":1,"name":"a","latestEpisode":{"id":2}})"), Failure::type},
        {"a bad episode fails the transcript holding it",
         reading<Transcript>(
             R"({"id":1,"name":"a","contentEpisode":{"id":2,"title":"t","status":"gone"}})"),
         Failure::argument},
        {"instant not ISO 8601",
         reading<ContentSource>(R"({"id":1,"name":"a","createdAt":"yesterday"})"), Failure::format},
        {"tags not a list", reading<ContentSource>(R"({"id":1,"name":"a","tags":{}})"),
         Failure::type},
        {"episode source not an object",
         reading<ContentEpisode>(R"({"id":1,"title":"t","source":"42"})"), Failure::type},
        {"tag without default name", reading<ContentTag>(R"({"id":1})"), Failure::type},
        {"tag translation without name",
         reading<ContentTag>(R"({"id":1,"defaultName":"a","translations":[{"language":"zh"}]})"),
         Failure::type},
        {"source translation without language",
         reading<ContentSource>(R"({"id":1,"name":"a","translations":[{"summary":"s"}]})"),
         Failure::type},
        {"episode translation without title",
         reading<ContentEpisode>(R"({"id":1,"title":"t","translations":[{"language":"en"}]})"),
         Failure::type},
        {"check without exists", reading<CheckYoutubeChannelResult>(R"({"source":null})"),
         Failure::type},
    });
}
