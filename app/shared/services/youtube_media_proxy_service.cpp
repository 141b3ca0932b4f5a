#include "shared/services/youtube_media_proxy_service.h"

#include "core/api_client/web_http_client.h"
#include "core/async/async_event.h"
#include "core/services/system_proxy.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

#include <array>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcYoutubeMediaProxy, "YoutubeMediaProxyService")

namespace velmo {

namespace detail {

// One accepted connection of the player: its socket and the event that wakes the coroutine
// serving it (bytes arrived, bytes written, the player went away).
struct MediaProxyConnection
{
    QPointer<QTcpSocket> socket;
    AsyncEvent changed;
    // The player closed the connection (or the socket is gone).
    bool closed = false;
    // The status line and headers were written.
    bool headSent = false;
    QByteArray received;

    bool isOpen() const { return !closed && socket; }
};

struct MediaProxyRequest
{
    QByteArray method;
    QByteArray target;
    HttpHeaders headers;
};

} // namespace detail

namespace {

using detail::MediaProxyConnection;
using detail::MediaProxyRequest;

constexpr std::array<QByteArrayView, 4> kForwardedRequestHeaders{"accept", "if-range", "range",
                                                                 "user-agent"};
constexpr std::array<QByteArrayView, 9> kReturnedResponseHeaders{
    "accept-ranges", "cache-control", "content-encoding", "content-length", "content-range",
    "content-type",  "etag",          "expires",          "last-modified"};

void logInfo(const QString &line)
{
    qCInfo(lcYoutubeMediaProxy).noquote() << line;
}

void logWarning(const QString &line)
{
    qCWarning(lcYoutubeMediaProxy).noquote() << line;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// For each listed name the source carries, every value of it in the destination.
template<std::size_t N>
void copyListedHeaders(const HttpHeaders &source, HttpHeaders &destination,
                       const std::array<QByteArrayView, N> &names)
{
    for (const QByteArrayView name : names) {
        for (const auto &[sourceName, value] : source.lines()) {
            if (QByteArrayView(sourceName).compare(name, Qt::CaseInsensitive) == 0)
                destination.append(name.toByteArray(), value);
        }
    }
}

void copyRequestHeaders(const HttpHeaders &incoming, HttpHeaders &upstream)
{
    copyListedHeaders(incoming, upstream, kForwardedRequestHeaders);
}

void copyResponseHeaders(const HttpHeaders &upstream, HttpHeaders &outgoing)
{
    copyListedHeaders(upstream, outgoing, kReturnedResponseHeaders);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return status >= 200 && status < 300 ? "OK" : "Status";
    }
}

void writeHead(MediaProxyConnection &connection, int status, const HttpHeaders &headers)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers.lines())
        head += name + ": " + value + "\r\n";
    head += "connection: close\r\n\r\n";
    connection.headSent = true;
    if (connection.isOpen())
        connection.socket->write(head);
}

// Ends the answer once what was written has gone out.
void closeAnswer(MediaProxyConnection &connection)
{
    if (connection.socket)
        connection.socket->disconnectFromHost();
}

// A bare status with no body; once the head went out the answer is just cut off.
void sendStatus(MediaProxyConnection &connection, int status)
{
    if (!connection.headSent) {
        writeHead(connection, status, HttpHeaders{{"content-length", "0"}});
        closeAnswer(connection);
    } else if (connection.socket) {
        connection.socket->abort();
    }
}

// "METHOD target HTTP/1.x" and its header lines; nothing when the head is malformed.
std::optional<MediaProxyRequest> parseRequestHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty() ||
        !requestLine[2].startsWith("HTTP/1."))
        return std::nullopt;
    MediaProxyRequest request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        request.headers.append(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return request;
}

// The path's segments: "/youtube-media/<id>" gives two.
QStringList pathSegments(const QByteArray &target)
{
    QString path = QUrl::fromEncoded(target).path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path.split(QLatin1Char('/'));
}

bool acceptEveryStatus(int)
{
    return true;
}

QString directDirective(const QUrl &)
{
    return QStringLiteral("DIRECT");
}

} // namespace

YoutubeMediaProxyService::YoutubeMediaProxyService(const YoutubeProxyHttpClientFactory &clients,
                                                   Clock &clock, quint16 port)
    : m_clients(clients)
    , m_clock(clock)
    , m_port(port)
{}

YoutubeMediaProxyService::~YoutubeMediaProxyService()
{
    // The coroutines still running see the service gone and end without touching it; the
    // copies keep what they are resumed from alive until the loops are through.
    m_lifetime.release();
    m_evictionTimers.clear();
    const std::set<std::shared_ptr<WebHttpClient>> clients = std::move(m_activeClients);
    for (const std::shared_ptr<WebHttpClient> &client : clients)
        client->close();
    const std::set<std::shared_ptr<MediaProxyConnection>> connections = std::move(m_connections);
    for (const std::shared_ptr<MediaProxyConnection> &connection : connections) {
        connection->closed = true;
        connection->changed.notifyAll();
    }
}

