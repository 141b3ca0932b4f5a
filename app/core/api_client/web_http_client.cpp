#include "core/api_client/web_http_client.h"

#include "core/api_client/http_exchange.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QSaveFile>

namespace velmo {

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

bool hostWithin(const QString &host, const QStringList &domains)
{
    const QString lower = host.toLower();
    for (const QString &domain : domains) {
        const QString wanted = domain.trimmed().toLower();
        if (wanted.isEmpty())
            continue;
        if (lower == wanted || lower.endsWith(QLatin1Char('.') + wanted))
            return true;
    }
    return false;
}

// Reads a proxy directive: "PROXY host:port" entries and "DIRECT", separated by ";".
class DirectiveProxyFactory final : public QNetworkProxyFactory
{
public:
    DirectiveProxyFactory(std::function<QString(const QUrl &)> directive, QString user,
                          QString password)
        : m_directive(std::move(directive))
        , m_user(std::move(user))
        , m_password(std::move(password))
    {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        QList<QNetworkProxy> proxies;
        const QString directive = m_directive(query.url());
        for (const QString &part : directive.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString entry = part.trimmed();
            if (entry.compare(QStringLiteral("DIRECT"), Qt::CaseInsensitive) == 0) {
                proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
                continue;
            }
            if (!entry.startsWith(QStringLiteral("PROXY "), Qt::CaseInsensitive))
                continue;
            const QString address = entry.mid(6).trimmed();
            const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            const int port = colon > 0 ? address.mid(colon + 1).toInt(&ok) : 0;
            if (!ok || port <= 0 || port > 65535)
                continue;
            QNetworkProxy proxy(QNetworkProxy::HttpProxy, address.left(colon), quint16(port));
            if (!m_user.isEmpty()) {
                proxy.setUser(m_user);
                proxy.setPassword(m_password);
            }
            proxies.append(proxy);
        }
        if (proxies.isEmpty())
            proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
        return proxies;
    }

private:
    std::function<QString(const QUrl &)> m_directive;
    QString m_user;
    QString m_password;
};

} // namespace

QList<QByteArray> WebResponse::values(QByteArrayView name) const
{
    QList<QByteArray> all;
    for (const auto &[key, value] : headers.lines()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Qt joins repeated Set-Cookie lines with line breaks (other headers with ", ", which
        // cannot be told apart from a comma inside a value).
        for (const QByteArray &piece : value.split('\n')) {
            if (!piece.trimmed().isEmpty())
                all.append(piece);
        }
    }
    return all;
}

namespace {

QByteArray webFailureText(const TransportError &error)
{
    QString detail = error.message;
    if (detail.isEmpty() && error.statusCode)
        detail = QStringLiteral("HTTP %1").arg(*error.statusCode);
    if (detail.isEmpty())
        detail = error.causeText;
    QString text = transportErrorKindName(error.kind) + QStringLiteral(": ");
    if (!detail.isEmpty())
        text += detail + QLatin1Char(' ');
    text += transportEndpoint(error);
    return text.toUtf8();
}

TransportError closedFailure()
{
    TransportError error;
    error.kind = TransportErrorKind::cancel;
    error.message = QStringLiteral("the client is closed");
    return error;
}

} // namespace

WebHttpException::WebHttpException(TransportError error)
    : HttpException(error)
    , m_text(webFailureText(error))
{}

WebHttpClient::WebHttpClient(WebHttpClientSettings settings)
    : m_settings(std::move(settings))
    , m_manager(new QNetworkAccessManager)
    , m_self(std::make_shared<WebHttpClient *>(this))
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setCookieJar(nullptr);
    if (m_settings.proxyDirective) {
        m_manager->setProxyFactory(new DirectiveProxyFactory(
            m_settings.proxyDirective, m_settings.proxyUser, m_settings.proxyPassword));
    }
}

WebHttpClient::~WebHttpClient()
{
    *m_self = nullptr;
    m_closed.cancel(QStringLiteral("the client is closed"));
    delete m_manager;
}

void WebHttpClient::close()
{
    m_closed.cancel(QStringLiteral("the client is closed"));
}

