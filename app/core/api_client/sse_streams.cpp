#include "core/api_client/sse_streams.h"

#include "core/api_client/api_client_log.h"
#include "core/api_client/api_exceptions.h"
#include "core/api_client/error_body.h"
#include "core/api_client/sse_stream_parser.h"
#include "core/api_client/utf8_chunk_decoder.h"
#include "core/logging/log.h"

#include <deque>
#include <variant>

namespace velmo {

namespace {

HttpRequest eventStreamRequest(const QString &path, RequestBody body, const CancelToken &token,
                               std::optional<std::chrono::milliseconds> receiveTimeout)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = std::move(body);
    request.headers.set("Accept", "text/event-stream");
    request.headers.set("Cache-Control", "no-cache");
    request.cancelToken = token;
    request.receiveTimeout = receiveTimeout;
    return request;
}

// The request's own token: the caller's token and the consumer's cancel() both end it.
CancelRegistration linkToken(const std::optional<CancelToken> &callerToken,
                             const CancelToken &ownToken)
{
    if (!callerToken)
        return {};
    return callerToken->onCancel([ownToken] { ownToken.cancel(); });
}

} // namespace

QString sseFailureMessage(const TransportError &error)
{
    if (error.kind == TransportErrorKind::badResponse) {
        const QString text = QString::fromUtf8(error.responseBody).trimmed();
        if (!text.isEmpty())
            return error_body::messageFromText(text).value_or(text);
    }
    return transportFailureMessage(error);
}

struct SseMessageStream::State
{
    std::shared_ptr<ApiHttpClient> http;
    HttpRequest request;
    CancelToken ownToken;
    CancelRegistration callerLink;
    bool started = false;
    bool ended = false;
    std::unique_ptr<HttpBodyStream> body;
    Utf8ChunkDecoder decoder{Utf8ChunkDecoder::Mode::strict};
    SseStreamParser parser;
    std::deque<std::variant<SseMessage, std::exception_ptr>> queue;
};

namespace {

QCoro::Task<std::optional<SseMessage>> nextMessage(std::shared_ptr<SseMessageStream::State> state)
{
    for (;;) {
        if (!state->queue.empty()) {
            auto front = std::move(state->queue.front());
            state->queue.pop_front();
            if (auto *error = std::get_if<std::exception_ptr>(&front))
                std::rethrow_exception(*error);
            co_return std::get<SseMessage>(std::move(front));
        }
        if (state->ended)
            co_return std::nullopt;

        if (!state->started) {
            state->started = true;
            std::optional<ApiException> failure;
            try {
                state->body = co_await state->http->open(state->request);
            } catch (const HttpException &error) {
                qCWarning(lcApiClientSse).noquote()
                    << QStringLiteral("Dio error in SSE: ") + QString::fromUtf8(error.what());
                if (error.kind() != TransportErrorKind::cancel)
                    failure.emplace(sseFailureMessage(error.error()));
                state->ended = true;
            } catch (const std::exception &error) {
                qCWarning(lcApiClientSse).noquote()
                    << QStringLiteral("Unknown error in SSE: ") + QString::fromUtf8(error.what());
                failure.emplace(QStringLiteral("SSE 请求失败: ") + QString::fromUtf8(error.what()));
                state->ended = true;
            }
            if (failure)
                throw *failure;
            continue;
        }

        std::optional<QByteArray> piece;
        try {
            piece = co_await state->body->next();
        } catch (const HttpException &error) {
            qCWarning(lcApiClientSse).noquote()
                << QStringLiteral("Stream error: ") + QString::fromUtf8(error.what());
            // A cancelled request ends the stream normally; any other failure reaches the consumer.
            if (error.kind() != TransportErrorKind::cancel)
                state->queue.push_back(std::current_exception());
            state->ended = true;
            continue;
        }
        if (!piece) {
            try {
                state->decoder.finish();
            } catch (const Utf8DecodeError &error) {
                qCWarning(lcApiClientSse).noquote()
                    << QStringLiteral("Stream error: ") + QString::fromUtf8(error.what());
                state->queue.push_back(std::current_exception());
            }
            // An unterminated last line is dropped.
            state->parser.reset();
            state->ended = true;
            continue;
        }
        for (const Utf8Segment &segment : state->decoder.decodeSegments(*piece)) {
            try {
                for (SseMessage &message : state->parser.processChunk(segment.text))
                    state->queue.emplace_back(std::move(message));
            } catch (const std::exception &error) {
                qCWarning(lcApiClientSse).noquote() << QStringLiteral("Failed to process chunk: ") +
                                                           QString::fromUtf8(error.what());
                state->queue.push_back(std::current_exception());
            }
            if (state->parser.lineTooLong()) {
                const SseLineTooLongError error;
                qCWarning(lcApiClientSse).noquote()
                    << QStringLiteral("Stream error: ") + QString::fromUtf8(error.what());
                state->queue.push_back(std::make_exception_ptr(error));
                state->ended = true;
                state->body->cancel();
                break;
            }
            if (segment.malformedAfter) {
                const Utf8DecodeError error("Invalid UTF-8 in the answer");
                qCWarning(lcApiClientSse).noquote()
                    << QStringLiteral("Stream error: ") + QString::fromUtf8(error.what());
                state->queue.push_back(std::make_exception_ptr(error));
                // The line that held the bytes is lost with them.
                state->parser.reset();
            }
        }
    }
}

} // namespace

