#include "model_test_support.h"
#include "transcript_generator.h"

#include "shared/models/transcript/transcript.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char *const kTranscriptKeys[] = {
    "id",
    "name",
    "createdAt",
    "updatedAt",
    "collectionId",
    "contentSourceId",
    "contentEpisodeId",
    "transcriptionRange",
    "contentSource",
    "contentEpisode",
    "status",
    "basePath",
    "subtitle",
    "subtitleMasks",
    "fullscreenSubtitleMasks",
    "showSubtitleMask",
    "translationTargetLanguage",
    "learnConfig",
    "media",
    "translate",
    "playProgress",
    "stats",
    "type",
    "error",
    "collection",
    "languageHints",
    "generationMeta",
    "book",
};

json::Object &member(json::Object &object, const char *key)
{
    return object.at(key).as_object();
}

} // namespace

TEST(Transcript, LargeTranscriptReadsComparesAndWritesBackUnchanged)
{
    const QByteArray text = generateTranscriptText({16000, 11});
    ASSERT_GE(text.size(), 5 * 1024 * 1024);

    const Transcript transcript = Transcript::fromJson(json::parse(text));
    ASSERT_TRUE(transcript.subtitle && transcript.subtitle->sentences);
    const QList<Sentence> &sentences = *transcript.subtitle->sentences;
    qsizetype words = 0;
    for (const Sentence &sentence : sentences)
        words += sentence.words.size();
    EXPECT_EQ(words, 16000);
    EXPECT_EQ(transcript.translate->sentences->size(), sentences.size());
    EXPECT_EQ(transcript.status, TranscriptStatus::succeeded);
    EXPECT_EQ(transcript.learnConfig->abLoopEndTimeMs, 61990.5);
    EXPECT_EQ(transcript.media->baiduNetdiskFileId, 5'000'000'123);
    EXPECT_EQ(transcript.subtitle->speakerNames->value(QStringLiteral("10")),
              QStringLiteral("Narrator"));

    // Read again from the same bytes: an equal record, and the same bytes written back.
    EXPECT_EQ(Transcript::fromJson(json::parse(text)), transcript);
    EXPECT_EQ(writtenText(transcript), text);
}

TEST(Transcript, OneChangedSentenceMakesTranscriptsUnequal)
{
    const Transcript original = Transcript::fromJson(generateTranscriptJson({400, 3}));
    Transcript changed = original;
    QList<Sentence> sentences = *changed.subtitle->sentences;
    sentences[17].showTranslate = !sentences[17].showTranslate;
    changed.subtitle->sentences = sentences;
    EXPECT_NE(changed, original);
    changed.subtitle->sentences = original.subtitle->sentences;
    EXPECT_EQ(changed, original);
}

TEST(Transcript, RequiredKeysAloneEqualRecordBuiltFromRequiredFields)
{
    const Transcript read = readJson<Transcript>(R"({"id":12,"name":"Talk"})");
    Transcript built;
    built.id = 12;
    built.name = QStringLiteral("Talk");
    EXPECT_EQ(read, built);
    EXPECT_EQ(read.status, TranscriptStatus::idle);
    EXPECT_FALSE(read.showSubtitleMask);
    EXPECT_FALSE(read.subtitleMasks || read.fullscreenSubtitleMasks || read.stats ||
                 read.languageHints);

    const json::Object written = built.toJson();
    EXPECT_EQ(keysOf(written),
              std::vector<std::string>(std::begin(kTranscriptKeys), std::end(kTranscriptKeys)));
    EXPECT_EQ(written.at("status"), json::Value("IDLE"));
    EXPECT_EQ(written.at("showSubtitleMask"), json::Value(false));
    int nulls = 0;
    for (const auto &entry : written)
        nulls += entry.value().is_null() ? 1 : 0;
    EXPECT_EQ(nulls, 24);
    EXPECT_EQ(Transcript::fromJson(json::Value(written)), built);

    const TranscriptMedia media = readJson<TranscriptMedia>(
        R"({"id":5,"createdAt":"2025-01-02T03:04:05.000Z","updatedAt":"2025-01-02T03:04:06.000Z"})");
    TranscriptMedia builtMedia;
    builtMedia.id = 5;
    builtMedia.createdAt = DateTime::parse(QStringLiteral("2025-01-02T03:04:05Z"));
    builtMedia.updatedAt = DateTime::parse(QStringLiteral("2025-01-02T03:04:06Z"));
    EXPECT_EQ(media, builtMedia);
    EXPECT_EQ(media.toJson().size(), 25u);
    EXPECT_EQ(media.toJson().at("serverManaged"), json::Value(false));
}

TEST(Transcript, ValuesReadAsTheirFieldsTakeThem)
{
    const Transcript transcript = readJson<Transcript>(R"({
        "id": 12.9, "name": "Talk", "status": null, "showSubtitleMask": null,
        "createdAt": "2025-03-04T06:06:07.5+01:00", "updatedAt": "2025-03-04T05:06:07.123456",
        "subtitleMasks": [{"left": 10, "bottom": 20.5, "height": 30, "width": 40}],
        "fullscreenSubtitleMasks": [],
        "stats": [{"id": 1, "date": "2025-03-04", "totalPlayTime": 60.7, "playCount": 2,
                   "createdAt": "2025-03-04T00:00:00Z", "updatedAt": "2025-03-04T00:00:00Z"}],
        "media": {"id": 5, "createdAt": "2025-01-02T03:04:05Z", "updatedAt": "2025-01-02T03:04:05Z",
                  "duration": 61.9, "baiduNetdiskFileId": 8589934593, "opus": "", "serverManaged": null},
        "unknownKey": {"ignored": true}
    })");
    EXPECT_EQ(transcript.id, 12);
    EXPECT_EQ(transcript.status, TranscriptStatus::idle);
    EXPECT_FALSE(transcript.showSubtitleMask);

    // An offset gives UTC, no zone gives local time; both keep their precision when written.
    EXPECT_TRUE(transcript.createdAt->isUtc());
    EXPECT_EQ(transcript.createdAt->toIso8601String(), QStringLiteral("2025-03-04T05:06:07.500Z"));
    EXPECT_FALSE(transcript.updatedAt->isUtc());
    EXPECT_EQ(transcript.toJson().at("updatedAt"), json::Value("2025-03-04T05:06:07.123456"));

    ASSERT_EQ(transcript.subtitleMasks->size(), 1);
    EXPECT_EQ(transcript.subtitleMasks->at(0), (SubtitleMask{10.0, 20.5, 30.0, 40.0, 0}));
    EXPECT_EQ(writtenText(transcript.subtitleMasks->at(0)),
              QByteArray(R"({"left":10.0,"bottom":20.5,"height":30.0,"width":40.0,"order":0})"));
    EXPECT_TRUE(transcript.fullscreenSubtitleMasks->isEmpty());

    const TranscriptStats &stats = transcript.stats->at(0);
    EXPECT_EQ(stats.totalPlayTime, 60);
    EXPECT_EQ(stats.readingTime + stats.vocabularyReviewTime + stats.watchWithoutSubtitleTime +
                  stats.watchWithSubtitleTime + stats.sentencePracticeTime + stats.listenTime +
                  stats.retellingTime,
              0);
    EXPECT_EQ(stats.toJson().size(), 13u);

    EXPECT_EQ(transcript.media->duration, 61);
    EXPECT_EQ(transcript.media->baiduNetdiskFileId, 8589934593);
    EXPECT_EQ(transcript.media->toJson().at("baiduNetdiskFileId"),
              json::Value(std::int64_t(8589934593)));
    EXPECT_EQ(transcript.media->opus, QString());
    EXPECT_FALSE(transcript.media->serverManaged);
}

