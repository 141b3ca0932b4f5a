// Saving edited sentences, the AI split, the speakers of a transcript and the media update,
// against the loopback server.

#include "repository_test_support.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_sentences_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::rejection;
using testing::ServerResponse;

class SentenceSpeakerMediaTest : public testing::RepositoryFixture
{
protected:
    TranscriptSentencesRepository sentences() const
    {
        return TranscriptSentencesRepository(*client);
    }
    TranscriptMediaRepository media() const { return TranscriptMediaRepository(*client); }
};

Word bareWord()
{
    Word word;
    word.text = QStringLiteral("Hi");
    word.endTime = 1.5;
    word.punctuation = QStringLiteral(",");
    return word;
}

TEST_F(SentenceSpeakerMediaTest, RequestsOnTheWire)
{
    Word tagged = bareWord();
    tagged.id = QStringLiteral("w1");
    tagged.chunkId = 3;
    const json::Object edited{{"sentenceId", 4},  {"text", "Hi,"},  {"words", json::Array{}},
                              {"beginTime", 0.0}, {"endTime", 1.5}, {"speakerId", 2}};
    const json::Object added{
        {"text", "New"}, {"words", json::Array{}}, {"beginTime", 2.0}, {"endTime", 3.0}};
    const auto ignoring = [](auto call) {
        return [call] {
            try {
                call();
            } catch (const PlainException &) {
            }
        };
    };
    testing::expectRequests(
        server,
        {{"batch",
          ignoring(
              [&] { awaitTask(sentences().batchUpdateSentences(9, {edited, added}, {5, 6})); }),
          {"POST", "/transcript-sentences/batch-update",
           "{\"subtitleId\":9,\"sentences\":[" + json::toText(json::Value(edited)) + "," +
               json::toText(json::Value(added)) + "],\"deletedSentenceIds\":[5,6]}"}},
         {"empty batch",
          ignoring([&] { awaitTask(sentences().batchUpdateSentences(9, {}, {})); }),
          {"POST", "/transcript-sentences/batch-update",
           "{\"subtitleId\":9,\"sentences\":[],\"deletedSentenceIds\":[]}"}},
         {"split without hints",
          ignoring([&] {
              awaitTask(sentences().aiSplit(QStringLiteral("Hi, you"), {bareWord(), tagged}));
          }),
          {"POST", "/transcript-sentences/ai-split",
           "{\"words\":[{\"text\":\"Hi\",\"begin_time\":0.0,\"end_time\":1.5,\"punctuation\":\",\"},"
           "{\"text\":\"Hi\",\"begin_time\":0.0,\"end_time\":1.5,\"punctuation\":\",\","
           "\"id\":\"w1\",\"chunkId\":3}],\"text\":\"Hi, you\",\"preserveWordBoundaries\":true}"}},
         {"split with no hints",
          ignoring([&] { awaitTask(sentences().aiSplit(QStringLiteral("x"), {}, QStringList())); }),
          {"POST", "/transcript-sentences/ai-split",
           "{\"words\":[],\"text\":\"x\",\"preserveWordBoundaries\":true,\"languageHints\":[]}"}},
         {"split with hints",
          ignoring([&] {
              awaitTask(
                  sentences().aiSplit(QStringLiteral("x"), {},
                                      QStringList{QStringLiteral("ja"), QStringLiteral("en")}));
          }),
          {"POST", "/transcript-sentences/ai-split",
           "{\"words\":[],\"text\":\"x\",\"preserveWordBoundaries\":true,"
           "\"languageHints\":[\"ja\",\"en\"]}"}},
         {"speakers",
          ignoring([&] { awaitTask(sentences().fetchSpeakers(7)); }),
          {"GET", "/transcript-sentences/7/speakers", ""}},
         {"sentence speaker",
          ignoring([&] { awaitTask(sentences().updateSentenceSpeakerId(4, 2)); }),
          {"PATCH", "/transcript-sentences/speaker-id/4?response=lite", "{\"speakerId\":2}"}},
         {"speaker deleted",
          ignoring([&] { awaitTask(sentences().deleteSpeaker(7, 2)); }),
          {"DELETE", "/transcript-sentences/7/speakers/2", ""}},
         {"speaker deleted and reassigned",
          ignoring([&] { awaitTask(sentences().deleteSpeaker(7, 2, 3)); }),
          {"DELETE", "/transcript-sentences/7/speakers/2?reassignTo=3", ""}},
         {"upload started",
          ignoring([&] {
              TranscriptMediaUpdate update;
              update.uploadId = QStringLiteral("u1");
              awaitTask(media().update(7, update));
          }),
          {"PATCH", "/transcript-media/7",
           "{\"video\":null,\"audio\":null,\"status\":null,\"uploadId\":\"u1\",\"filePath\":null,"
           "\"localFilePath\":null}"}},
         {"upload finished",
          ignoring([&] {
              TranscriptMediaUpdate update;
              update.audio = QStringLiteral("k/a.m4a");
              update.status = QStringLiteral("SUCCEEDED");
              update.localFilePath = QStringLiteral("C:/a.m4a");
              awaitTask(media().update(7, update));
          }),
          {"PATCH", "/transcript-media/7",
           "{\"video\":null,\"audio\":\"k/a.m4a\",\"status\":\"SUCCEEDED\",\"uploadId\":null,"
           "\"filePath\":null,\"localFilePath\":\"C:/a.m4a\"}"}}},
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
}

TEST_F(SentenceSpeakerMediaTest, AnswersAreRead)
{
    Sentence saved;
    saved.id = 4;
    saved.text = QStringLiteral("Hi,");
    TranscriptSpeaker speaker{2, 5, QStringLiteral("Ann")};
    TranscriptMedia updated;
    updated.id = 1;
    updated.createdAt = testing::sampleTime();
    updated.updatedAt = testing::sampleTime();
    updated.uploadId = QStringLiteral("u1");
    const json::Object segment{{"text", "Hi"}, {"words", json::Array{}}};
    server.on("POST", "/transcript-sentences/batch-update",
              {ServerResponse::envelope(json::Array{saved.toJson()})});
    server.on(
        "POST", "/transcript-sentences/ai-split",
        {ServerResponse::envelope(json::Object{{"segments", json::Array{segment, segment}}})});
    server.on("GET", "/transcript-sentences/7/speakers",
              {ServerResponse::envelope(json::Object{
                   {"speakers", json::Array{speaker.toJson(), 3, "x", speaker.toJson()}}}),
               ServerResponse::envelope(json::Object{}),
               ServerResponse::envelope(json::Object{{"speakers", "none"}})});
    server.on("PATCH", "/transcript-sentences/speaker-id/4",
              {ServerResponse::envelope(json::Array{})});
    server.on("PATCH", "/transcript-media/7", {ServerResponse::envelope(updated.toJson())});

    EXPECT_EQ(awaitTask(sentences().batchUpdateSentences(9, {}, {})), QList<Sentence>{saved});
    const QList<json::Object> split = awaitTask(sentences().aiSplit(QStringLiteral("Hi"), {}));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0], segment);
    EXPECT_EQ(split[1], segment);
    EXPECT_EQ(awaitTask(sentences().fetchSpeakers(7)),
              (QList<TranscriptSpeaker>{speaker, speaker}));
    EXPECT_TRUE(awaitTask(sentences().fetchSpeakers(7)).isEmpty());
    EXPECT_TRUE(awaitTask(sentences().fetchSpeakers(7)).isEmpty());
    awaitTask(sentences().updateSentenceSpeakerId(4, 2));
    EXPECT_EQ(awaitTask(media().update(7, {})), updated);
}

