#pragma once

// The one HTTP client of the application to its server. Every repository, the learning outbox
// and every streamed answer go through it. The request operations never throw: each outcome, a
// transport failure included, comes back as an ApiResult. getRaw and the event streams throw.
//
//     auto result = co_await client.get<Transcript>(QStringLiteral("/transcript/42"),
//     &Transcript::fromJson); if (const ApiFailure *failure = result.failureValue()) ...
//
// Failure texts: "连接超时", "发送超时", "接收超时", "证书错误", "请求已取消", "网络连接失败", the
// server's message of an error answer (else "服务器错误 (" + status + ")"), "网络请求失败 (" +
// method and address + "): " + detail for other transport failures, and "未知错误: " + the error's
// text for an answer that cannot be decoded. A failed POST puts the status and ":" before the
// server's message ("404:not found").

#include "core/api_client/api_client_settings.h"
#include "core/api_client/api_http_client.h"
#include "core/api_client/api_result.h"
#include "core/api_client/sse_streams.h"

#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace velmo {

struct GetOptions
{
    QueryParameters queryParameters{};
    std::optional<CancelToken> cancelToken{};
    // Replaces malformed UTF-8 of the answer instead of failing on it.
    bool lenientUtf8Decoding = false;
    // Runs the JSON decoding, the envelope and the parse function on the client's worker pool,
    // for answers too large to decode on the UI thread; the parse function must then be a plain
    // function of its input.
    bool decodeOnWorker = false;
};

struct PostOptions
{
    RequestBody data{};
    QueryParameters queryParameters{};
    // Sent on top of the default headers.
    HttpHeaders headers{};
    // Replaces the default receive time-out for this request.
    std::optional<std::chrono::milliseconds> receiveTimeout{};
    std::optional<CancelToken> cancelToken{};
};

struct PatchOptions
{
    RequestBody data{};
    QueryParameters queryParameters{};
    std::optional<CancelToken> cancelToken{};
};

struct DeleteOptions
{
    QueryParameters queryParameters{};
    std::optional<CancelToken> cancelToken{};
};

namespace api_client_detail {

enum class FailureStyle {
    plain,
    // A failed POST: the status and ":" before the message, and a log line of its own.
    post,
};

struct EnvelopeOutcome
{
    std::optional<json::Value> envelope;
    std::optional<ApiFailure> failure;
};

struct BodyOutcome
{
    QByteArray body;
    std::optional<ApiFailure> failure;
};

// The failure for a transport failure, with its log lines.
ApiFailure failureFromTransport(const TransportError &error, FailureStyle style);
// "未知错误: " followed by the error's text.
ApiFailure failureFromException(const std::exception &error);
ApiFailure failureFromUnknownException();
// A debug line naming the work that starts on the worker.
void logWorkerStart(const QString &label);
// Decodes an answer body as JSON; throws json::FormatError for no body or malformed text.
json::Value decodeJsonBody(const QByteArray &body, bool lenientUtf8);

QCoro::Task<BodyOutcome> fetchBody(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                                   FailureStyle style);
QCoro::Task<EnvelopeOutcome> fetchEnvelope(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                                           bool lenientUtf8, FailureStyle style);

template<typename T>
ApiResult<T> decodeResult(const json::Value &envelope, const ApiParse<T> &parse)
{
    try {
        return ApiResult<T>::fromJson(envelope, parse);
    } catch (const std::exception &error) {
        return ApiResult<T>(failureFromException(error));
    } catch (...) {
        return ApiResult<T>(failureFromUnknownException());
    }
}

template<typename T>
QCoro::Task<ApiResult<T>> requestResult(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                                        ApiParse<T> parse, bool lenientUtf8, FailureStyle style)
{
    EnvelopeOutcome outcome =
        co_await fetchEnvelope(std::move(http), std::move(request), lenientUtf8, style);
    if (outcome.failure)
        co_return ApiResult<T>(std::move(*outcome.failure));
    co_return decodeResult<T>(*outcome.envelope, parse);
}

// Runs on the worker: the JSON decoding, the envelope and the parse function.
template<typename T>
std::optional<ApiResult<T>> decodeOnWorker(const QByteArray &body, const ApiParse<T> &parse,
                                           bool lenientUtf8)
{
    try {
        return decodeResult<T>(decodeJsonBody(body, lenientUtf8), parse);
    } catch (const std::exception &error) {
        return ApiResult<T>(failureFromException(error));
    }
}

template<typename T>
QCoro::Task<ApiResult<T>> decodedOnWorker(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                                          ApiParse<T> parse, bool lenientUtf8)
{
    const QString path = request.path;
    BodyOutcome outcome = co_await fetchBody(http, std::move(request), FailureStyle::plain);
    if (outcome.failure)
        co_return ApiResult<T>(std::move(*outcome.failure));
    logWorkerStart(QStringLiteral("ApiClient.getDecodedInIsolate(") + path + QLatin1Char(')'));
    // The worker leaves the result in the slot and the UI thread moves it out. A QFuture<T> would
    // keep a copy of its own, and whoever dropped the last reference to it (often the future's
    // watcher, deleted later on the UI thread) would release every record there. The body and
    // the JSON tree are released on the worker too.
    auto slot = std::make_shared<std::optional<ApiResult<T>>>();
    QFuture<void> done =
        QtConcurrent::run(&http->workerPool(), [slot, body = std::move(outcome.body),
                                                parse = std::move(parse), lenientUtf8]() mutable {
            *slot = decodeOnWorker<T>(std::exchange(body, QByteArray()), parse, lenientUtf8);
        });
    co_await done;
    if (!*slot)
        co_return ApiResult<T>(failureFromUnknownException());
    co_return std::move(**slot);
}

template<typename T>
QCoro::Task<T> rawResult(std::shared_ptr<ApiHttpClient> http, HttpRequest request,
                         ApiParse<T> converter)
{
    const HttpResponse response = co_await http->send(std::move(request));
    co_return converter(decodeJsonBody(response.body, false));
}

} // namespace api_client_detail

