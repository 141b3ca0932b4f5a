#include "model_test_support.h"
#include "shared/models/library/library_entry.h"

#include <gtest/gtest.h>
#include <string>

using namespace velmo;
using namespace velmo::testing;

namespace {

// An entry of the given type created on 1 March at noon and changed later, with the given
// members after its required ones.
LibraryEntry entryOf(const char *type, const std::string &rest = {})
{
    std::string text =
        std::string(R"({"id":5,"type":")") + type +
        R"(","sortOrder":2,"createdAt":"2025-03-01T12:00:00.000Z","updatedAt":"2025-06-01T00:00:00.000Z")";
    if (!rest.empty())
        text += "," + rest;
    text += "}";
    return LibraryEntry::fromJson(json::parse(QByteArray::fromStdString(text)));
}

DateTime at(const char *text)
{
    return DateTime::parse(QString::fromUtf8(text));
}

// One level of the library as the home snapshot stores it: a folder, a running transcript of a
// source inside it, and a followed source with two transcriptions in progress.
const char *const kLibraryLevel = R"([
  {"id": 1, "type": "folder", "sortOrder": 0, "createdAt": "2025-01-01T00:00:00.000Z",
   "updatedAt": "2025-01-02T00:00:00.000Z", "parentId": null, "targetId": 12, "name": "Stories",
   "backing": {"cover": "covers/12.jpg", "lastPlayedAt": "2025-02-01T08:00:00.000Z",
               "latestTranscribedAt": null, "kind": "folder"}},
  {"id": 2, "type": "transcript", "sortOrder": 1, "createdAt": "2025-01-03T00:00:00.000Z",
   "updatedAt": "2025-01-03T00:00:00.000Z", "parentId": 1, "targetId": 9001, "name": null,
   "backing": {"name": "The River Market", "cover": null, "transcriptType": "video",
               "status": "RUNNING", "error": null, "duration": 1834, "completed": false,
               "level": "B1", "isAiGenerated": true, "platform": "apple_podcast",
               "contentSourceId": 42, "lastPlayedAt": null, "transcribedAt": null,
               "totalPlayTime": 5400, "vocabularyReviewTime": 300, "watchWithoutSubtitleTime": 600,
               "watchWithSubtitleTime": 1200, "sentencePracticeTime": 900, "listenTime": 2100,
               "retellingTime": 60, "kind": "transcript"}},
  {"id": 3, "type": "content_source", "sortOrder": 2, "createdAt": "2025-01-04T00:00:00.000Z",
   "updatedAt": "2025-01-04T00:00:00.000Z", "parentId": null, "targetId": 42, "name": null,
   "backing": {"name": "Morning Listening Club", "coverUrl": "covers/42.jpg", "totalEpisodes": 128,
               "lastSeenEpisodeCount": 120, "platform": "youtube", "runningTranscriptIds": [9002, 9003],
               "lastPlayedAt": null, "latestTranscriptCreatedAt": "2025-03-05T00:00:00.000Z",
               "latestTranscribedAt": "2025-03-04T00:00:00.000Z", "kind": "content_source"}}
])";

} // namespace

TEST(LibraryEntry, LibraryLevelReadsAndWritesBackTheSameJson)
{
    const json::Value level = parseJson(kLibraryLevel);
    const QList<LibraryEntry> entries = json::FromJson<QList<LibraryEntry>>::read(level, "entries");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].backing->folder());
    EXPECT_EQ(entries[1].backing->transcript()->platform, LibraryEntryPlatform::applePodcast);
    EXPECT_EQ(entries[2].type, LibraryEntryType::contentSource);
    EXPECT_EQ(entries[2].backing->contentSource()->runningTranscriptIds,
              (QList<qint64>{9002, 9003}));

    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const json::Object written = entries[i].toJson();
        const json::Object &original = level.as_array()[static_cast<size_t>(i)].as_object();
        EXPECT_EQ(written, original);
        EXPECT_EQ(keysOf(written), keysOf(original));
        EXPECT_EQ(keysOf(written.at("backing").as_object()),
                  keysOf(original.at("backing").as_object()));
        EXPECT_EQ(LibraryEntry::fromJson(json::Value(written)), entries[i]);
    }
}