TEST_F(SentenceSpeakerMediaTest, MovedSentencesAreAWholeNumberOrZero)
{
    const struct
    {
        const char *name;
        json::Value data;
        qint64 moved;
    } cases[] = {
        {"integer", json::Object{{"movedSentences", 4}}, 4},
        {"real", json::Object{{"movedSentences", 3.0}}, 3},
        {"fraction", json::Object{{"movedSentences", 2.7}}, 2},
        {"absent", json::Object{}, 0},
        {"text", json::Object{{"movedSentences", "5"}}, 0},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("DELETE", "/transcript-sentences/7/speakers/2",
                  {ServerResponse::envelope(entry.data)});
        EXPECT_EQ(awaitTask(sentences().deleteSpeaker(7, 2)), entry.moved);
    }
}

TEST_F(SentenceSpeakerMediaTest, ARefusedSplitFailsAsAnUnreadableAnswer)
{
    server.on("POST", "/transcript-sentences/ai-split",
              {ServerResponse::envelope(
                   json::Object{{"failed", true}, {"segments", json::Array{json::Object{}}}}),
               ServerResponse::envelope(json::Object{{"segments", json::Array{1}}}),
               ServerResponse::envelope(json::Object{{"failed", false}})});
    const QString refused = plainMessage([&] { awaitTask(sentences().aiSplit(QString(), {})); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("未知错误: "))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("AI sentence split failed")));
    for (const char *unreadable : {"segment that is no object", "no segments"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_TRUE(plainMessage([&] {
                        awaitTask(sentences().aiSplit(QString(), {}));
                    }).startsWith(QStringLiteral("未知错误: ")));
    }
}

TEST_F(SentenceSpeakerMediaTest, FailuresThrowTheServersMessageOrTheirOwnText)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString fallback;
    } cases[] = {
        {"batch", [&] { awaitTask(sentences().batchUpdateSentences(9, {}, {})); },
         QStringLiteral("Batch update failed")},
        {"split", [&] { awaitTask(sentences().aiSplit(QString(), {})); },
         QStringLiteral("AI split failed")},
        {"speakers", [&] { awaitTask(sentences().fetchSpeakers(7)); },
         QStringLiteral("Failed to fetch speakers")},
        {"sentence speaker", [&] { awaitTask(sentences().updateSentenceSpeakerId(4, 2)); },
         QStringLiteral("Failed to update sentence speaker")},
        {"delete speaker", [&] { awaitTask(sentences().deleteSpeaker(7, 2)); },
         QStringLiteral("Failed to delete speaker")},
        {"media", [&] { awaitTask(media().update(7, {})); },
         QStringLiteral("Failed to update transcript media")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback([](const RecordedRequest &) { return rejection("server says"); });
        EXPECT_EQ(plainMessage(entry.call), QStringLiteral("server says"));
        server.setFallback([](const RecordedRequest &) { return rejection(""); });
        EXPECT_EQ(plainMessage(entry.call), entry.fallback);
        // A success without data fails too.
        server.setFallback(
            [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
        EXPECT_TRUE(plainMessage(entry.call).startsWith(QStringLiteral("未知错误: ")));
    }
}

} // namespace
} // namespace velmo