QUrl WebHttpClient::physicalUrl(const QUrl &url) const
{
    if (url.scheme() != QStringLiteral("https"))
        return url;
    const auto target = m_settings.hostMap.constFind(url.host().toLower());
    if (target == m_settings.hostMap.constEnd())
        return url;
    QUrl mapped = url;
    mapped.setScheme(target->scheme());
    mapped.setHost(target->host());
    mapped.setPort(target->port());
    return mapped;
}

QUrl WebHttpClient::logicalUrl(const QUrl &url) const
{
    for (auto it = m_settings.hostMap.constBegin(); it != m_settings.hostMap.constEnd(); ++it) {
        if (url.scheme() == it->scheme() && url.host() == it->host() && url.port() == it->port()) {
            QUrl mapped = url;
            mapped.setScheme(QStringLiteral("https"));
            mapped.setHost(it.key());
            mapped.setPort(-1);
            return mapped;
        }
    }
    return url;
}

TransportError WebHttpClient::failureFor(const WebRequest &request, TransportErrorKind kind,
                                         QString message) const
{
    TransportError error;
    error.kind = kind;
    error.method = request.method;
    error.url = request.url;
    error.message = std::move(message);
    return error;
}

std::shared_ptr<HttpExchange> WebHttpClient::startHop(const WebRequest &request, const QUrl &url,
                                                      const QByteArray &method, bool withBody,
                                                      bool streaming)
{
    const RequestBody body = withBody ? request.body : RequestBody();
    HttpHeaders headers = request.headers;
    const QStringList cookieDomains =
        request.cookieDomains.isEmpty() ? QStringList{request.url.host()} : request.cookieDomains;
    if (!hostWithin(url.host(), cookieDomains))
        headers.remove("cookie");
    if (!withBody)
        headers.remove("content-type");
    if ((body.kind() == RequestBody::Kind::json || body.kind() == RequestBody::Kind::bytes ||
         body.kind() == RequestBody::Kind::fileRange) &&
        !headers.contains("content-type") && !body.contentType().isEmpty())
        headers.set("Content-Type", body.contentType());
    if (m_settings.decompress)
        headers.remove("accept-encoding");
    else if (!headers.contains("accept-encoding"))
        headers.set("Accept-Encoding", "identity");

    QNetworkRequest networkRequest(physicalUrl(url));
    for (const auto &[name, value] : headers.lines())
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                QNetworkRequest::Manual);
    HttpExchange::Timing timing;
    timing.clock = m_settings.clock;
    timing.connectTimeout = m_settings.connectTimeout;
    timing.receiveTimeout = request.receiveTimeout.value_or(m_settings.receiveTimeout);
    timing.collectBody = !streaming;
    timing.sendTimeout = m_settings.sendTimeout;
    timing.receiveTimeoutUntilHeaders = request.receiveTimeoutUntilHeaders;
    timing.readBufferSize = streaming ? request.readBufferSize : 0;
    std::vector<CancelToken> tokens{m_closed};
    if (request.cancelToken)
        tokens.push_back(*request.cancelToken);
    std::shared_ptr<HttpExchange> exchange =
        HttpExchange::start(*m_manager, networkRequest, method, body, timing, tokens);
    if (withBody && request.onSendProgress)
        exchange->setSendProgress(request.onSendProgress);
    return exchange;
}

