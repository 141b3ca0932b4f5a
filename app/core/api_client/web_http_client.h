#pragma once

// The HTTP client for services outside the application server (video sites and their web
// interfaces). It shares the exchange, the header list and the failure kinds of the API client but
// none of its chain: no default headers, no session cookie, no retries and no cookie jar. A
// request names its headers, the statuses it accepts and how far it follows redirects; the answer
// carries the final address and every value of a repeated header.
//
//     WebHttpClient client({.clock = &clock, .receiveTimeout = 10s});
//     WebRequest request(QUrl("https://example.com/page"));
//     request.validateStatus = [](int status) { return status < 500; };
//     WebResponse page = co_await client.send(std::move(request));
//
// A Cookie header is only ever sent to the hosts the request names in `cookieDomains` (or, when
// it names none, to the host it was addressed to): a redirect to another host goes without it.

#include "core/api_client/api_http_client.h"
#include "core/api_client/cancel_token.h"
#include "core/api_client/http_types.h"
#include "core/json/json.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmo {

struct WebRequest
{
    WebRequest() = default;
    explicit WebRequest(QUrl address, QByteArray verb = "GET")
        : method(std::move(verb))
        , url(std::move(address))
    {}

    QByteArray method = "GET";
    QUrl url;
    // Sent in this order, and nothing else besides what the body needs.
    HttpHeaders headers;
    RequestBody body;
    // Which statuses count as an answer; by default 200 to 299. Any other fails as badResponse
    // with the status, headers and body.
    std::function<bool(int)> validateStatus;
    // Redirects are followed one hop at a time, at most `maxRedirects`; past the limit the last
    // redirect answer stands as the answer.
    bool followRedirects = true;
    int maxRedirects = 5;
    // The hosts (and their subdomains) the request's Cookie header belongs to. Empty: the host of
    // `url` alone.
    QStringList cookieDomains;
    std::optional<CancelToken> cancelToken;
    // Replaces the client's receive time-out for this request.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Told (bytes of the body sent, body length) as the body goes out.
    std::function<void(qint64, qint64)> onSendProgress;
    // For open(): the receive time-out ends once the status and headers arrived, so a body read
    // at the reader's pace may pause for as long as it likes.
    bool receiveTimeoutUntilHeaders = false;
    // For open(): the most body bytes held unread; reading from the network pauses while the
    // reader is behind by that much. Zero: the client's default of a mebibyte.
    qint64 readBufferSize = 0;
};

struct WebResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    // The address after the redirects that were followed.
    QUrl url;

    // Every value of a header, in order: repeated lines and, for "set-cookie", the values Qt
    // joins with line breaks, apart.
    QList<QByteArray> values(QByteArrayView name) const;
    QString text() const { return QString::fromUtf8(body); }
    // The body as JSON; throws json::FormatError when it is not.
    json::Value json() const { return json::parse(body); }
};

// A failure of the web client. Its text form begins with the kind's name ("receiveTimeout: ...").
class WebHttpException : public HttpException
{
public:
    explicit WebHttpException(TransportError error);
    const char *what() const noexcept override { return m_text.constData(); }
    QString text() const { return QString::fromUtf8(m_text); }

private:
    QByteArray m_text;
};

// The body of an answer that arrives piece by piece; its failures are WebHttpExceptions.
// Destroying it or cancel() aborts the transfer.
class WebBodyStream
{
public:
    explicit WebBodyStream(std::shared_ptr<HttpExchange> exchange);
    int statusCode() const { return m_stream.statusCode(); }
    const HttpHeaders &headers() const { return m_stream.headers(); }
    // The next piece, nothing at the end.
    QCoro::Task<std::optional<QByteArray>> next();
    void cancel() { m_stream.cancel(); }

private:
    HttpBodyStream m_stream;
};

struct WebHttpClientSettings
{
    Clock *clock = nullptr;
    // Zero: none.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds sendTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    // Run in order before every request; a hook may change the request or throw to refuse it.
    QList<std::function<void(WebRequest &)>> requestHooks;
    // Given the address, answers a directive such as "PROXY host:port;DIRECT" or "DIRECT".
    std::function<QString(const QUrl &)> proxyDirective;
    QString proxyUser;
    QString proxyPassword;
    // On: the client asks for and decodes compressed answers itself, and drops a caller's
    // Accept-Encoding. Off: bodies arrive as the server sent them.
    bool decompress = true;
    // Sends https://<host> to another origin (a loopback test server) and maps that origin back in
    // redirect targets and final addresses.
    QHash<QString, QUrl> hostMap;
};

class WebHttpClient
{
public:
    explicit WebHttpClient(WebHttpClientSettings settings);
    ~WebHttpClient();
    WebHttpClient(const WebHttpClient &) = delete;
    WebHttpClient &operator=(const WebHttpClient &) = delete;

    const WebHttpClientSettings &settings() const { return m_settings; }

    // The whole answer. Throws WebHttpException.
    QCoro::Task<WebResponse> send(WebRequest request);
    // The answer once its status and headers arrived; the body follows piece by piece.
    QCoro::Task<std::unique_ptr<WebBodyStream>> open(WebRequest request);
    // The body written to `filePath` (replaced); the answer carries no body.
    QCoro::Task<WebResponse> download(WebRequest request, QString filePath);

    // Aborts every open request; later ones fail as cancelled ("the client is closed").
    void close();
    bool isClosed() const { return m_closed.isCancelled(); }

private:
    static QCoro::Task<std::shared_ptr<HttpExchange>>
    run(std::shared_ptr<WebHttpClient *> self, WebRequest request, bool streaming, QUrl *finalUrl);
    std::shared_ptr<HttpExchange> startHop(const WebRequest &request, const QUrl &url,
                                           const QByteArray &method, bool withBody, bool streaming);
    QUrl physicalUrl(const QUrl &url) const;
    QUrl logicalUrl(const QUrl &url) const;
    TransportError failureFor(const WebRequest &request, TransportErrorKind kind,
                              QString message) const;

    WebHttpClientSettings m_settings;
    QNetworkAccessManager *m_manager;
    CancelToken m_closed;
    // Cleared when the client goes, so a request still running sees it is gone.
    std::shared_ptr<WebHttpClient *> m_self;
};

} // namespace velmo
