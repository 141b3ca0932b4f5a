#pragma once

// The two event streams of the API client: POST requests with "Accept: text/event-stream" that
// run through the whole request chain (headers, cookie, retries before the answer begins, server
// clock). A stream starts its request when it is first read, is read by one consumer, and is
// cancelled by cancel() or by destroying it.
//
//     SseMessageStream stream = client.sse(path, std::nullopt, body);
//     while (std::optional<SseMessage> message = co_await stream.next()) { ... }

#include "core/api_client/api_http_client.h"
#include "core/api_client/sse_message.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

struct SseRawOptions
{
    // A JSON object or a multipart form.
    RequestBody data{};
    std::optional<CancelToken> cancelToken{};
    // Replaces the default receive time-out (the longest silence between two pieces).
    std::optional<std::chrono::milliseconds> receiveTimeout{};
};

// The typed messages of the "data: " lines.
class SseMessageStream
{
public:
    SseMessageStream(std::shared_ptr<ApiHttpClient> http, const QString &path,
                     std::optional<CancelToken> cancelToken, json::Object body);
    SseMessageStream(SseMessageStream &&) noexcept = default;
    // Cancels the stream this one held.
    SseMessageStream &operator=(SseMessageStream &&other) noexcept;
    ~SseMessageStream();

    // The next message; nothing once the stream ended normally (the body ended, or the request
    // was cancelled). Throws ApiException when the request fails, and the error itself for a
    // failure of the body or malformed UTF-8; messages that follow such an error are still read.
    QCoro::Task<std::optional<SseMessage>> next();
    void cancel();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The payload texts of the "data:" lines ("[DONE]" included), for callers that decode them.
class SseRawStream
{
public:
    SseRawStream(std::shared_ptr<ApiHttpClient> http, const QString &path, SseRawOptions options);
    SseRawStream(SseRawStream &&) noexcept = default;
    SseRawStream &operator=(SseRawStream &&other) noexcept;
    ~SseRawStream();

    // The next payload; nothing at the body's end. Throws ApiException when the request fails or
    // is cancelled, and the error itself for a failure of the body or malformed UTF-8.
    QCoro::Task<std::optional<QString>> next();
    void cancel();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The message of a failed event-stream request: the server's message from the error answer's
// body, the trimmed body text itself, or the failure text.
QString sseFailureMessage(const TransportError &error);

} // namespace velmo