QCoro::Task<std::shared_ptr<HttpExchange>> WebHttpClient::run(std::shared_ptr<WebHttpClient *> self,
                                                              WebRequest request, bool streaming,
                                                              QUrl *finalUrl)
{
    WebHttpClient *client = *self;
    if (!client)
        throw WebHttpException(closedFailure());
    if (client->m_closed.isCancelled()) {
        throw WebHttpException(client->failureFor(request, TransportErrorKind::cancel,
                                                  QStringLiteral("the client is closed")));
    }
    for (const auto &hook : client->m_settings.requestHooks)
        hook(request);
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        throw WebHttpException(
            client->failureFor(request, TransportErrorKind::cancel, request.cancelToken->reason()));
    }
    if (!isWebScheme(request.url) || request.url.host().isEmpty()) {
        throw WebHttpException(client->failureFor(request, TransportErrorKind::unknown,
                                                  QStringLiteral("unsupported address ") +
                                                      request.url.toDisplayString()));
    }

    const std::function<bool(int)> accepts =
        request.validateStatus ? request.validateStatus
                               : [](int status) { return status >= 200 && status <= 299; };
    QUrl url = request.url;
    QByteArray method = request.method;
    bool withBody = true;
    std::shared_ptr<HttpExchange> exchange;
    for (int hops = 0;; ++hops) {
        exchange = client->startHop(request, url, method, withBody, streaming);
        while (!exchange->hasHeaders() && !exchange->isFinished())
            co_await exchange->changed();
        client = *self;
        if (!client) {
            throw WebHttpException(closedFailure());
        }
        if (!exchange->hasHeaders())
            break;
        const std::optional<QByteArray> location = exchange->headers().value("location");
        if (!request.followRedirects || !isRedirect(exchange->statusCode()) || !location ||
            hops >= request.maxRedirects)
            break;
        const QUrl target = QUrl::fromEncoded(location->trimmed());
        const QUrl next = target.isRelative() ? url.resolved(target) : client->logicalUrl(target);
        if (!isWebScheme(next))
            break;
        exchange->abort(TransportErrorKind::cancel);
        const int status = exchange->statusCode();
        if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
            method = method == "HEAD" ? QByteArray("HEAD") : QByteArray("GET");
            withBody = false;
        }
        url = next;
    }
    if (finalUrl)
        *finalUrl = url;

    std::optional<TransportError> failure;
    if (exchange->hasHeaders()) {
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
    if (failure) {
        failure->url = url;
        if (failure->kind == TransportErrorKind::cancel && failure->message.isEmpty()) {
            if (request.cancelToken && request.cancelToken->isCancelled())
                failure->message = request.cancelToken->reason();
            else if (*self && (*self)->m_closed.isCancelled())
                failure->message = QStringLiteral("the client is closed");
        }
        throw WebHttpException(*failure);
    }
    co_return exchange;
}

QCoro::Task<WebResponse> WebHttpClient::send(WebRequest request)
{
    QUrl finalUrl;
    const std::shared_ptr<HttpExchange> exchange =
        co_await run(m_self, std::move(request), false, &finalUrl);
    WebResponse response;
    response.statusCode = exchange->statusCode();
    response.headers = exchange->headers();
    response.body = exchange->readAvailable();
    response.url = finalUrl;
    co_return response;
}

WebBodyStream::WebBodyStream(std::shared_ptr<HttpExchange> exchange)
    : m_stream(std::move(exchange))
{}

QCoro::Task<std::optional<QByteArray>> WebBodyStream::next()
{
    try {
        co_return co_await m_stream.next();
    } catch (const HttpException &error) {
        throw WebHttpException(error.error());
    }
}

QCoro::Task<std::unique_ptr<WebBodyStream>> WebHttpClient::open(WebRequest request)
{
    std::shared_ptr<HttpExchange> exchange =
        co_await run(m_self, std::move(request), true, nullptr);
    co_return std::make_unique<WebBodyStream>(std::move(exchange));
}

QCoro::Task<WebResponse> WebHttpClient::download(WebRequest request, QString filePath)
{
    QUrl finalUrl;
    const WebRequest copy = request;
    std::shared_ptr<HttpExchange> exchange =
        co_await run(m_self, std::move(request), true, &finalUrl);
    WebResponse response;
    response.statusCode = exchange->statusCode();
    response.headers = exchange->headers();
    response.url = finalUrl;
    WebBodyStream stream(exchange);
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        stream.cancel();
        TransportError error;
        error.kind = TransportErrorKind::unknown;
        error.method = copy.method;
        error.url = finalUrl;
        error.message =
            QStringLiteral("Cannot write ") + filePath + QStringLiteral(": ") + file.errorString();
        throw WebHttpException(error);
    }
    while (std::optional<QByteArray> piece = co_await stream.next()) {
        if (file.write(*piece) != piece->size()) {
            stream.cancel();
            TransportError error;
            error.kind = TransportErrorKind::unknown;
            error.method = copy.method;
            error.url = finalUrl;
            error.message = QStringLiteral("Cannot write ") + filePath;
            throw WebHttpException(error);
        }
    }
    file.commit();
    co_return response;
}

} // namespace velmo