SseMessageStream::SseMessageStream(std::shared_ptr<ApiHttpClient> http, const QString &path,
                                   std::optional<CancelToken> cancelToken, json::Object body)
    : m_state(std::make_shared<State>())
{
    m_state->http = std::move(http);
    m_state->request = eventStreamRequest(path, RequestBody::fromJson(std::move(body)),
                                          m_state->ownToken, std::nullopt);
    m_state->callerLink = linkToken(cancelToken, m_state->ownToken);
}

SseMessageStream::~SseMessageStream()
{
    cancel();
}

SseMessageStream &SseMessageStream::operator=(SseMessageStream &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

QCoro::Task<std::optional<SseMessage>> SseMessageStream::next()
{
    return nextMessage(m_state);
}

void SseMessageStream::cancel()
{
    if (m_state)
        m_state->ownToken.cancel();
}

struct SseRawStream::State
{
    std::shared_ptr<ApiHttpClient> http;
    HttpRequest request;
    CancelToken ownToken;
    CancelRegistration callerLink;
    bool started = false;
    bool ended = false;
    std::unique_ptr<HttpBodyStream> body;
    Utf8ChunkDecoder decoder{Utf8ChunkDecoder::Mode::strict};
    SseLineBuffer lines;
    std::deque<QString> payloads;
    // Ends the stream once the payloads before it were read.
    std::exception_ptr finalError;

    void takeLine(QStringView line)
    {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1String("data:")))
            return;
        QStringView payload = trimmed.sliced(5);
        while (!payload.isEmpty() && payload.front().isSpace())
            payload = payload.sliced(1);
        if (!payload.isEmpty())
            payloads.push_back(payload.toString());
    }

    // False once a line grew too long.
    bool takeText(QStringView text)
    {
        return lines.feed(text, [this](QStringView line) { takeLine(line); });
    }
};

namespace {

QCoro::Task<std::optional<QString>> nextPayload(std::shared_ptr<SseRawStream::State> state)
{
    for (;;) {
        if (!state->payloads.empty()) {
            QString payload = std::move(state->payloads.front());
            state->payloads.pop_front();
            co_return payload;
        }
        if (state->finalError)
            std::rethrow_exception(std::exchange(state->finalError, nullptr));
        if (state->ended)
            co_return std::nullopt;

        if (!state->started) {
            state->started = true;
            std::optional<ApiException> failure;
            try {
                state->body = co_await state->http->open(state->request);
            } catch (const HttpException &error) {
                failure.emplace(sseFailureMessage(error.error()));
            }
            if (failure) {
                state->ended = true;
                throw *failure;
            }
            continue;
        }

        std::optional<QByteArray> piece;
        std::optional<ApiException> cancelled;
        try {
            piece = co_await state->body->next();
        } catch (const HttpException &error) {
            state->ended = true;
            if (error.kind() != TransportErrorKind::cancel)
                throw;
            cancelled.emplace(transportFailureMessage(error.error()));
        }
        if (cancelled)
            throw *cancelled;
        if (!piece) {
            // An unterminated last line is dropped.
            state->ended = true;
            state->lines.clear();
            continue;
        }
        for (const Utf8Segment &segment : state->decoder.decodeSegments(*piece)) {
            if (!state->takeText(segment.text)) {
                state->finalError = std::make_exception_ptr(SseLineTooLongError());
                state->ended = true;
                state->body->cancel();
                break;
            }
            if (segment.malformedAfter) {
                state->finalError =
                    std::make_exception_ptr(Utf8DecodeError("Invalid UTF-8 in the answer"));
                state->ended = true;
                state->body->cancel();
                break;
            }
        }
    }
}

} // namespace

SseRawStream::SseRawStream(std::shared_ptr<ApiHttpClient> http, const QString &path,
                           SseRawOptions options)
    : m_state(std::make_shared<State>())
{
    m_state->http = std::move(http);
    m_state->request = eventStreamRequest(path, std::move(options.data), m_state->ownToken,
                                          options.receiveTimeout);
    m_state->callerLink = linkToken(options.cancelToken, m_state->ownToken);
}

SseRawStream::~SseRawStream()
{
    cancel();
}

SseRawStream &SseRawStream::operator=(SseRawStream &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

QCoro::Task<std::optional<QString>> SseRawStream::next()
{
    return nextPayload(m_state);
}

void SseRawStream::cancel()
{
    if (m_state)
        m_state->ownToken.cancel();
}

} // namespace velmo
