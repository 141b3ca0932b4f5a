// The event streams of the API client against the loopback server.

#include "api_test_support.h"

#include "core/api_client/sse_stream_parser.h"
#include "core/api_client/utf8_chunk_decoder.h"

using namespace std::chrono_literals;
using velmo::testing::ApiClientFixture;
using velmo::testing::awaitTask;
using velmo::testing::ServerResponse;
using velmo::testing::ServerStream;

namespace velmo {
namespace {

using M = SseMessage;
using SseStreamTest = ApiClientFixture;

QCoro::Task<QList<SseMessage>> readAll(SseMessageStream stream)
{
    QList<SseMessage> messages;
    while (std::optional<SseMessage> message = co_await stream.next())
        messages.append(std::move(*message));
    co_return messages;
}

QCoro::Task<QStringList> readAll(SseRawStream stream)
{
    QStringList payloads;
    while (std::optional<QString> payload = co_await stream.next())
        payloads.append(std::move(*payload));
    co_return payloads;
}

// The message text of the exception a stream ends in.
template<typename Stream>
QString failureOf(Stream stream)
{
    try {
        awaitTask(readAll(std::move(stream)));
    } catch (const ApiException &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

TEST_F(SseStreamTest, DeliversEveryMessageInOrderAndEndsWithTheBody)
{
    server.on(
        "POST", "/ai/explain",
        {ServerResponse::chunked(
            {"data: {\"type\":\"start\"}\n\ndata: {\"type\":\"start-step\"}\n",
             "data: {\"type\":\"reasoning-start\",\"id\":\"r\"}\ndata: {\"type\":\"reasoning-delta\",\"delta\":\"hm\"}\n"
             "data: {\"type\":\"reasoning-end\",\"id\":\"r\"}\n",
             ": comment\nevent: x\ndata: {\"type\":\"text-start\",\"id\":\"t\"}\r\n",
             "data: {\"type\":\"text-delta\",\"delta\":\"Hi\"}\ndata: {\"type\":\"partial\",\"n\":1}\n",
             "data: 42\ndata: {\"type\":\"text-end\",\"id\":\"t\"}\ndata: {\"type\":\"finish-step\"}\n",
             "data: {\"type\":\"finish\",\"finishReason\":\"stop\"}\ndata: [DONE]\ndata: {\"type\":\"start\"}"})});
    session->token = QStringLiteral("tok");

    const QList<SseMessage> messages = awaitTask(readAll(
        client->sse(QStringLiteral("/ai/explain"), std::nullopt, json::Object{{"sentence", "x"}})));

    const QList<SseMessage> expected = {
        M::Start{},
        M::StartStep{},
        M::ReasoningStart{QStringLiteral("r")},
        M::ReasoningDelta{QStringLiteral("hm")},
        M::ReasoningEnd{QStringLiteral("r")},
        M::TextStart{QStringLiteral("t")},
        M::TextDelta{QStringLiteral("Hi")},
        M::SseUnknown{json::SharedObject(json::Object{{"type", "partial"}, {"n", 1}})},
        M::TextEnd{QStringLiteral("t")},
        M::FinishStep{},
        M::Finish{QStringLiteral("stop")},
        M::SseDone{}};
    EXPECT_EQ(messages, expected);
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("accept"), "text/event-stream");
    EXPECT_EQ(request.header("cache-control"), "no-cache");
    EXPECT_EQ(request.header("cookie"), "session=tok");
    EXPECT_EQ(request.header("x-transcript-types"), "web_article");
    EXPECT_EQ(request.jsonBody(), json::Value(json::Object{{"sentence", "x"}}));
}

TEST_F(SseStreamTest, JoinsACharacterAndALineSplitBetweenPieces)
{
    server.on("POST", "/ai/chat", {ServerResponse::stream()});
    const QByteArray line =
        QStringLiteral("data: {\"type\":\"text-delta\",\"delta\":\"说话😀\"}\n").toUtf8();
    // Cut inside the four bytes of the emoji.
    const qsizetype cut = line.indexOf("\xf0\x9f") + 2;

    SseMessageStream stream = client->sse(QStringLiteral("/ai/chat"), std::nullopt, json::Object{});
    auto first = stream.next();
    ServerStream *body = server.waitForStream();
    ASSERT_NE(body, nullptr);
    body->send(line.first(cut));
    body->send(line.sliced(cut));

    EXPECT_EQ(awaitTask(std::move(first)),
              std::optional<SseMessage>(M::TextDelta{QStringLiteral("说话😀")}));
    body->finish();
    EXPECT_EQ(awaitTask(stream.next()), std::nullopt);
}

TEST_F(SseStreamTest, MalformedBytesAreAStreamError)
{
    server.on(
        "POST", "/ai/chat",
        {ServerResponse::chunked({"data: {\"type\":\"start\"}\n", QByteArray("data: \xff\xfe\n"),
                                  "data: {\"type\":\"finish-step\"}\n"})});

    SseMessageStream stream = client->sse(QStringLiteral("/ai/chat"), std::nullopt, json::Object{});

    EXPECT_EQ(awaitTask(stream.next()), std::optional<SseMessage>(M::Start{}));
    EXPECT_THROW(awaitTask(stream.next()), Utf8DecodeError);
    EXPECT_EQ(awaitTask(stream.next()), std::optional<SseMessage>(M::FinishStep{}));
    EXPECT_EQ(awaitTask(stream.next()), std::nullopt);

    // The raw stream ends at them, after the payloads before them.
    SseRawStream raw = client->sseRaw(QStringLiteral("/ai/chat"));
    EXPECT_EQ(awaitTask(raw.next()), QStringLiteral("{\"type\":\"start\"}"));
    EXPECT_THROW(awaitTask(raw.next()), Utf8DecodeError);
    EXPECT_EQ(awaitTask(raw.next()), std::nullopt);
}

TEST_F(SseStreamTest, ACancellationEndsTheStreamNormally)
{
    server.on("POST", "/ai/slow", {ServerResponse::held()});
    server.on("POST", "/ai/open", {ServerResponse::stream()});

    CancelToken beforeAnswer;
    SseMessageStream waiting =
        client->sse(QStringLiteral("/ai/slow"), beforeAnswer, json::Object{});
    auto next = waiting.next();
    ASSERT_TRUE(server.waitForRequests(1));
    beforeAnswer.cancel();
    EXPECT_EQ(awaitTask(std::move(next)), std::nullopt);

    // The consumer's own cancel() closes the connection mid-body.
    SseMessageStream open = client->sse(QStringLiteral("/ai/open"), std::nullopt, json::Object{});
    auto pending = open.next();
    ServerStream *body = server.waitForStream();
    ASSERT_NE(body, nullptr);
    open.cancel();
    EXPECT_EQ(awaitTask(std::move(pending)), std::nullopt);
    EXPECT_TRUE(velmo::testing::waitUntil([&] { return !body->isOpen(); }, 5000));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(SseStreamTest, AFailedRequestEndsWithTheServersMessage)
{
    server.on("POST", "/json",
              {ServerResponse::json(400, json::Object{{"message", "quota exceeded"}})});
    server.on("POST", "/text", {ServerResponse::text(403, "  not for you \n")});
    server.on("POST", "/nested",
              {ServerResponse::json(400, json::Object{{"error", "only error"}})});
    server.on("POST", "/empty", {ServerResponse::empty(404)});

    const auto failure = [&](const char *path) {
        return failureOf(client->sse(QString::fromUtf8(path), std::nullopt, json::Object{}));
    };
    EXPECT_EQ(failure("/json"), QStringLiteral("ApiException: quota exceeded"));
    EXPECT_EQ(failure("/text"), QStringLiteral("ApiException: not for you"));
    EXPECT_EQ(failure("/nested"), QStringLiteral("ApiException: {\"error\":\"only error\"}"));
    EXPECT_EQ(failure("/empty"), QStringLiteral("ApiException: 服务器错误 (404)"));
    EXPECT_EQ(failureOf(client->sseRaw(QStringLiteral("/json"))),
              QStringLiteral("ApiException: quota exceeded"));
}

TEST_F(SseStreamTest, ARequestThatCannotConnectIsRetriedBeforeItFails)
{
    server.on(
        "POST", "/ai/busy",
        {ServerResponse::empty(503), ServerResponse::chunked({"data: {\"type\":\"start\"}\n"})});

    auto messages = readAll(client->sse(QStringLiteral("/ai/busy"), std::nullopt, json::Object{}));
    advanceWhenDueIn(1000ms);

    EXPECT_EQ(awaitTask(std::move(messages)), QList<SseMessage>{M::Start{}});
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(SseStreamTest, ALineLongerThanTheLimitEndsTheStreamWithAFailure)
{
    const QByteArray longLine(kSseMaxLineLength + 1, 'x');
    server.on("POST", "/ai/chat",
              {ServerResponse::chunked({"data: {\"type\":\"start\"}\ndata: ", longLine,
                                        "\ndata: {\"type\":\"finish-step\"}\n"})});

    SseMessageStream stream = client->sse(QStringLiteral("/ai/chat"), std::nullopt, json::Object{});
    EXPECT_EQ(awaitTask(stream.next()), std::optional<SseMessage>(M::Start{}));
    EXPECT_THROW(awaitTask(stream.next()), SseLineTooLongError);
    EXPECT_EQ(awaitTask(stream.next()), std::nullopt);

    SseRawStream raw = client->sseRaw(QStringLiteral("/ai/chat"));
    EXPECT_EQ(awaitTask(raw.next()), QStringLiteral("{\"type\":\"start\"}"));
    EXPECT_THROW(awaitTask(raw.next()), SseLineTooLongError);
    EXPECT_EQ(awaitTask(raw.next()), std::nullopt);
}

TEST_F(SseStreamTest, RawStreamsHandOutEveryPayloadUndecoded)
{
    server.on(
        "POST", "/organize",
        {ServerResponse::chunked({"data:{\"a\":1}\n", "data:    spaced\n\ndata: \nevent: skip\n",
                                  "data: [DONE]\ndata: never terminated"})});

    const QStringList payloads = awaitTask(readAll(client->sseRaw(QStringLiteral("/organize"))));

    EXPECT_EQ(payloads, (QStringList{QStringLiteral("{\"a\":1}"), QStringLiteral("spaced"),
                                     QStringLiteral("[DONE]")}));
}

TEST_F(SseStreamTest, RawStreamsReportCancellationAndUseTheirOwnReceiveTimeOut)
{
    server.on("POST", "/slow", {ServerResponse::held()});
    server.on("POST", "/silent", {ServerResponse::stream()});

    CancelToken token;
    SseRawStream cancelled = client->sseRaw(QStringLiteral("/slow"), {.cancelToken = token});
    auto read = cancelled.next();
    ASSERT_TRUE(server.waitForRequests(1));
    token.cancel();
    try {
        awaitTask(std::move(read));
        ADD_FAILURE() << "no exception";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("请求已取消"));
    }

    // The answer begins, then the server falls silent.
    SseRawStream silent = client->sseRaw(QStringLiteral("/silent"), {.receiveTimeout = 360s});
    auto first = silent.next();
    ServerStream *body = server.waitForStream();
    ASSERT_NE(body, nullptr);
    body->send("data: one\n");
    EXPECT_EQ(awaitTask(std::move(first)), QStringLiteral("one"));
    auto waiting = silent.next();
    EXPECT_EQ(clock.nextTimerDueIn(), 360000ms);
    clock.advance(359s);
    EXPECT_FALSE(waiting.isReady());
    clock.advance(1s);
    try {
        awaitTask(std::move(waiting));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException &error) {
        EXPECT_EQ(error.kind(), TransportErrorKind::receiveTimeout);
        EXPECT_STREQ(error.what(), "接收超时");
    }
}

} // namespace
} // namespace velmo
