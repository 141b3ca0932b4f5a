#include "model_test_support.h"
#include "shared/models/collection.h"
#include "shared/models/library/listen_list.h"
#include "shared/models/transcript/transcript.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

const char *const kCollection = R"({
  "id": 12, "name": "Stories", "createdAt": "2025-01-01T00:00:00.000Z",
  "updatedAt": "2025-03-01T00:00:00.000Z", "isPublic": true, "type": "course", "minAge": 8,
  "maxAge": 12, "cover": "covers/12.jpg",
  "transcripts": [
    {"id": 9001, "name": "The River Market", "status": "SUCCEEDED", "collectionId": 12},
    {"id": 9002, "name": "Night Train", "type": "audio"}
  ],
  "lastPlayedAt": "2025-03-06T09:12:44.318Z", "userSortPreference": "name_asc", "libraryEntryId": 88
})";

const char *const kListenList = R"({
  "id": 3, "name": "Commute", "userId": "u-1", "createdAt": "2025-01-01T00:00:00.000Z",
  "updatedAt": "2025-03-01T00:00:00.000Z", "lastPlayedTranscriptId": 9002,
  "lastPlayedTranscriptName": "Night Train", "lastPlayedPosition": 95, "lastPlayedDuration": 610,
  "lastPlayedUpdatedAt": "2025-03-01T07:45:00.000Z",
  "transcripts": [{"id": 9001, "name": "The River Market"}, {"id": 9002, "name": "Night Train"}],
  "transcriptCount": 2
})";

} // namespace

TEST(Collection, ReadsWithItsTranscriptsAndWritesBackEqual)
{
    const Collection collection = readJson<Collection>(kCollection);
    ASSERT_TRUE(collection.transcripts);
    EXPECT_EQ(collection.transcripts->at(1).name, QStringLiteral("Night Train"));
    EXPECT_EQ(collection.transcripts->at(0).status, TranscriptStatus::succeeded);
    EXPECT_TRUE(collection.isPublic);
    EXPECT_EQ(Collection::fromJson(json::Value(collection.toJson())), collection);

    // The order of the transcripts counts.
    Collection reversed = collection;
    reversed.transcripts =
        QList<Transcript>{collection.transcripts->at(1), collection.transcripts->at(0)};
    EXPECT_NE(reversed, collection);

    // Inside a transcript, as the local stores keep it.
    Transcript holder;
    holder.id = 1;
    holder.name = QStringLiteral("Holder");
    holder.collection = collection;
    EXPECT_EQ(Transcript::fromJson(json::Value(holder.toJson())), holder);

    const Collection bare = readJson<Collection>(
        R"({"id":1,"name":"a","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","isPublic":false})");
    EXPECT_FALSE(bare.transcripts);
    const json::Object written = bare.toJson();
    EXPECT_EQ(written.size(), 13u);
    EXPECT_TRUE(written.at("transcripts").is_null());
}

TEST(ListenList, ReadsDefaultsAndWritesBackEqual)
{
    const ListenList list = readJson<ListenList>(kListenList);
    EXPECT_EQ(list.transcripts->size(), 2);
    EXPECT_EQ(list.lastPlayedPosition, 95);
    EXPECT_EQ(ListenList::fromJson(json::Value(list.toJson())), list);
    EXPECT_EQ(keysOf(list.toJson()).back(), "transcriptCount");

    const ListenList bare = readJson<ListenList>(
        R"({"id":3,"name":"a","userId":"u","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","lastPlayedTranscriptId":null})");
    EXPECT_EQ(bare.lastPlayedPosition, 0);
    EXPECT_EQ(bare.lastPlayedDuration, 0);
    EXPECT_EQ(bare.transcriptCount, 0);
    EXPECT_FALSE(bare.lastPlayedTranscriptId || bare.transcripts);
}

TEST(ListenListPlaybackProgress, StoredFormReadsOrGivesNoProgress)
{
    EXPECT_EQ(ListenListPlaybackProgress::storageKey(42),
              QStringLiteral("listen_list_playback_progress:42"));

    const ListenListPlaybackProgress saved{9002, QStringLiteral("Night Train"), 95, 610,
                                           1'741'000'000'123};
    const QByteArray text = saved.toStoredText();
    EXPECT_EQ(
        text,
        QByteArray(
            R"({"transcriptId":9002,"transcriptName":"Night Train","position":95,"duration":610,"updatedAtMillis":1741000000123})"));
    EXPECT_EQ(ListenListPlaybackProgress::fromStoredText(text), saved);

    EXPECT_EQ(ListenListPlaybackProgress::fromStoredText(R"({"transcriptId":5})"),
              (ListenListPlaybackProgress{5, QString(), 0, 0, 0}));
    EXPECT_EQ(ListenListPlaybackProgress::fromStoredText(
                  R"({"transcriptId":5,"position":12.8,"transcriptName":null})")
                  ->position,
              12);

    const char *const garbage[] = {
        "",
        "not json",
        "[1,2]",
        "7",
        R"({"transcriptName":"a"})",
        R"({"transcriptId":"5"})",
        R"({"transcriptId":null})",
        R"({"transcriptId":5,"position":"12"})",
        R"({"transcriptId":5,"transcriptName":3})",
        R"({"transcriptId":1e300})",
    };
    for (const char *stored : garbage)
        EXPECT_FALSE(ListenListPlaybackProgress::fromStoredText(stored).has_value()) << stored;
}

TEST(CollectionAndListenList, BadInputs)
{
    expectEachFails({
        {"collection without isPublic",
         reading<Collection>(
             R"({"id":1,"name":"a","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"})"),
         Failure::type},
        {"collection without updatedAt",
         reading<Collection>(
             R"({"id":1,"name":"a","createdAt":"2025-01-01T00:00:00Z","isPublic":true})"),
         Failure::type},
        {"collection date not ISO 8601",
         reading<Collection>(
             R"({"id":1,"name":"a","createdAt":"01/01/2025","updatedAt":"2025-01-01T00:00:00Z","isPublic":true})"),
         Failure::format},
        {"collection transcripts not a list",
         reading<Collection>(
             R"({"id":1,"name":"a","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","isPublic":true,"transcripts":{}})"),
         Failure::type},
        {"collection with a bad transcript",
         reading<Collection>(
             R"({"id":1,"name":"a","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","isPublic":true,"transcripts":[{"id":2}]})"),
         Failure::type},
        {"listen list user id a number",
         reading<ListenList>(
             R"({"id":3,"name":"a","userId":7,"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"})"),
         Failure::type},
        {"listen list without createdAt",
         reading<ListenList>(
             R"({"id":3,"name":"a","userId":"u","updatedAt":"2025-01-01T00:00:00Z"})"),
         Failure::type},
        {"transcript's collection without id",
         reading<Transcript>(R"({"id":1,"name":"a","collection":{"name":"Stories"}})"),
         Failure::type},
    });
}
