// The repositories around the study of single sentences against the loopback server: block
// translation and translation corrections, the expression analysis of a window, understanding
// events and states, and play counts.

#include "repository_test_support.h"
#include "shared/repository/expression_repository.h"
#include "shared/repository/play_stats_repository.h"
#include "shared/repository/sentence_understanding_repository.h"
#include "shared/repository/translate_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::rejection;
using testing::ServerResponse;

ExpressionHighlight highlight(const char *text)
{
    ExpressionHighlight found;
    found.text = QString::fromUtf8(text);
    found.end = 4;
    found.type = QStringLiteral("idiom");
    found.score = 0.5;
    return found;
}

SentenceUnderstandingStateRecord understandingState()
{
    SentenceUnderstandingStateRecord state;
    state.id = 1;
    state.userId = QStringLiteral("u1");
    state.transcriptId = 7;
    state.sentenceId = 4;
    state.isNotUnderstood = true;
    state.markCount = 1;
    return state;
}

class SentenceStudyRepositoryTest : public testing::RepositoryFixture
{
protected:
    TranslateRepository translate() const { return TranslateRepository(*client); }
    ExpressionRepository expressions() const { return ExpressionRepository(*client); }
    SentenceUnderstandingRepository understanding() const
    {
        return SentenceUnderstandingRepository(*client);
    }
    PlaySentenceRepository plays() const { return PlaySentenceRepository(*client); }
};

TEST_F(SentenceStudyRepositoryTest, RequestsOnTheWire)
{
    SentenceUnderstandingEvent bare;
    bare.sentenceId = 4;
    bare.eventType = SentenceUnderstandingEventType::aiHelpOpened;
    bare.source = SentenceUnderstandingSource::dorvekBlindListening;
    bare.positionMs = 1500;
    bare.playbackRate = 0.75;
    // 2026-01-05 09:00:00 UTC, taken as local time.
    bare.clientCreatedAt = DateTime::fromMillisecondsSinceEpoch(1767603600000, false);
    SentenceUnderstandingEvent full = bare;
    full.eventType = SentenceUnderstandingEventType::markUnderstoodAfterHelp;
    full.source = SentenceUnderstandingSource::hiddenSubtitle;
    full.transcriptSegmentId = 12;
    full.clientCreatedAt = testing::sampleTime();
    full.metadata = json::Object{{"helpKind", "explain"}};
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
        {{"blocks",
          ignoring([&] {
              awaitTask(
                  translate().translateBlocks({{QStringLiteral("b1"), QStringLiteral("Hello")},
                                               {QStringLiteral("b2"), QStringLiteral("World")}},
                                              7));
          }),
          {"POST", "/translate/blocks",
           "{\"transcriptId\":7,\"blocks\":[{\"key\":\"b1\",\"text\":\"Hello\"},"
           "{\"key\":\"b2\",\"text\":\"World\"}]}"}},
         {"correction",
          ignoring(
              [&] { awaitTask(translate().updateTranslateSentence(5, QStringLiteral("你好"))); }),
          {"PATCH", "/translate/sentence/5", "{\"translated\":\"你好\"}"}},
         {"window",
          [&] { awaitTask(expressions().analyzeWindow({4, 5}, 7)); },
          {"POST", "/transcript/7/expressions/analyze",
           "{\"sentenceIds\":[4,5],\"expressionCatalogVersion\":1}"}},
         {"bare event",
          ignoring([&] { awaitTask(understanding().createEvent(bare)); }),
          {"POST", "/sentence-understanding/events",
           "{\"sentenceId\":4,\"eventType\":\"ai_help_opened\",\"source\":"
           "\"dorvek_blind_listening\",\"positionMs\":1500,\"playbackRate\":0.75,"
           "\"clientCreatedAt\":\"2026-01-05T09:00:00.000Z\"}"}},
         {"full event",
          ignoring([&] { awaitTask(understanding().createEvent(full)); }),
          {"POST", "/sentence-understanding/events",
           "{\"sentenceId\":4,\"eventType\":\"mark_understood_after_help\",\"source\":"
           "\"hidden_subtitle\",\"transcriptSegmentId\":12,\"positionMs\":1500,"
           "\"playbackRate\":0.75,\"clientCreatedAt\":\"2026-01-05T09:00:00.000Z\","
           "\"metadata\":{\"helpKind\":\"explain\"}}"}},
         {"states",
          ignoring([&] { awaitTask(understanding().fetchTranscriptState(7)); }),
          {"GET", "/sentence-understanding/transcript/7/state", ""}},
         {"play counts",
          ignoring([&] { awaitTask(plays().getPlayCounts(7)); }),
          {"GET", "/play-sentence/transcript/7", ""}}},
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Value(nullptr)); });
}

