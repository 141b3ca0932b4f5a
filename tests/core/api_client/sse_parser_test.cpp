// The event-stream parser and the incremental UTF-8 decoder, without a network.

#include "core/api_client/sse_stream_parser.h"
#include "core/api_client/utf8_chunk_decoder.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using M = SseMessage;

TEST(SseStreamParserTest, ParsesEachLineOnItsOwn)
{
    struct Case
    {
        const char *line;
        std::optional<SseMessage> expected;
    };
    const json::Object partial{{"type", "partial"}, {"word", "run"}};
    const json::Object untyped{{"delta", "x"}};
    const QList<Case> cases = {
        {R"(data: {"type":"start"})", M::Start{}},
        {R"(data: {"type":"start-step"})", M::StartStep{}},
        {R"(data: {"type":"reasoning-start","id":"r1"})", M::ReasoningStart{QStringLiteral("r1")}},
        {R"(data: {"type":"reasoning-delta","delta":"think"})",
         M::ReasoningDelta{QStringLiteral("think")}},
        {R"(data: {"type":"reasoning-end"})", M::ReasoningEnd{QString()}},
        {R"(data: {"type":"text-start","id":"t1"})", M::TextStart{QStringLiteral("t1")}},
        {R"(data: {"type":"text-delta","delta":"你好"})", M::TextDelta{QStringLiteral("你好")}},
        {R"(data: {"type":"text-delta"})", M::TextDelta{QString()}},
        {R"(data: {"type":"text-end","id":"t1"})", M::TextEnd{QStringLiteral("t1")}},
        {R"(data: {"type":"finish-step"})", M::FinishStep{}},
        {R"(data: {"type":"finish","finishReason":"stop"})", M::Finish{QStringLiteral("stop")}},
        {R"(data: {"type":"finish"})", M::Finish{QStringLiteral("unknown")}},
        {R"(data: {"type":"done"})", M::SseDone{}},
        {"data: [DONE]", M::SseDone{}},
        {R"(data: {"type":"partial","word":"run"})", M::SseUnknown{json::SharedObject(partial)}},
        {R"(data: {"delta":"x"})", M::SseUnknown{json::SharedObject(untyped)}},
        {"  data: {\"type\":\"start\"}  \r", M::Start{}},
        // Skipped: a type that is not a text, payloads that are not JSON objects, other lines.
        {R"(data: {"type":5})", std::nullopt},
        {"data: 42", std::nullopt},
        {"data: {not json", std::nullopt},
        {R"(data:{"type":"start"})", std::nullopt},
        {"event: message", std::nullopt},
        {": keep-alive", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.line);
        const std::optional<SseMessage> message =
            SseStreamParser::parseLine(QString::fromUtf8(testCase.line));
        EXPECT_EQ(message, testCase.expected)
            << (message ? message->toString().toStdString() : "nothing");
    }
}

TEST(SseStreamParserTest, JoinsLinesSplitAcrossChunksAndDropsAnUnterminatedEnd)
{
    SseStreamParser parser;
    EXPECT_TRUE(parser.processChunk(u"data: {\"type\":\"text-de").isEmpty());
    EXPECT_TRUE(parser.processChunk(u"lta\",\"delta\":\"a\"}").isEmpty());
    EXPECT_EQ(
        parser.processChunk(u"\r\ndata: {\"type\":\"text-delta\",\"delta\":\"b\"}\n\ndata: [DO"),
        (QList<SseMessage>{M::TextDelta{QStringLiteral("a")}, M::TextDelta{QStringLiteral("b")}}));
    EXPECT_EQ(parser.processChunk(u"NE]\ndata: {\"type\":\"start\"}"),
              QList<SseMessage>{M::SseDone{}});
    parser.reset();
    EXPECT_TRUE(parser.processChunk(u"\n").isEmpty());
}

TEST(SseStreamParserTest, KeepsEveryDataLineApart)
{
    SseStreamParser parser;
    const QList<SseMessage> messages =
        parser.processChunk(u"data: {\"type\":\"start\"}\ndata: {\"type\":\"finish-step\"}\n");
    EXPECT_EQ(messages, (QList<SseMessage>{M::Start{}, M::FinishStep{}}));
}

TEST(Utf8ChunkDecoderTest, JoinsCharactersSplitBetweenPieces)
{
    const QString text = QStringLiteral("añ你😀z");
    const QByteArray bytes = text.toUtf8();
    Utf8ChunkDecoder decoder;
    QString decoded;
    for (char byte : bytes)
        decoded += decoder.decode(QByteArrayView(&byte, 1));
    decoded += decoder.finish();
    EXPECT_EQ(decoded, text);
}

