#pragma once

// The HTTP layer of the API client: base address, default headers, the session cookie and the
// chain every attempt runs through (time-zone wait, headers, server clock, unreachable signal,
// retries, session renewal). It gives answers as they are, without envelope decoding or failure
// mapping, and throws HttpException for a transport failure or a status the request does not
// accept. Open to callers that need a request the API client's operations cannot express.
//
// Ordinary requests and streamed or long requests use separate connection pools, so a few open
// event streams never hold up ordinary calls.

#include "core/api_client/api_client_settings.h"
#include "core/api_client/cancel_token.h"
#include "core/api_client/http_types.h"

#include <QThreadPool>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmo {

class HttpExchange;

// The body of an answer that arrives piece by piece. Destroying it or cancel() aborts the transfer.
class HttpBodyStream
{
public:
    explicit HttpBodyStream(std::shared_ptr<HttpExchange> exchange);
    ~HttpBodyStream();
    HttpBodyStream(const HttpBodyStream &) = delete;
    HttpBodyStream &operator=(const HttpBodyStream &) = delete;

    int statusCode() const;
    const HttpHeaders &headers() const;
    // The next piece of the body, nothing at its end. Throws HttpException when the transfer
    // fails (a receive time-out, a dropped connection, a cancellation).
    QCoro::Task<std::optional<QByteArray>> next();
    // Reads the rest of the body into one array.
    QCoro::Task<QByteArray> readAll();
    void cancel();

private:
    std::shared_ptr<HttpExchange> m_exchange;
};

class ApiHttpClient : public std::enable_shared_from_this<ApiHttpClient>
{
public:
    static std::shared_ptr<ApiHttpClient> create(ApiClientSettings settings);
    ~ApiHttpClient();
    ApiHttpClient(const ApiHttpClient &) = delete;
    ApiHttpClient &operator=(const ApiHttpClient &) = delete;

    const ApiClientSettings &settings() const { return m_settings; }
    Clock &clock() const { return *m_settings.clock; }
    // The address of a path (or an absolute address) with the query parameters. Throws
    // std::invalid_argument for a path with a "." or ".." segment, which is never sent.
    QUrl resolve(const QString &path, const QueryParameters &query) const;
    // The headers an attempt to `url` carries: the defaults, then the request's own, then the
    // current time zone, transcript types and platform, then the session cookie for the server's
    // own origin only.
    HttpHeaders headersFor(const HttpRequest &request, const QUrl &url) const;

    // The whole answer.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // The answer once its status and headers arrived; the body follows through the stream.
    QCoro::Task<std::unique_ptr<HttpBodyStream>> open(HttpRequest request);

    // Aborts every request in flight and fails later ones as cancelled; the owner calls it when
    // it goes away.
    void shutdown();
    // Runs decoding work off the UI thread.
    QThreadPool &workerPool() { return m_workers; }

    // The value sent as "x-timezone" now: the application's zone, else the system's own name for
    // its zone when that is printable ASCII, else "CST".
    QByteArray currentTimezoneHeader() const;

private:
    explicit ApiHttpClient(ApiClientSettings settings);

    static QCoro::Task<std::shared_ptr<HttpExchange>> runChain(std::shared_ptr<ApiHttpClient> self,
                                                               HttpRequest request, bool streaming);
    std::shared_ptr<HttpExchange> startAttempt(const HttpRequest &request, const QUrl &url,
                                               const QByteArray &method, bool withBody,
                                               bool streaming);
    bool shouldRetry(const HttpRequest &request, const TransportError &error) const;
    void observeServerDate(const HttpHeaders &headers) const;

    ApiClientSettings m_settings;
    QNetworkAccessManager *m_ordinary;
    QNetworkAccessManager *m_streaming;
    CancelToken m_shutdown;
    QThreadPool m_workers;
};

} // namespace velmo