TEST_F(SentenceStudyRepositoryTest, EveryEventTypeAndSourceHasItsWireName)
{
    const QList<std::pair<SentenceUnderstandingEventType, QString>> types{
        {SentenceUnderstandingEventType::markNotUnderstood, QStringLiteral("mark_not_understood")},
        {SentenceUnderstandingEventType::unmarkNotUnderstood,
         QStringLiteral("unmark_not_understood")},
        {SentenceUnderstandingEventType::aiHelpOpened, QStringLiteral("ai_help_opened")},
        {SentenceUnderstandingEventType::aiHelpReplayed, QStringLiteral("ai_help_replayed")},
        {SentenceUnderstandingEventType::aiHelpCompleted, QStringLiteral("ai_help_completed")},
        {SentenceUnderstandingEventType::markUnderstoodAfterHelp,
         QStringLiteral("mark_understood_after_help")},
    };
    for (const auto &[type, name] : types)
        EXPECT_EQ(sentenceUnderstandingEventTypeCodec().encode(type), name);
    EXPECT_EQ(
        sentenceUnderstandingSourceCodec().encode(SentenceUnderstandingSource::hiddenSubtitle),
        QStringLiteral("hidden_subtitle"));
    EXPECT_EQ(sentenceUnderstandingSourceCodec().encode(
                  SentenceUnderstandingSource::dorvekBlindListening),
              QStringLiteral("dorvek_blind_listening"));
}

TEST_F(SentenceStudyRepositoryTest, BlockTranslationsKeepTheUsableItems)
{
    server.on(
        "POST", "/translate/blocks",
        {ServerResponse::envelope(json::Object{
             {"items",
              json::Array{json::Object{{"key", "a"}, {"status", "failed"}, {"translated", "x"}},
                          json::Object{{"key", "b"}},
                          json::Object{{"key", ""}, {"translated", "empty key"}},
                          json::Object{{"translated", "no key"}},
                          json::Object{{"key", "c"}, {"status", "done"}, {"translated", "丙"}},
                          json::Object{{"key", "c"}, {"translated", "丙2"}, {"translated2", 1}},
                          json::Object{{"key", "d"}, {"translated", nullptr}}}}}),
         ServerResponse::envelope(json::Object{}),
         ServerResponse::envelope(json::Object{{"items", json::Array{3}}})});
    const QList<TextBlock> blocks{{QStringLiteral("a"), QStringLiteral("A")}};
    const QHash<QString, QString> translated = awaitTask(translate().translateBlocks(blocks, 7));
    EXPECT_EQ(translated, (QHash<QString, QString>{{QStringLiteral("b"), QString()},
                                                   {QStringLiteral("c"), QStringLiteral("丙2")},
                                                   {QStringLiteral("d"), QString()}}));
    EXPECT_TRUE(awaitTask(translate().translateBlocks(blocks, 7)).isEmpty());
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(translate().translateBlocks(blocks, 7));
                }).startsWith(QStringLiteral("未知错误: ")));

    // No blocks: nothing is asked.
    const qsizetype before = server.requests().size();
    EXPECT_TRUE(awaitTask(translate().translateBlocks({}, 7)).isEmpty());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SentenceStudyRepositoryTest, BlockTranslationWaitsFiveMinutesForItsAnswer)
{
    offline = true; // no retries after the time-out
    server.on("POST", "/translate/blocks", {ServerResponse::stream("application/json")});
    auto task = translate().translateBlocks({{QStringLiteral("a"), QStringLiteral("A")}}, 7);
    ASSERT_NE(server.waitForStream(), nullptr);
    advanceWhenDueIn(std::chrono::milliseconds(TranslateRepository::blockReceiveTimeout));
    EXPECT_EQ(plainMessage([&] { awaitTask(std::move(task)); }), QStringLiteral("接收超时"));
    EXPECT_EQ(TranslateRepository::blockReceiveTimeout, 300s);
}

TEST_F(SentenceStudyRepositoryTest, TranslationFailuresThrowTheServersMessageOrTheirOwnText)
{
    TranslateSentence corrected;
    corrected.id = 5;
    corrected.translated = QStringLiteral("你好");
    corrected.userEdited = true;
    server.on("PATCH", "/translate/sentence/5",
              {ServerResponse::envelope(corrected.toJson()), rejection(""), rejection("no")});
    EXPECT_EQ(awaitTask(translate().updateTranslateSentence(5, QStringLiteral("你好"))), corrected);
    EXPECT_EQ(plainMessage([&] { awaitTask(translate().updateTranslateSentence(5, {})); }),
              QStringLiteral("Failed to update translate sentence"));
    EXPECT_EQ(plainMessage([&] { awaitTask(translate().updateTranslateSentence(5, {})); }),
              QStringLiteral("no"));
    server.on("POST", "/translate/blocks", {rejection(""), rejection("busy")});
    const QList<TextBlock> blocks{{QStringLiteral("a"), QStringLiteral("A")}};
    EXPECT_EQ(plainMessage([&] { awaitTask(translate().translateBlocks(blocks, 7)); }),
              QStringLiteral("Failed to translate blocks"));
    EXPECT_EQ(plainMessage([&] { awaitTask(translate().translateBlocks(blocks, 7)); }),
              QStringLiteral("busy"));
}