TEST(Utf8ChunkDecoderTest, StrictDecodingRejectsMalformedBytesAndGoesOnAfterThem)
{
    Utf8ChunkDecoder strict;
    const QList<Utf8Segment> segments = strict.decodeSegments(QByteArray("ab\xed\xa0\x80"
                                                                         "cd\xc0"));
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].text, QStringLiteral("ab"));
    EXPECT_TRUE(segments[0].malformedAfter);
    EXPECT_EQ(segments[1].text, QStringLiteral("cd"));
    EXPECT_TRUE(segments[1].malformedAfter);
    EXPECT_THROW(strict.decode(QByteArray("a\xff"
                                          "b")),
                 Utf8DecodeError);
    EXPECT_EQ(strict.decode(QByteArray("ok")), QStringLiteral("ok"));
    strict.decode(QByteArray("\xe4\xbd"));
    EXPECT_THROW(strict.finish(), Utf8DecodeError);

    Utf8ChunkDecoder lenient(Utf8ChunkDecoder::Mode::lenient);
    EXPECT_EQ(lenient.decode(QByteArray("a\xff"
                                        "b")),
              QStringLiteral("a\uFFFDb"));
    lenient.decode(QByteArray("\xe4\xbd"));
    EXPECT_FALSE(lenient.finish().isEmpty());
}

// The messages of a byte stream cut into the given pieces.
QList<SseMessage> messagesOf(const QList<QByteArrayView> &pieces)
{
    Utf8ChunkDecoder decoder;
    SseStreamParser parser;
    QList<SseMessage> messages;
    for (QByteArrayView piece : pieces)
        messages += parser.processChunk(decoder.decode(piece));
    messages += parser.processChunk(decoder.finish());
    return messages;
}

TEST(SseStreamParserTest, TheMessagesDoNotDependOnWhereTheBytesWereCut)
{
    // A byte-order mark opens the stream; U+FEFF inside a text is text, wherever a piece begins.
    const QByteArray bytes =
        "\xef\xbb\xbf"
        "data: {\"type\":\"text-delta\",\"delta\":\"\xef\xbb\xbf"
        "a\xe4\xbd\xa0\xf0\x9f\x98\x80\"}\r\n"
        "\n: note\ndata: {\"type\":\"text-delta\",\"delta\":\"\xef\xbb\xbf\"}\n"
        "data: [DONE]\n";
    const QList<SseMessage> expected{M::TextDelta{QStringLiteral("\uFEFFa你😀")},
                                     M::TextDelta{QStringLiteral("\uFEFF")}, M::SseDone{}};

    ASSERT_EQ(messagesOf({bytes}), expected);
    for (qsizetype first = 0; first <= bytes.size(); ++first) {
        const QByteArrayView all(bytes);
        EXPECT_EQ(messagesOf({all.first(first), all.sliced(first)}), expected)
            << "cut at " << first;
        for (qsizetype second = first; second <= bytes.size(); second += 7)
            EXPECT_EQ(messagesOf({all.first(first), all.sliced(first, second - first),
                                  all.sliced(second)}),
                      expected)
                << "cut at " << first << " and " << second;
    }
}

TEST(SseStreamParserTest, ALineLongerThanTheLimitStopsTheParser)
{
    const QString longLine = QStringLiteral("data: ") + QString(kSseMaxLineLength, u'x');
    struct Case
    {
        const char *name;
        QList<QStringView> chunks;
    };
    const QString start = QStringLiteral("data: {\"type\":\"start\"}\n");
    const QString startThenLong = start + longLine;
    const QString startThenLongEnded = startThenLong + QLatin1Char('\n');
    const QList<Case> cases{
        {"growing over several chunks",
         {start, QStringView(longLine).first(1000), QStringView(longLine).sliced(1000)}},
        {"complete within one chunk", {startThenLongEnded}},
        {"left unterminated in one chunk", {startThenLong}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SseStreamParser parser;
        QList<SseMessage> messages;
        for (QStringView chunk : c.chunks)
            messages += parser.processChunk(chunk);
        EXPECT_EQ(messages, QList<SseMessage>{M::Start{}});
        EXPECT_TRUE(parser.lineTooLong());
        EXPECT_TRUE(parser.processChunk(start).isEmpty());
    }

    // A line of exactly the limit (a comment here) is still taken.
    SseStreamParser parser;
    const QString atLimit =
        QLatin1Char(':') + QString(kSseMaxLineLength - 1, u'x') + QLatin1Char('\n') + start;
    EXPECT_EQ(parser.processChunk(atLimit), QList<SseMessage>{M::Start{}});
    EXPECT_FALSE(parser.lineTooLong());
}

} // namespace
} // namespace velmo