TEST(Transcript, NullAndEmptyListsAndMetadataCompareByContent)
{
    const Transcript absent = readJson<Transcript>(R"({"id":1,"name":"a"})");
    const Transcript empty = readJson<Transcript>(R"({"id":1,"name":"a","subtitleMasks":[]})");
    EXPECT_NE(absent, empty);
    EXPECT_EQ(writtenText(empty).contains(R"("subtitleMasks":[])"), true);

    const Transcript first = readJson<Transcript>(
        R"({"id":1,"name":"a","generationMeta":{"a":1,"b":[1,2],"c":{"d":null}}})");
    const Transcript reordered = readJson<Transcript>(
        R"({"id":1,"name":"a","generationMeta":{"c":{"d":null},"b":[1,2],"a":1}})");
    const Transcript otherOrderInList = readJson<Transcript>(
        R"({"id":1,"name":"a","generationMeta":{"a":1,"b":[2,1],"c":{"d":null}}})");
    EXPECT_EQ(first, reordered);
    EXPECT_NE(first, otherOrderInList);
    // Written back as received.
    EXPECT_EQ(jsonText(first.toJson().at("generationMeta").as_object()),
              QByteArray(R"({"a":1,"b":[1,2],"c":{"d":null}})"));

    TranscriptMedia local = *readJson<Transcript>(R"({"id":1,"name":"a","media":{"id":2,
        "createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"}})")
                                 .media;
    TranscriptMedia other = local;
    other.localFilePath = QStringLiteral("C:/media/a.mp4");
    EXPECT_NE(local, other);
}