class ApiClient
{
public:
    explicit ApiClient(ApiClientSettings settings);
    // Aborts the requests still in flight; their callers get cancellation failures.
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // The application's one client, the one the application root built. Throws
    // RootNotReadyError (after a critical log line) while no root exists. Code that is handed a
    // client takes that one instead.
    static ApiClient &instance();

    // The HTTP layer, for requests the operations below cannot express.
    ApiHttpClient &httpClient() const { return *m_http; }
    Clock &clock() const { return m_http->clock(); }

    template<typename T>
    QCoro::Task<ApiResult<T>> get(const QString &path, ApiParse<T> parse,
                                  GetOptions options = {}) const
    {
        HttpRequest request =
            makeRequest("GET", path, std::move(options.queryParameters), options.cancelToken);
        if (options.decodeOnWorker)
            return api_client_detail::decodedOnWorker<T>(
                m_http, std::move(request), std::move(parse), options.lenientUtf8Decoding);
        return api_client_detail::requestResult<T>(m_http, std::move(request), std::move(parse),
                                                   options.lenientUtf8Decoding,
                                                   api_client_detail::FailureStyle::plain);
    }

    template<typename T>
    QCoro::Task<ApiResult<T>> post(const QString &path, ApiParse<T> parse,
                                   PostOptions options = {}) const
    {
        HttpRequest request =
            makeRequest("POST", path, std::move(options.queryParameters), options.cancelToken);
        request.body = std::move(options.data);
        request.headers = std::move(options.headers);
        request.receiveTimeout = options.receiveTimeout;
        return api_client_detail::requestResult<T>(m_http, std::move(request), std::move(parse),
                                                   false, api_client_detail::FailureStyle::post);
    }

    template<typename T>
    QCoro::Task<ApiResult<T>> put(const QString &path, RequestBody body, ApiParse<T> parse,
                                  std::optional<CancelToken> cancelToken = std::nullopt) const
    {
        HttpRequest request = makeRequest("PUT", path, {}, cancelToken);
        request.body = std::move(body);
        return api_client_detail::requestResult<T>(m_http, std::move(request), std::move(parse),
                                                   false, api_client_detail::FailureStyle::plain);
    }

    template<typename T>
    QCoro::Task<ApiResult<T>> patch(const QString &path, ApiParse<T> parse,
                                    PatchOptions options = {}) const
    {
        HttpRequest request =
            makeRequest("PATCH", path, std::move(options.queryParameters), options.cancelToken);
        request.body = std::move(options.data);
        return api_client_detail::requestResult<T>(m_http, std::move(request), std::move(parse),
                                                   false, api_client_detail::FailureStyle::plain);
    }

    // The DELETE request.
    template<typename T>
    QCoro::Task<ApiResult<T>> deleteResource(const QString &path, ApiParse<T> parse,
                                             DeleteOptions options = {}) const
    {
        HttpRequest request =
            makeRequest("DELETE", path, std::move(options.queryParameters), options.cancelToken);
        return api_client_detail::requestResult<T>(m_http, std::move(request), std::move(parse),
                                                   false, api_client_detail::FailureStyle::plain);
    }

    // For answers without the envelope: the decoded JSON goes to the converter as it is. Throws
    // HttpException for a transport failure and json errors for a missing or malformed body.
    template<typename T>
    QCoro::Task<T> getRaw(const QString &path, ApiParse<T> converter,
                          QueryParameters queryParameters = {}) const
    {
        HttpRequest request = makeRequest("GET", path, std::move(queryParameters), std::nullopt);
        return api_client_detail::rawResult<T>(m_http, std::move(request), std::move(converter));
    }

    // For answers too large to decode on the UI thread: the body is fetched as raw text and the
    // JSON, the envelope and `parse` run on a worker thread. `parse` must be a plain function of
    // its input. Never throws.
    template<typename T>
    QCoro::Task<ApiResult<T>> getDecodedInIsolate(const QString &path, ApiParse<T> parse) const
    {
        GetOptions options;
        options.decodeOnWorker = true;
        return get<T>(path, std::move(parse), std::move(options));
    }

    // A server-sent event stream of typed messages (POST with the JSON body). The request starts
    // when the stream is first read. A cancellation ends the stream normally; a failed request
    // ends it with ApiException carrying the server's message or the failure text.
    SseMessageStream sse(const QString &path, std::optional<CancelToken> cancelToken,
                         json::Object body) const;
    // The payload texts of the stream's "data:" lines, undecoded. A failed or cancelled request
    // ends the stream with ApiException.
    SseRawStream sseRaw(const QString &path, SseRawOptions options = {}) const;

private:
    static HttpRequest makeRequest(QByteArray method, const QString &path, QueryParameters query,
                                   std::optional<CancelToken> cancelToken);

    std::shared_ptr<ApiHttpClient> m_http;
};

} // namespace velmo