bool YoutubeMediaProxyService::isSupportedMethod(QByteArrayView method)
{
    return method == "GET" || method == "HEAD";
}

std::optional<quint16> YoutubeMediaProxyService::serverPort() const
{
    if (!m_server)
        return std::nullopt;
    return m_server->serverPort();
}

QCoro::Task<QString> YoutubeMediaProxyService::preparePlaybackUrl(QString mediaUrl)
{
    if (!YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(mediaUrl))
        co_return mediaUrl;
    const QUrl url(mediaUrl);
    const YoutubeProxyConfig config = m_clients.getConfig();
    const YoutubeProxySource source = m_clients.resolveProxySource(url, config);
    if (source == YoutubeProxySource::none)
        co_return mediaUrl;

    quint16 port = 0;
    try {
        port = ensureServer();
    } catch (const std::exception &error) {
        logWarning(
            QStringLiteral("Failed to start loopback media proxy server; falling back to direct "
                           "playback: ") +
            QString::fromUtf8(error.what()));
        co_return mediaUrl;
    }

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_entries.insert(id, Entry{mediaUrl, config});
    scheduleEntryEviction(id);

    QUrl loopback;
    loopback.setScheme(QStringLiteral("http"));
    loopback.setHost(QStringLiteral("127.0.0.1"));
    loopback.setPort(port);
    loopback.setPath(QStringLiteral("/youtube-media/") + id);
    const QString loopbackUrl = loopback.toString(QUrl::FullyEncoded);

    const QString endpoint =
        source == YoutubeProxySource::lab
            ? config.address()
            : SystemProxy::endpointFromDirective(m_clients.systemDirectiveFor(url))
                  .value_or(QString());
    logInfo(QStringLiteral("Proxying YouTube media through loopback via ") +
            (source == YoutubeProxySource::lab ? QStringLiteral("lab") : QStringLiteral("system")) +
            QStringLiteral(": ") + endpoint);

    const LifetimeToken alive = m_lifetime.token();
    const bool servable = co_await canServeLoopback(loopbackUrl);
    if (!alive)
        co_return mediaUrl;
    if (servable)
        co_return loopbackUrl;
    removeEntry(id);
    logWarning(QStringLiteral("Loopback media proxy preflight failed; falling back to direct "
                              "playback"));
    co_return mediaUrl;
}

quint16 YoutubeMediaProxyService::ensureServer()
{
    // Binding is immediate, so callers that come while it happens cannot exist: the first call
    // starts the one server and every later one finds it running.
    if (m_server)
        return m_server->serverPort();
    auto server = std::make_unique<QTcpServer>();
    ++m_serverStarts;
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), m_port))
        throw std::runtime_error(server->errorString().toStdString());
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                     [this] { acceptConnections(); });
    m_server = std::move(server);
    return m_server->serverPort();
}

void YoutubeMediaProxyService::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto connection = std::make_shared<MediaProxyConnection>();
        connection->socket = socket;
        const std::weak_ptr<MediaProxyConnection> weak = connection;
        const auto wake = [weak] {
            if (const auto held = weak.lock())
                held->changed.notifyAll();
        };
        const auto gone = [weak] {
            if (const auto held = weak.lock()) {
                held->closed = true;
                held->changed.notifyAll();
            }
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, wake);
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, wake);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, gone);
        QObject::connect(socket, &QObject::destroyed, m_server.get(), gone);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_connections.insert(connection);
        serveConnection(connection);
    }
}

QCoro::Task<void>
YoutubeMediaProxyService::serveConnection(std::shared_ptr<MediaProxyConnection> connection)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<MediaProxyRequest> request;
    bool malformed = false;
    for (;;) {
        if (!connection->isOpen())
            break;
        connection->received.append(connection->socket->readAll());
        const qsizetype end = connection->received.indexOf("\r\n\r\n");
        if (end >= 0) {
            request = parseRequestHead(connection->received.left(end));
            malformed = !request;
            break;
        }
        if (connection->received.size() > kMaxRequestHead) {
            sendStatus(*connection, 431);
            break;
        }
        co_await connection->changed.wait();
        if (!alive)
            co_return;
    }
    if (request)
        co_await handleRequest(connection, std::move(*request));
    else if (malformed)
        sendStatus(*connection, 400);
    if (!alive)
        co_return;
    closeAnswer(*connection);
    m_connections.erase(connection);
}

