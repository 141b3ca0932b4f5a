#include "core/api_client/sse_message.h"
#include "model_test_support.h"
#include "shared/models/ai/ai.h"
#include "shared/models/ai/sentence_understanding.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

json::SharedObject sharedObject(const char *text)
{
    return json::SharedObject(parseJson(text).as_object());
}

} // namespace

TEST(SseMessage, WireNamesMapExactly)
{
    const struct
    {
        std::optional<QString> type;
        std::optional<SseMessageType> kind;
    } cases[] = {
        {QStringLiteral("start"), SseMessageType::start},
        {QStringLiteral("start-step"), SseMessageType::startStep},
        {QStringLiteral("reasoning-start"), SseMessageType::reasoningStart},
        {QStringLiteral("reasoning-delta"), SseMessageType::reasoningDelta},
        {QStringLiteral("reasoning-end"), SseMessageType::reasoningEnd},
        {QStringLiteral("text-start"), SseMessageType::textStart},
        {QStringLiteral("text-delta"), SseMessageType::textDelta},
        {QStringLiteral("text-end"), SseMessageType::textEnd},
        {QStringLiteral("finish-step"), SseMessageType::finishStep},
        {QStringLiteral("finish"), SseMessageType::finish},
        {QStringLiteral("done"), SseMessageType::done},
        // Tags, other spellings and unknown kinds are not wire names.
        {QStringLiteral("startStep"), std::nullopt},
        {QStringLiteral("Text-Delta"), std::nullopt},
        {QStringLiteral(" start"), std::nullopt},
        {QStringLiteral("finish "), std::nullopt},
        {QStringLiteral("unknown"), std::nullopt},
        {QStringLiteral("partial"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.type.value_or(QStringLiteral("<null>")).toStdString());
        EXPECT_EQ(sseMessageTypeFromString(entry.type), entry.kind);
    }
}

TEST(SseMessage, WrittenFieldFirstThenItsTag)
{
    using M = SseMessage;
    const struct
    {
        SseMessage message;
        const char *json;
        const char *text;
        SseMessageType type;
    } cases[] = {
        {M::Start{}, R"({"runtimeType":"start"})", "SseMessage.start()", SseMessageType::start},
        {M::StartStep{}, R"({"runtimeType":"startStep"})", "SseMessage.startStep()",
         SseMessageType::startStep},
        {M::ReasoningStart{QStringLiteral("r1")}, R"({"id":"r1","runtimeType":"reasoningStart"})",
         "SseMessage.reasoningStart(id: r1)", SseMessageType::reasoningStart},
        {M::ReasoningDelta{QStringLiteral("hm")},
         R"({"delta":"hm","runtimeType":"reasoningDelta"})", "SseMessage.reasoningDelta(delta: hm)",
         SseMessageType::reasoningDelta},
        {M::ReasoningEnd{QStringLiteral("r1")}, R"({"id":"r1","runtimeType":"reasoningEnd"})",
         "SseMessage.reasoningEnd(id: r1)", SseMessageType::reasoningEnd},
        {M::TextStart{QString()}, R"({"id":"","runtimeType":"textStart"})",
         "SseMessage.textStart(id: )", SseMessageType::textStart},
        {M::TextDelta{QStringLiteral("Hel")}, R"({"delta":"Hel","runtimeType":"textDelta"})",
         "SseMessage.textDelta(delta: Hel)", SseMessageType::textDelta},
        {M::TextEnd{QStringLiteral("t1")}, R"({"id":"t1","runtimeType":"textEnd"})",
         "SseMessage.textEnd(id: t1)", SseMessageType::textEnd},
        {M::FinishStep{}, R"({"runtimeType":"finishStep"})", "SseMessage.finishStep()",
         SseMessageType::finishStep},
        {M::Finish{QStringLiteral("stop")}, R"({"finishReason":"stop","runtimeType":"finish"})",
         "SseMessage.finish(finishReason: stop)", SseMessageType::finish},
        {M::SseDone{}, R"({"runtimeType":"done"})", "SseMessage.done()", SseMessageType::done},
        {M::SseUnknown{
             sharedObject(R"({"type":"complete","payload":{"b":[1,{"c":null}],"a":"x"}})")},
         R"({"data":{"type":"complete","payload":{"b":[1,{"c":null}],"a":"x"}},"runtimeType":"unknown"})",
         R"(SseMessage.unknown(data: {"type":"complete","payload":{"b":[1,{"c":null}],"a":"x"}}))",
         SseMessageType::unknown},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.json);
        EXPECT_EQ(writtenText(entry.message), QByteArray(entry.json));
        EXPECT_EQ(entry.message.toString(), QString::fromUtf8(entry.text));
        EXPECT_EQ(entry.message.type(), entry.type);
    }
    EXPECT_EQ(M::Finish{}.finishReason, QStringLiteral("unknown"));
}