TEST_F(SentenceStudyRepositoryTest, WindowAnalysisReadsIntegerKeysAndIds)
{
    const json::Value idiom(highlight("take off").toJson());
    server.on(
        "POST", "/transcript/7/expressions/analyze",
        {ServerResponse::envelope(json::Object{
             {"expressions", json::Object{{"4", json::Array{idiom}}, {"abc", json::Array{idiom}}}},
             {"pending", json::Array{3, "4", 5, 6.5, nullptr}}}),
         ServerResponse::envelope(json::Object{{"expressions", nullptr}}),
         ServerResponse::envelope(json::Object{})});
    const ExpressionWindowAnalysis analysis = awaitTask(expressions().analyzeWindow({4, 5}, 7));
    EXPECT_EQ(analysis.expressions.size(), 1);
    EXPECT_EQ(analysis.expressions.value(4), QList<ExpressionHighlight>{highlight("take off")});
    EXPECT_EQ(analysis.pending, (QList<qint64>{3, 5}));
    for (const char *empty : {"null members", "no members"}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(awaitTask(expressions().analyzeWindow({4}, 7)), ExpressionWindowAnalysis());
    }
}

TEST_F(SentenceStudyRepositoryTest, AFailedWindowAnalysisLeavesEverySentencePending)
{
    offline = true; // the server error is not retried
    const struct
    {
        const char *name;
        ServerResponse answer;
    } failures[] = {
        {"rejected", rejection()},
        {"server error", ServerResponse::json(500, json::Object{{"message", "down"}})},
        {"null data", ServerResponse::envelope(json::Value(nullptr))},
        {"pending no list", ServerResponse::envelope(json::Object{{"pending", 3}})},
        {"unreadable highlight", ServerResponse::envelope(json::Object{
                                     {"expressions", json::Object{{"4", json::Array{1}}}}})},
    };
    for (const auto &entry : failures) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/transcript/7/expressions/analyze", {entry.answer});
        EXPECT_EQ(awaitTask(expressions().analyzeWindow({4, 9, 2}, 7)),
                  (ExpressionWindowAnalysis{ExpressionHighlightMap(), {4, 9, 2}}));
    }
}

TEST_F(SentenceStudyRepositoryTest, UnderstandingStatesAreReadAndFailuresThrow)
{
    const SentenceUnderstandingStateRecord state = understandingState();
    server.on("POST", "/sentence-understanding/events",
              {ServerResponse::envelope(state.toJson()), rejection(""), rejection("limit")});
    server.on("GET", "/sentence-understanding/transcript/7/state",
              {ServerResponse::envelope(json::Array{state.toJson(), state.toJson()}), rejection(""),
               ServerResponse::envelope(json::Array{json::Object{}})});
    EXPECT_EQ(awaitTask(understanding().createEvent({})), state);
    EXPECT_EQ(plainMessage([&] { awaitTask(understanding().createEvent({})); }),
              QStringLiteral("FAILED_TO_CREATE_UNDERSTANDING_EVENT"));
    EXPECT_EQ(plainMessage([&] { awaitTask(understanding().createEvent({})); }),
              QStringLiteral("limit"));
    EXPECT_EQ(awaitTask(understanding().fetchTranscriptState(7)),
              (QList<SentenceUnderstandingStateRecord>{state, state}));
    EXPECT_EQ(plainMessage([&] { awaitTask(understanding().fetchTranscriptState(7)); }),
              QStringLiteral("FAILED_TO_FETCH_UNDERSTANDING_STATE"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(understanding().fetchTranscriptState(7));
                }).startsWith(QStringLiteral("未知错误: ")));
}

TEST_F(SentenceStudyRepositoryTest, PlayCountsDefaultToZeroAndNeedASentence)
{
    server.on(
        "GET", "/play-sentence/transcript/7",
        {ServerResponse::envelope(json::Array{
             json::Object{{"sentenceId", 4}, {"playCount", 3}}, json::Object{{"sentenceId", 5}},
             json::Object{{"sentenceId", 6}, {"playCount", nullptr}}}),
         ServerResponse::envelope(json::Array{json::Object{{"playCount", 3}}}),
         ServerResponse::envelope(json::Array{json::Object{{"sentenceId", "4"}}}),
         rejection("no plays"), rejection("")});
    const QList<SentencePlayCount> counts = awaitTask(plays().getPlayCounts(7));
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(counts[0].sentenceId, 4);
    EXPECT_EQ(counts[0].playCount, 3);
    EXPECT_EQ(counts[1].playCount, 0);
    EXPECT_EQ(counts[2].playCount, 0);
    for (const char *unreadable : {"no sentence", "sentence as text"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_TRUE(plainMessage([&] {
                        awaitTask(plays().getPlayCounts(7));
                    }).startsWith(QStringLiteral("未知错误: ")));
    }
    EXPECT_EQ(plainMessage([&] { awaitTask(plays().getPlayCounts(7)); }),
              QStringLiteral("no plays"));
    EXPECT_EQ(plainMessage([&] { awaitTask(plays().getPlayCounts(7)); }), QString());
}

} // namespace
} // namespace velmo