TEST(LibraryEntry, BackingIsChosenByItsKindAloneAndKeepsItsTagOutOfComparisons)
{
    // A content-source backing under a folder entry reads as sent; the derived values follow
    // the backing.
    const LibraryEntry mixed = entryOf(
        "folder", R"("targetId":3,"backing":{"kind":"content_source","runningTranscriptIds":[8]})");
    EXPECT_EQ(mixed.type, LibraryEntryType::folder);
    ASSERT_TRUE(mixed.backing->contentSource());
    EXPECT_EQ(mixed.runningTranscriptIds(), QList<qint64>{8});

    LibraryEntryFolderBacking folder;
    LibraryEntryFolderBacking retagged;
    retagged.kind.text = QStringLiteral("legacy_folder");
    EXPECT_EQ(LibraryEntryBacking(folder), LibraryEntryBacking(retagged));
    EXPECT_EQ(retagged.toJson().at("kind"), json::Value("legacy_folder"));
    EXPECT_NE(LibraryEntryBacking(folder), LibraryEntryBacking(LibraryEntryContentSourceBacking()));
    EXPECT_EQ(LibraryEntryBacking(retagged).toString(),
              QStringLiteral("LibraryEntryBacking.folder(cover: null, lastPlayedAt: null, "
                             "latestTranscribedAt: null)"));
    EXPECT_TRUE(LibraryEntryBacking(LibraryEntryContentSourceBacking())
                    .toString()
                    .startsWith(QStringLiteral("LibraryEntryBacking.contentSource(name: null, ")));
    EXPECT_TRUE(
        entryOf("transcript")
            .toString()
            .startsWith(QStringLiteral("LibraryEntry(id: 5, type: LibraryEntryType.transcript, ")));
}

TEST(LibraryEntry, DefaultsOfTheBackings)
{
    const LibraryEntry transcript =
        entryOf("transcript", R"("backing":{"kind":"transcript","duration":12.9})");
    const LibraryEntryTranscriptBacking &backing = *transcript.backing->transcript();
    EXPECT_FALSE(backing.isAiGenerated);
    EXPECT_EQ(backing.vocabularyReviewTime + backing.watchWithoutSubtitleTime +
                  backing.watchWithSubtitleTime + backing.sentencePracticeTime +
                  backing.listenTime + backing.retellingTime,
              0);
    EXPECT_FALSE(backing.totalPlayTime.has_value());
    EXPECT_EQ(backing.duration, 12);
    EXPECT_EQ(backing.kind.text, QStringLiteral("transcript"));

    const LibraryEntry source = entryOf(
        "content_source", R"("backing":{"kind":"content_source","runningTranscriptIds":null})");
    EXPECT_TRUE(source.backing->contentSource()->runningTranscriptIds.isEmpty());
    EXPECT_FALSE(source.isRunning());
    EXPECT_TRUE(entryOf("content_source",
                        R"("backing":{"kind":"content_source","runningTranscriptIds":[4.8]})")
                    .isRunning());
    EXPECT_FALSE(entryOf("folder", R"("backing":null)").backing.has_value());
}