TEST(SseMessage, EqualityByAlternativeAndFields)
{
    using M = SseMessage;
    EXPECT_EQ(SseMessage(M::Start{}), SseMessage(M::Start{}));
    EXPECT_NE(SseMessage(M::Start{}), SseMessage(M::StartStep{}));
    EXPECT_NE(SseMessage(M::SseDone{}), SseMessage(M::FinishStep{}));
    EXPECT_EQ(SseMessage(M::TextDelta{QStringLiteral("a")}),
              SseMessage(M::TextDelta{QStringLiteral("a")}));
    EXPECT_NE(SseMessage(M::TextDelta{QStringLiteral("a")}),
              SseMessage(M::TextDelta{QStringLiteral("b")}));
    // Equal fields in different alternatives.
    EXPECT_NE(SseMessage(M::ReasoningDelta{QStringLiteral("a")}),
              SseMessage(M::TextDelta{QStringLiteral("a")}));
    EXPECT_NE(SseMessage(M::TextStart{QStringLiteral("1")}),
              SseMessage(M::TextEnd{QStringLiteral("1")}));

    // Deep content, keys in any order, from separate objects.
    const SseMessage unknown =
        M::SseUnknown{sharedObject(R"({"type":"partial","payload":{"x":{"y":[1,2]},"z":true}})")};
    EXPECT_EQ(unknown, SseMessage(M::SseUnknown{sharedObject(
                           R"({"payload":{"z":true,"x":{"y":[1,2]}},"type":"partial"})")}));
    EXPECT_NE(unknown, SseMessage(M::SseUnknown{sharedObject(
                           R"({"type":"partial","payload":{"x":{"y":[2,1]},"z":true}})")}));
    ASSERT_NE(unknown.get<M::SseUnknown>(), nullptr);
    EXPECT_EQ(unknown.get<M::SseUnknown>()->data.find("type")->as_string(), "partial");
    EXPECT_EQ(unknown.get<M::TextDelta>(), nullptr);
}

TEST(SentenceLearningAnalysis, RequiredTextsAloneWriteSevenKeys)
{
    const SentenceLearningAnalysis analysis =
        readJson<SentenceLearningAnalysis>(R"({"sentence":"Hi.","translation":"你好。"})");
    EXPECT_EQ(analysis, (SentenceLearningAnalysis{QStringLiteral("Hi."),
                                                  QStringLiteral("你好。"),
                                                  std::nullopt,
                                                  {},
                                                  {},
                                                  {},
                                                  std::nullopt}));
    EXPECT_EQ(writtenText(analysis),
              QByteArray(R"({"sentence":"Hi.","translation":"你好。","scene":null,"chunks":[],)"
                         R"("expressions":[],"variations":[],"quiz":null})"));

    const QByteArray full =
        R"({"sentence":"I'm running late.","translation":"我要迟到了。","scene":"On the phone",)"
        R"("chunks":[{"text":"running late","meaning":"behind schedule","function":"predicate"},{"text":"I'm","meaning":"I am","function":null}],)"
        R"("expressions":[{"text":"run late","meaning":"be late","note":null}],)"
        R"("variations":[{"sentence":"I'll be late.","translation":"我会迟到。"}],)"
        R"("quiz":{"blanks":[{"text":"late","reason":"key word"},{"text":"running","reason":""}]}})";
    const SentenceLearningAnalysis read = SentenceLearningAnalysis::fromJson(json::parse(full));
    EXPECT_EQ(writtenText(read), full);
    EXPECT_EQ(read.chunks.at(0).function, QStringLiteral("predicate"));
    EXPECT_TRUE(read.toString().contains(
        QStringLiteral("SentenceLearningQuizBlank(text: running, reason: )")));

    EXPECT_TRUE(readJson<SentenceLearningQuiz>("{}").blanks.isEmpty());
    const SentenceLearningQuizBlank blank =
        readJson<SentenceLearningQuizBlank>(R"({"text":"late","reason":null})");
    EXPECT_EQ(blank.reason, QString());
    EXPECT_EQ(writtenText(blank), QByteArray(R"({"text":"late","reason":""})"));
}