TEST(Transcript, CopiesChangeOnlyWhatIsAssigned)
{
    Transcript failed =
        readJson<Transcript>(R"({"id":1,"name":"a","status":"FAILED","error":"DOWNLOAD_FAILED"})");
    Transcript copy = failed;
    EXPECT_EQ(copy, failed);
    copy.error.reset();
    EXPECT_FALSE(copy.error);
    EXPECT_EQ(copy.status, TranscriptStatus::failed);
    EXPECT_EQ(failed.error, QStringLiteral("DOWNLOAD_FAILED"));
}

TEST(Transcript, TextFormNamesEveryField)
{
    const QString text =
        readJson<Transcript>(R"({"id":3,"name":"Talk","status":"RUNNING"})").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Transcript(id: 3, name: Talk, createdAt: null, ")));
    EXPECT_TRUE(text.contains(QStringLiteral("status: TranscriptStatus.running")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("generationMeta: null, book: null)")));
}

TEST(Transcript, BadInputsFailTheWholeRead)
{
    json::Object badWord = generateTranscriptJson({200, 5});
    member(badWord, "subtitle")
        .at("sentences")
        .as_array()
        .at(9)
        .as_object()
        .at("words")
        .as_array()
        .at(3)
        .as_object()["end_time"] = "1580";
    json::Object badMedia = generateTranscriptJson({20, 5});
    member(badMedia, "media").erase("updatedAt");
    json::Object badStats = generateTranscriptJson({20, 5});
    badStats.at("stats").as_array().at(1).as_object().erase("date");

    expectEachFails({
        {"id as text", reading<Transcript>(R"({"id":"12","name":"a"})"), Failure::type, "\"id\""},
        {"no name", reading<Transcript>(R"({"id":12})"), Failure::type, "\"name\""},
        {"null name", reading<Transcript>(R"({"id":12,"name":null})"), Failure::type},
        {"status in lower case", reading<Transcript>(R"({"id":1,"name":"a","status":"idle"})"),
         Failure::argument,
         "`idle` is not one of the supported values: IDLE, RUNNING, SUCCEEDED, FAILED"},
        {"unknown status", reading<Transcript>(R"({"id":1,"name":"a","status":"PAUSED"})"),
         Failure::argument, "`PAUSED`"},
        {"number for showSubtitleMask",
         reading<Transcript>(R"({"id":1,"name":"a","showSubtitleMask":1})"), Failure::type},
        {"object for subtitleMasks",
         reading<Transcript>(R"({"id":1,"name":"a","subtitleMasks":{}})"), Failure::type},
        {"mask without width",
         reading<Transcript>(
             R"({"id":1,"name":"a","subtitleMasks":[{"left":1,"bottom":2,"height":3}]})"),
         Failure::type, "\"width\""},
        {"text in languageHints",
         reading<Transcript>(R"({"id":1,"name":"a","languageHints":["en",3]})"), Failure::type},
        {"list for generationMeta",
         reading<Transcript>(R"({"id":1,"name":"a","generationMeta":[]})"), Failure::type},
        {"text for media", reading<Transcript>(R"({"id":1,"name":"a","media":"m"})"),
         Failure::type},
        {"not a date", reading<Transcript>(R"({"id":1,"name":"a","createdAt":"yesterday"})"),
         Failure::format},
        {"one bad word", [&] { (void)Transcript::fromJson(json::Value(badWord)); }, Failure::type,
         "\"end_time\""},
        {"media without updatedAt", [&] { (void)Transcript::fromJson(json::Value(badMedia)); },
         Failure::type, "\"updatedAt\""},
        {"stats without date", [&] { (void)Transcript::fromJson(json::Value(badStats)); },
         Failure::type, "\"date\""},
        {"string for serverManaged",
         reading<TranscriptMedia>(
             R"({"id":1,"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","serverManaged":"yes"})"),
         Failure::type},
        {"text for duration",
         reading<TranscriptMedia>(
             R"({"id":1,"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","duration":"61"})"),
         Failure::type},
    });
}
