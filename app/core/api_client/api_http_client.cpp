#include "core/api_client/api_http_client.h"

#include "core/api_client/api_client_log.h"
#include "core/api_client/cancellable_wait.h"
#include "core/api_client/http_exchange.h"
#include "core/api_client/network_status.h"
#include "core/logging/log.h"
#include "core/time/server_clock.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <stdexcept>

namespace velmo {

namespace {

constexpr int kMaxRedirects = 5;

// Statuses of error answers worth another attempt.
bool isRetriedStatus(int status)
{
    static constexpr int kStatuses[] = {408, 429, 440, 460, 499, 500, 502, 503, 504,
                                        520, 521, 522, 523, 524, 525, 527, 598, 599};
    return std::find(std::begin(kStatuses), std::end(kStatuses), status) != std::end(kStatuses);
}

bool isPrintableAscii(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QStringLiteral("https")  ? 443
                    : scheme == QStringLiteral("http") ? 80
                                                       : -1);
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

QByteArray queryValueText(const json::Value &value)
{
    if (value.is_string())
        return QByteArray(value.get_string().data(), qsizetype(value.get_string().size()));
    return json::toText(value);
}

void appendQueryPair(QByteArray &query, const QByteArray &key, const json::Value *value)
{
    if (!query.isEmpty())
        query += '&';
    query += QUrl::toPercentEncoding(QString::fromUtf8(key));
    if (value) {
        query += '=';
        query += QUrl::toPercentEncoding(QString::fromUtf8(queryValueText(*value)));
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

TransportError cancellationOf(const HttpRequest &request, const QUrl &url)
{
    TransportError error;
    error.kind = TransportErrorKind::cancel;
    error.method = request.method;
    error.url = url;
    return error;
}

std::vector<CancelToken> tokensOf(const HttpRequest &request, const CancelToken &shutdown)
{
    std::vector<CancelToken> tokens{shutdown};
    if (request.cancelToken)
        tokens.push_back(*request.cancelToken);
    return tokens;
}

QCoro::Task<void> renewSession(std::shared_ptr<ApiSessionSource> session, HttpHeaders headers)
{
    if (!session)
        co_return;
    const std::optional<QByteArray> expiresAt = headers.value("x-session-expires-at");
    if (!expiresAt)
        co_return;
    const std::optional<DateTime> parsed =
        DateTime::tryParse(QString::fromLatin1(*expiresAt).trimmed());
    if (!parsed)
        co_return;
    try {
        co_await session->renewExpiresAt(*parsed);
    } catch (const std::exception &error) {
        // The answer stands; only the stored expiry stays as it was.
        qCWarning(lcApiClient).noquote()
            << QStringLiteral("failed to renew the session expiry: ") << error.what();
    }
}

} // namespace

HttpBodyStream::HttpBodyStream(std::shared_ptr<HttpExchange> exchange)
    : m_exchange(std::move(exchange))
{}

HttpBodyStream::~HttpBodyStream()
{
    cancel();
}

int HttpBodyStream::statusCode() const
{
    return m_exchange->statusCode();
}

const HttpHeaders &HttpBodyStream::headers() const
{
    return m_exchange->headers();
}

void HttpBodyStream::cancel()
{
    m_exchange->abort(TransportErrorKind::cancel);
}

namespace {

QCoro::Task<std::optional<QByteArray>> nextPiece(std::shared_ptr<HttpExchange> exchange)
{
    for (;;) {
        QByteArray piece = exchange->readAvailable();
        if (!piece.isEmpty())
            co_return piece;
        if (exchange->isFinished()) {
            if (const auto error = exchange->transportError())
                throw HttpException(*error);
            co_return std::nullopt;
        }
        co_await exchange->changed();
    }
}

QCoro::Task<QByteArray> readRest(std::shared_ptr<HttpExchange> exchange)
{
    while (!exchange->isFinished())
        co_await exchange->changed();
    if (const auto error = exchange->transportError())
        throw HttpException(*error);
    co_return exchange->readAvailable();
}

} // namespace

QCoro::Task<std::optional<QByteArray>> HttpBodyStream::next()
{
    return nextPiece(m_exchange);
}

QCoro::Task<QByteArray> HttpBodyStream::readAll()
{
    return readRest(m_exchange);
}

std::shared_ptr<ApiHttpClient> ApiHttpClient::create(ApiClientSettings settings)
{
    if (!settings.clock)
        throw std::invalid_argument("ApiClientSettings.clock is required");
    return std::shared_ptr<ApiHttpClient>(new ApiHttpClient(std::move(settings)));
}

ApiHttpClient::ApiHttpClient(ApiClientSettings settings)
    : m_settings(std::move(settings))
    , m_ordinary(new QNetworkAccessManager)
    , m_streaming(new QNetworkAccessManager)
{
    // Redirects are followed here, so that the cookie never follows one to another origin, and
    // no cookie jar adds or keeps cookies behind the client's back.
    for (QNetworkAccessManager *manager : {m_ordinary, m_streaming}) {
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setCookieJar(nullptr);
    }
    m_workers.setMaxThreadCount(2);
}

ApiHttpClient::~ApiHttpClient()
{
    m_shutdown.cancel();
    m_workers.waitForDone();
    // The last reference may go inside a reply's own signal.
    m_ordinary->deleteLater();
    m_streaming->deleteLater();
}

void ApiHttpClient::shutdown()
{
    m_shutdown.cancel();
}

QUrl ApiHttpClient::resolve(const QString &path, const QueryParameters &query) const
{
    QString pathPart = path;
    QByteArray queryText;
    if (const qsizetype mark = path.indexOf(QLatin1Char('?')); mark >= 0) {
        pathPart = path.left(mark);
        queryText = path.mid(mark + 1).toUtf8();
    }
    QUrl url;
    if (pathPart.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        pathPart.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        url = QUrl(pathPart);
    } else {
        url = m_settings.baseUrl;
        QString basePath = url.path();
        while (basePath.endsWith(QLatin1Char('/')))
            basePath.chop(1);
        if (!pathPart.isEmpty() && !pathPart.startsWith(QLatin1Char('/')))
            pathPart.prepend(QLatin1Char('/'));
        url.setPath(basePath + pathPart, QUrl::TolerantMode);
    }
    for (const auto &member : query) {
        const QByteArray key(member.key().data(), qsizetype(member.key().size()));
        const json::Value &value = member.value();
        if (value.is_null()) {
            appendQueryPair(queryText, key, nullptr);
        } else if (value.is_array()) {
            for (const json::Value &element : value.get_array())
                appendQueryPair(queryText, key, &element);
        } else {
            appendQueryPair(queryText, key, &value);
        }
    }
    if (queryText.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(QString::fromUtf8(queryText), QUrl::TolerantMode);
    // An address keeps "%2E" as ".", so a segment of dots only would name another folder on the
    // server, whatever the caller encoded.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral("..")))
        throw std::invalid_argument("request path with a dot segment: " +
                                    url.path(QUrl::FullyEncoded).toStdString());
    return url;
}

QByteArray ApiHttpClient::currentTimezoneHeader() const
{
    if (m_settings.timezone) {
        if (const std::optional<QString> zone = m_settings.timezone();
            zone && isPrintableAscii(*zone))
            return zone->toLatin1();
    }
    // A localised zone name is not a valid header value.
    const QString local = m_settings.clock->now().toLocalTime().timeZoneAbbreviation();
    if (isPrintableAscii(local))
        return local.toLatin1();
    return "CST";
}

HttpHeaders ApiHttpClient::headersFor(const HttpRequest &request, const QUrl &url) const
{
    const QByteArray timezone = currentTimezoneHeader();
    const std::optional<QString> platform =
        m_settings.platform ? m_settings.platform() : std::nullopt;

    HttpHeaders headers;
    headers.set("x-app-version", m_settings.appVersion.toUtf8());
    headers.set("x-timezone", timezone);
    headers.set("x-segment-boundaries", "ordered");
    headers.set("x-playback-sources", "separated");
    if (platform && !platform->isEmpty())
        headers.set("x-platform", platform->toUtf8());
    for (const auto &[name, value] : request.headers.lines())
        headers.set(name, value);
    headers.set("x-timezone", timezone);
    headers.set("x-transcript-types", "web_article");
    if (platform && !platform->isEmpty())
        headers.set("x-platform", platform->toUtf8());
    // The session goes to the server's own origin only.
    if (isSameOrigin(url, m_settings.baseUrl)) {
        const std::optional<QString> token =
            m_settings.session ? m_settings.session->validSessionToken() : std::nullopt;
        headers.set("Cookie", "session=" + token.value_or(QString()).toUtf8());
    }
    return headers;
}

std::shared_ptr<HttpExchange> ApiHttpClient::startAttempt(const HttpRequest &request,
                                                          const QUrl &url, const QByteArray &method,
                                                          bool withBody, bool streaming)
{
    const RequestBody body = withBody ? request.body : RequestBody();
    HttpHeaders headers = headersFor(request, url);
    if ((body.kind() == RequestBody::Kind::json || body.kind() == RequestBody::Kind::bytes) &&
        !headers.contains("content-type") && !body.contentType().isEmpty())
        headers.set("Content-Type", body.contentType());

    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : headers.lines())
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                QNetworkRequest::Manual);

    const std::chrono::milliseconds receiveTimeout =
        request.receiveTimeout.value_or(m_settings.receiveTimeout);
    const bool longRequest = streaming || receiveTimeout > m_settings.receiveTimeout;
    HttpExchange::Timing timing{m_settings.clock, m_settings.connectTimeout, receiveTimeout,
                                !streaming};
    return HttpExchange::start(longRequest ? *m_streaming : *m_ordinary, networkRequest, method,
                               body, timing, tokensOf(request, m_shutdown));
}

bool ApiHttpClient::shouldRetry(const HttpRequest &request, const TransportError &error) const
{
    if (request.disableRetry)
        return false;
    if (m_settings.isOffline && m_settings.isOffline())
        return false;
    switch (error.kind) {
    case TransportErrorKind::badResponse:
        return !error.statusCode || isRetriedStatus(*error.statusCode);
    case TransportErrorKind::cancel:
        return false;
    default:
        return true;
    }
}

void ApiHttpClient::observeServerDate(const HttpHeaders &headers) const
{
    if (!m_settings.serverClock)
        return;
    const std::optional<QByteArray> date = headers.value("date");
    m_settings.serverClock->observe(date ? std::optional<QString>(QString::fromLatin1(*date))
                                         : std::nullopt);
}

QCoro::Task<std::shared_ptr<HttpExchange>>
ApiHttpClient::runChain(std::shared_ptr<ApiHttpClient> self, HttpRequest request, bool streaming)
{
    const std::function<bool(int)> accepts =
        request.validateStatus ? request.validateStatus
                               : [](int status) { return status >= 200 && status <= 299; };
    for (size_t retries = 0;; ++retries) {
        if (self->m_settings.awaitTimezoneRefresh)
            co_await self->m_settings.awaitTimezoneRefresh();

        QUrl url = self->resolve(request.path, request.query);
        const QUrl requested = url;
        std::optional<TransportError> failure;
        std::shared_ptr<HttpExchange> exchange;
        if (self->m_shutdown.isCancelled() ||
            (request.cancelToken && request.cancelToken->isCancelled())) {
            failure = cancellationOf(request, url);
        } else {
            QByteArray method = request.method;
            bool withBody = true;
            for (int redirects = 0;; ++redirects) {
                exchange = self->startAttempt(request, url, method, withBody, streaming);
                while (!exchange->hasHeaders() && !exchange->isFinished())
                    co_await exchange->changed();
                const bool follow = exchange->hasHeaders() && isRedirect(exchange->statusCode()) &&
                                    (method == "GET" || method == "HEAD") &&
                                    redirects < kMaxRedirects;
                const std::optional<QByteArray> location = exchange->headers().value("location");
                if (!follow || !location)
                    break;
                const QUrl next = url.resolved(QUrl::fromEncoded(*location));
                // Never from a secure address to a plain one.
                if (url.scheme() == QStringLiteral("https") &&
                    next.scheme() != QStringLiteral("https"))
                    break;
                exchange->abort(TransportErrorKind::cancel);
                url = next;
                withBody = false;
            }
            if (exchange->hasHeaders()) {
                if (isSameOrigin(url, requested))
                    self->observeServerDate(exchange->headers());
                if (!accepts(exchange->statusCode())) {
                    while (!exchange->isFinished())
                        co_await exchange->changed();
                    failure = exchange->badResponseError();
                } else if (!streaming) {
                    while (!exchange->isFinished())
                        co_await exchange->changed();
                    failure = exchange->transportError();
                }
            } else {
                failure = exchange->transportError();
            }
        }

        if (!failure) {
            // The clock and the session follow the server asked, not another origin that a
            // redirect led to.
            if (isSameOrigin(url, requested))
                co_await renewSession(self->m_settings.session, exchange->headers());
            co_return exchange;
        }
        if (failure->kind == TransportErrorKind::connectionError ||
            failure->kind == TransportErrorKind::connectionTimeout)
            if (NetworkStatus *status = self->m_settings.networkStatus)
                status->reportApiUnreachable();
        if (retries < self->m_settings.retryDelays.size() && self->shouldRetry(request, *failure)) {
            const bool cancelled = co_await waitUnlessCancelled(
                *self->m_settings.clock, self->m_settings.retryDelays[retries],
                tokensOf(request, self->m_shutdown));
            if (!cancelled)
                continue;
        }
        throw HttpException(*failure);
    }
}

namespace {

QCoro::Task<HttpResponse> collectResponse(QCoro::Task<std::shared_ptr<HttpExchange>> chain)
{
    const std::shared_ptr<HttpExchange> exchange = co_await std::move(chain);
    HttpResponse response;
    response.statusCode = exchange->statusCode();
    response.headers = exchange->headers();
    response.body = exchange->readAvailable();
    response.url = exchange->url();
    co_return response;
}

QCoro::Task<std::unique_ptr<HttpBodyStream>>
wrapStream(QCoro::Task<std::shared_ptr<HttpExchange>> chain)
{
    std::shared_ptr<HttpExchange> exchange = co_await std::move(chain);
    co_return std::make_unique<HttpBodyStream>(std::move(exchange));
}

} // namespace

QCoro::Task<HttpResponse> ApiHttpClient::send(HttpRequest request)
{
    return collectResponse(runChain(shared_from_this(), std::move(request), false));
}

QCoro::Task<std::unique_ptr<HttpBodyStream>> ApiHttpClient::open(HttpRequest request)
{
    return wrapStream(runChain(shared_from_this(), std::move(request), true));
}

} // namespace velmo