TEST(SentenceLearningAnalysis, BadInputFailsTheWholeAnalysis)
{
    expectEachFails({
        {"no translation", reading<SentenceLearningAnalysis>(R"({"sentence":"a"})"), Failure::type},
        {"sentence not text",
         reading<SentenceLearningAnalysis>(R"({"sentence":1,"translation":"b"})"), Failure::type},
        {"chunk without meaning",
         reading<SentenceLearningAnalysis>(
             R"({"sentence":"a","translation":"b","chunks":[{"text":"a"}]})"),
         Failure::type},
        {"expression without text",
         reading<SentenceLearningAnalysis>(
             R"({"sentence":"a","translation":"b","expressions":[{"meaning":"m"}]})"),
         Failure::type},
        {"variation without translation",
         reading<SentenceLearningAnalysis>(
             R"({"sentence":"a","translation":"b","variations":[{"sentence":"c"}]})"),
         Failure::type},
        {"blank without text",
         reading<SentenceLearningAnalysis>(
             R"({"sentence":"a","translation":"b","quiz":{"blanks":[{"reason":"r"}]}})"),
         Failure::type},
        {"quiz not an object",
         reading<SentenceLearningAnalysis>(R"({"sentence":"a","translation":"b","quiz":[]})"),
         Failure::type},
        {"chunks not a list",
         reading<SentenceLearningAnalysis>(R"({"sentence":"a","translation":"b","chunks":{}})"),
         Failure::type},
    });
}

TEST(SentenceUnderstandingState, DefaultsCountsAndInstants)
{
    const SentenceUnderstandingStateRecord state = readJson<SentenceUnderstandingStateRecord>(
        R"({"id":-52,"userId":"","transcriptId":7,"sentenceId":52,"markCount":2.0,"lastMarkedAt":"2025-06-01T12:30:05.25+02:00"})");
    EXPECT_FALSE(state.isNotUnderstood);
    EXPECT_EQ(state.markCount, 2);
    EXPECT_EQ(state.aiHelpOpenCount, 0);
    EXPECT_FALSE(state.transcriptSegmentId.has_value());
    const json::Object written = state.toJson();
    EXPECT_EQ(written.size(), 14u);
    EXPECT_EQ(written.at("lastMarkedAt"), json::Value("2025-06-01T10:30:05.250Z"));
    EXPECT_EQ(written.at("markCount"), json::Value(std::int64_t(2)));
    EXPECT_TRUE(written.at("updatedAt").is_null());
    EXPECT_EQ(SentenceUnderstandingStateRecord::fromJson(json::Value(written)), state);

    SentenceUnderstandingStateRecord marked = state;
    marked.isNotUnderstood = true;
    marked.markCount += 1;
    EXPECT_NE(marked, state);

    expectEachFails({
        {"no user",
         reading<SentenceUnderstandingStateRecord>(R"({"id":1,"transcriptId":7,"sentenceId":52})"),
         Failure::type},
        {"user as number",
         reading<SentenceUnderstandingStateRecord>(
             R"({"id":1,"userId":3,"transcriptId":7,"sentenceId":52})"),
         Failure::type},
        {"sentence as text",
         reading<SentenceUnderstandingStateRecord>(
             R"({"id":1,"userId":"u","transcriptId":7,"sentenceId":"52"})"),
         Failure::type},
        {"bad instant",
         reading<SentenceUnderstandingStateRecord>(
             R"({"id":1,"userId":"u","transcriptId":7,"sentenceId":52,"updatedAt":"soon"})"),
         Failure::format},
    });
}