QCoro::Task<void>
YoutubeMediaProxyService::handleRequest(std::shared_ptr<MediaProxyConnection> connection,
                                        MediaProxyRequest request)
{
    if (!isSupportedMethod(request.method)) {
        sendStatus(*connection, 405);
        co_return;
    }
    const QStringList segments = pathSegments(request.target);
    if (segments.size() != 2 || segments[0] != QStringLiteral("youtube-media")) {
        sendStatus(*connection, 404);
        co_return;
    }
    const auto entry = m_entries.constFind(segments[1]);
    if (entry == m_entries.cend()) {
        sendStatus(*connection, 404);
        co_return;
    }
    scheduleEntryEviction(segments[1]);
    co_await relayUpstream(std::move(connection), std::move(request), *entry);
}

QCoro::Task<void>
YoutubeMediaProxyService::relayUpstream(std::shared_ptr<MediaProxyConnection> connection,
                                        MediaProxyRequest request, Entry entry)
{
    const LifetimeToken alive = m_lifetime.token();
    const bool head = request.method == "HEAD";
    std::shared_ptr<WebHttpClient> client;
    std::exception_ptr failure;
    try {
        WebHttpClientSettings settings;
        settings.clock = &m_clock;
        settings.sendTimeout = kUpstreamTimeout;
        settings.receiveTimeout = kUpstreamTimeout;
        client = m_clients.createIoClient(entry.config, kUpstreamTimeout, false, settings);
        m_activeClients.insert(client);

        WebRequest upstream(QUrl(entry.url), request.method);
        copyRequestHeaders(request.headers, upstream.headers);
        upstream.validateStatus = acceptEveryStatus;
        upstream.receiveTimeoutUntilHeaders = true;
        upstream.readBufferSize = kUpstreamReadBuffer;
        const std::unique_ptr<WebBodyStream> body = co_await client->open(std::move(upstream));
        if (!alive)
            co_return;

        HttpHeaders outgoing;
        copyResponseHeaders(body->headers(), outgoing);
        writeHead(*connection, body->statusCode(), outgoing);
        while (!head && connection->isOpen()) {
            // The player's socket sets the pace: while it lags, nothing more is taken from
            // upstream, whose read buffer then fills and stops the transfer.
            while (connection->isOpen() && connection->socket->bytesToWrite() > kSocketHighWater) {
                co_await connection->changed.wait();
                if (!alive)
                    co_return;
            }
            if (!connection->isOpen())
                break;
            const std::optional<QByteArray> piece = co_await body->next();
            if (!alive)
                co_return;
            if (!piece)
                break;
            if (connection->isOpen())
                connection->socket->write(*piece);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (client) {
        m_activeClients.erase(client);
        client->close();
    }
    if (failure) {
        logWarning(QStringLiteral("Failed to proxy YouTube media: ") + errorText(failure));
        sendStatus(*connection, 502);
    }
}

QCoro::Task<bool> YoutubeMediaProxyService::canServeLoopback(QString loopbackUrl)
{
    WebHttpClientSettings settings;
    settings.clock = &m_clock;
    settings.connectTimeout = kPreflightTimeout;
    settings.sendTimeout = kPreflightTimeout;
    settings.receiveTimeout = kPreflightTimeout;
    settings.proxyDirective = directDirective;
    const auto client = std::make_shared<WebHttpClient>(std::move(settings));
    std::optional<int> status;
    std::exception_ptr failure;
    try {
        WebRequest request{QUrl(loopbackUrl)};
        request.headers.set("range", "bytes=0-0");
        request.validateStatus = acceptEveryStatus;
        const std::unique_ptr<WebBodyStream> body = co_await client->open(std::move(request));
        while (co_await body->next()) {
        }
        status = body->statusCode();
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure) {
        logWarning(QStringLiteral("Loopback media proxy preflight error: ") + errorText(failure));
        co_return false;
    }
    if (*status == 200 || *status == 206)
        co_return true;
    logWarning(QStringLiteral("Loopback media proxy preflight returned ") +
               QString::number(*status));
    co_return false;
}

void YoutubeMediaProxyService::scheduleEntryEviction(const QString &id)
{
    m_evictionTimers[id] = m_clock.schedule(kEntryIdleLifetime, [this, id] { evictEntry(id); });
}

void YoutubeMediaProxyService::removeEntry(const QString &id)
{
    m_entries.remove(id);
    m_evictionTimers.erase(id);
}

void YoutubeMediaProxyService::evictEntry(QString id)
{
    // The id is a copy: dropping the timer drops the callback that holds the original.
    m_entries.remove(id);
    m_evictionTimers.erase(id);
    logInfo(QStringLiteral("Evicted idle loopback media proxy entry: ") + id);
}

} // namespace velmo