TEST(LibraryEntry, EffectiveSortDateIsTheLatestMoment)
{
    const struct
    {
        const char *name;
        const char *type;
        const char *members;
        const char *expected;
    } cases[] = {
        {"no backing, a later update", "folder", "", "2025-03-01T12:00:00.000Z"},
        {"folder played before its creation", "folder",
         R"("backing":{"kind":"folder","lastPlayedAt":"2025-02-01T00:00:00.000Z"})",
         "2025-03-01T12:00:00.000Z"},
        {"folder transcription", "folder",
         R"("backing":{"kind":"folder","lastPlayedAt":"2025-03-02T00:00:00.000Z","latestTranscribedAt":"2025-03-03T00:00:00.000Z"})",
         "2025-03-03T00:00:00.000Z"},
        {"transcript played after its transcription", "transcript",
         R"("backing":{"kind":"transcript","lastPlayedAt":"2025-03-04T00:00:00.000Z","transcribedAt":"2025-03-03T00:00:00.000Z"})",
         "2025-03-04T00:00:00.000Z"},
        {"newest transcript of a source", "content_source",
         R"("backing":{"kind":"content_source","lastPlayedAt":"2025-03-02T00:00:00.000Z","latestTranscriptCreatedAt":"2025-03-06T00:00:00.000Z","latestTranscribedAt":"2025-03-05T00:00:00.000Z"})",
         "2025-03-06T00:00:00.000Z"},
        {"a source's transcript creation is not a folder's", "folder",
         R"("backing":{"kind":"folder","latestTranscriptCreatedAt":"2025-03-06T00:00:00.000Z"})",
         "2025-03-01T12:00:00.000Z"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(entryOf(entry.type, entry.members).effectiveSortDate(), at(entry.expected))
            << entry.name;

    // On a tie the later candidate wins: the play time, here kept as a local time.
    LibraryEntry tie = entryOf("folder");
    LibraryEntryFolderBacking played;
    played.lastPlayedAt = tie.createdAt.toLocal();
    tie.backing = played;
    EXPECT_FALSE(tie.effectiveSortDate().isUtc());
    EXPECT_EQ(tie.effectiveSortDate(), tie.createdAt.toLocal());
}

TEST(LibraryEntry, RunningTranscriptionsAndHidingAtTheRoot)
{
    const struct
    {
        const char *name;
        const char *type;
        const char *members;
        QList<qint64> running;
        bool hidden;
    } cases[] = {
        {"running transcript of a source",
         "transcript",
         R"("targetId":9001,"backing":{"kind":"transcript","status":"RUNNING","contentSourceId":42})",
         {9001},
         true},
        {"running without a target",
         "transcript",
         R"("backing":{"kind":"transcript","status":"RUNNING"})",
         {},
         false},
        {"status in lower case",
         "transcript",
         R"("targetId":9001,"backing":{"kind":"transcript","status":"running"})",
         {},
         false},
        {"same backing under a source entry",
         "content_source",
         R"("targetId":9001,"backing":{"kind":"transcript","status":"SUCCEEDED","contentSourceId":42})",
         {},
         false},
        {"source with transcriptions in progress",
         "content_source",
         R"("targetId":9001,"backing":{"kind":"content_source","runningTranscriptIds":[7,8]})",
         {7, 8},
         false},
        {"transcript without backing", "transcript", R"("targetId":9001)", {}, false},
        {"transcript entry with a folder backing",
         "transcript",
         R"("targetId":9001,"backing":{"kind":"folder"})",
         {},
         false},
    };
    for (const auto &entry : cases) {
        const LibraryEntry read = entryOf(entry.type, entry.members);
        EXPECT_EQ(read.runningTranscriptIds(), entry.running) << entry.name;
        EXPECT_EQ(read.isRunning(), !entry.running.isEmpty()) << entry.name;
        EXPECT_EQ(read.shouldHideAtRoot(), entry.hidden) << entry.name;
    }
}

TEST(LibraryEntry, BadInputs)
{
    const char *const head =
        R"({"id":1,"sortOrder":0,"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z",)";
    const auto entry = [head](const char *rest) {
        const std::string text = std::string(head) + rest;
        return
            [text] { (void)LibraryEntry::fromJson(json::parse(QByteArray::fromStdString(text))); };
    };
    expectEachFails({
        {"backing without kind", entry(R"("type":"folder","backing":{"cover":"c"}})"),
         Failure::type, R"(Invalid union type "null"!)"},
        {"backing with a null kind", entry(R"("type":"folder","backing":{"kind":null}})"),
         Failure::type, R"(Invalid union type "null"!)"},
        {"backing kind not listed", entry(R"("type":"folder","backing":{"kind":"album"}})"),
         Failure::type, R"(Invalid union type "album"!)"},
        {"backing kind a number", entry(R"("type":"folder","backing":{"kind":3}})"), Failure::type,
         R"(Invalid union type "3"!)"},
        {"backing not an object", entry(R"("type":"folder","backing":"folder"})"), Failure::type},
        {"type missing", entry(R"("name":"a"})"), Failure::argument,
         "A value must be provided. Supported values: folder, transcript, content_source"},
        {"type not listed", entry(R"("type":"album"})"), Failure::argument,
         "`album` is not one of the supported values: folder, transcript, content_source"},
        {"platform not listed",
         entry(R"("type":"transcript","backing":{"kind":"transcript","platform":"spotify"}})"),
         Failure::argument,
         "`spotify` is not one of the supported values: youtube, bilibili, apple_podcast, "
         "baidu_netdisk"},
        {"running id not a number",
         entry(
             R"("type":"content_source","backing":{"kind":"content_source","runningTranscriptIds":["7"]}})"),
         Failure::type},
        {"study time as text",
         entry(R"("type":"transcript","backing":{"kind":"transcript","listenTime":"60"}})"),
         Failure::type},
        {"sort order missing",
         reading<LibraryEntry>(
             R"({"id":1,"type":"folder","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"})"),
         Failure::type},
        {"bad date",
         entry(R"("type":"folder","backing":{"kind":"folder","lastPlayedAt":"March"}})"),
         Failure::format},
    });

    try {
        (void)LibraryEntryBacking::fromJson(parseJson(R"({"kind":"album"})"));
        FAIL() << "read an unknown backing";
    } catch (const UnionTagError &error) {
        EXPECT_EQ(error.key(), "kind");
        EXPECT_EQ(error.unionName(), "LibraryEntryBacking");
    }
}
