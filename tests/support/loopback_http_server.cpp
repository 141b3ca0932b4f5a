#include "support/loopback_http_server.h"

#include "support/wait_until.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_LINUX
#  include <netinet/in.h>
#  include <netinet/tcp.h>
#  include <sys/socket.h>
#endif

namespace velmo::testing {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

bool hasHeader(const HeaderLines &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray RecordedRequest::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray RecordedRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

int RecordedRequest::headerCount(QByteArrayView name) const
{
    int count = 0;
    for (const auto &[key, value] : headers)
        count += key.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

json::Value RecordedRequest::jsonBody() const
{
    return json::parse(body);
}

ServerResponse ServerResponse::envelope(const json::Value &data)
{
    return json(200, json::Object{{"success", true}, {"data", data}});
}

ServerResponse ServerResponse::json(int status, const json::Value &body)
{
    return text(status, json::toText(body), "application/json; charset=utf-8");
}

ServerResponse ServerResponse::text(int status, QByteArray body, QByteArray contentType)
{
    ServerResponse response;
    response.status = status;
    response.body = std::move(body);
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", std::move(contentType)});
    return response;
}

ServerResponse ServerResponse::html(int status, QByteArray page)
{
    return text(status, std::move(page), "text/html; charset=utf-8");
}

ServerResponse ServerResponse::empty(int status)
{
    return text(status, QByteArray(), QByteArray());
}

ServerResponse ServerResponse::chunked(QList<QByteArray> pieces, QByteArray contentType, int status)
{
    ServerResponse response = text(status, QByteArray(), std::move(contentType));
    response.mode = Mode::chunked;
    response.chunks = std::move(pieces);
    return response;
}

ServerResponse ServerResponse::stream(QByteArray contentType, int status)
{
    ServerResponse response = text(status, QByteArray(), std::move(contentType));
    response.mode = Mode::stream;
    return response;
}

ServerResponse ServerResponse::held(ServerResponse answer)
{
    ServerResponse response;
    response.mode = Mode::held;
    response.heldAnswer = std::make_shared<ServerResponse>(std::move(answer));
    return response;
}

ServerResponse ServerResponse::dropped()
{
    ServerResponse response;
    response.mode = Mode::dropped;
    return response;
}

ServerResponse ServerResponse::withHeader(QByteArray name, QByteArray value) &&
{
    headers.append({std::move(name), std::move(value)});
    return std::move(*this);
}

ServerResponse ServerResponse::withDelay(std::chrono::milliseconds pause) &&
{
    delay = pause;
    return std::move(*this);
}

// One accepted connection: reads requests one after another and writes their answers.
class HttpConnection : public QObject
{
public:
    HttpConnection(LoopbackHttpServer *server, QTcpSocket *socket, int id)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_id(id)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // A TLS connection is handed over once its handshake is done, possibly with the request
        // already read.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, [this] { process(); }, Qt::QueuedConnection);
    }

    bool isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    void writeChunk(QByteArrayView piece)
    {
        if (piece.isEmpty() || !isOpen())
            return;
        m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n");
        m_socket->write(piece.data(), piece.size());
        m_socket->write("\r\n");
        m_socket->flush();
    }

    void finishChunks()
    {
        if (!isOpen())
            return;
        m_socket->write("0\r\n\r\n");
        m_socket->flush();
        answered();
    }

    void drop() { m_socket->disconnectFromHost(); }

    void send(const ServerResponse &response, const RecordedRequest &request)
    {
        if (response.delay.count() > 0) {
            ServerResponse now = response;
            now.delay = std::chrono::milliseconds(0);
            QTimer::singleShot(response.delay, this, [this, now, request] { send(now, request); });
            return;
        }
        switch (response.mode) {
        case ServerResponse::Mode::complete:
            writeHead(response, false);
            m_socket->write(response.body);
            m_socket->flush();
            answered();
            break;
        case ServerResponse::Mode::chunked:
            writeHead(response, true);
            for (const QByteArray &piece : response.chunks)
                writeChunk(piece);
            finishChunks();
            break;
        case ServerResponse::Mode::stream:
            writeHead(response, true);
            m_server->addStream(new ServerStream(this, request, m_server));
            break;
        case ServerResponse::Mode::held:
            m_server->addHeld(this, response.heldAnswer);
            break;
        case ServerResponse::Mode::dropped:
            drop();
            break;
        }
    }

    void sendHeld(const ServerResponse &answer) { send(answer, RecordedRequest()); }

private:
    void writeHead(const ServerResponse &response, bool chunked)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reasonPhrase(response.status) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        if (chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!hasHeader(response.headers, "content-length"))
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: keep-alive\r\n\r\n";
        m_socket->write(head);
    }

    void answered()
    {
        m_busy = false;
        QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
    }

    void process()
    {
        m_buffer += m_socket->readAll();
        if (m_server->m_quickAcks)
            acknowledgeAtOnce();
        if (m_busy)
            return;
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        RecordedRequest request;
        request.connectionId = m_id;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        const qsizetype total = headEnd + 4 + contentLength;
        if (m_buffer.size() < total)
            return;
        request.body = m_buffer.mid(headEnd + 4, contentLength);
        m_buffer.remove(0, total);
        m_busy = true;
        m_server->record(request);
        send(m_server->respond(request), request);
    }

    // Linux holds back the acknowledgement of what arrived for up to 40 ms; a client whose last
    // small piece of a body waits for that acknowledgement (Nagle) then stalls once per request.
    // The switch is not sticky, so it is set again after every read.
    void acknowledgeAtOnce()
    {
#ifdef Q_OS_LINUX
        const qintptr descriptor = m_socket->socketDescriptor();
        if (descriptor < 0)
            return;
        const int on = 1;
        ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
    }

    LoopbackHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    QByteArray m_buffer;
    bool m_busy = false;
};

ServerStream::ServerStream(HttpConnection *connection, RecordedRequest request, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_request(std::move(request))
{}

ServerStream::~ServerStream() = default;

void ServerStream::send(QByteArrayView piece)
{
    if (isOpen())
        m_connection->writeChunk(piece);
}

void ServerStream::finish()
{
    if (!isOpen())
        return;
    m_finished = true;
    m_connection->finishChunks();
}

void ServerStream::drop()
{
    if (!isOpen())
        return;
    m_finished = true;
    m_connection->drop();
}

bool ServerStream::isOpen() const
{
    return !m_finished && m_connection && m_connection->isOpen();
}

namespace {

QByteArray tlsFile(const char *name)
{
    QFile file(QStringLiteral(VELMO_TEST_SUPPORT_DIR "/tls/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the loopback test server's TLS files are missing");
    return file.readAll();
}

QSslCertificate loopbackCertificate()
{
    return QSslCertificate(tlsFile("loopback.crt"), QSsl::Pem);
}

// Starts the server side of the handshake on each connection and hands the socket over at once;
// it delivers only decrypted data.
class TlsServer : public QTcpServer
{
public:
    TlsServer(QSslConfiguration configuration, QObject *parent)
        : QTcpServer(parent)
        , m_configuration(std::move(configuration))
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(m_configuration);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    QSslConfiguration m_configuration;
};

QTcpServer *makeServer(LoopbackTransport transport, QObject *parent)
{
    if (transport == LoopbackTransport::plain)
        return new QTcpServer(parent);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(loopbackCertificate());
    configuration.setPrivateKey(QSslKey(tlsFile("loopback.key"), QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return new TlsServer(configuration, parent);
}

} // namespace

QSslConfiguration LoopbackHttpServer::trustingClientConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({loopbackCertificate()});
    return configuration;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : LoopbackHttpServer(LoopbackTransport::plain, parent)
{}

LoopbackHttpServer::LoopbackHttpServer(LoopbackTransport transport, QObject *parent)
    : QObject(parent)
    , m_server(makeServer(transport, this))
    , m_transport(transport)
{
    m_fallback = [](const RecordedRequest &) {
        return ServerResponse::json(404, json::Object{{"success", false}, {"message", "no route"}});
    };
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("the loopback test server cannot listen");
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::baseUrl() const
{
    const QString scheme =
        m_transport == LoopbackTransport::tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port()));
}

void LoopbackHttpServer::on(const QByteArray &method, const QByteArray &path,
                            QList<ServerResponse> responses)
{
    m_routes.append(Route{method, path, std::move(responses), {}, 0});
}

void LoopbackHttpServer::on(const QByteArray &method, const QByteArray &path, Handler handler)
{
    m_routes.append(Route{method, path, {}, std::move(handler), 0});
}

void LoopbackHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        if (m_silent) {
            socket->setParent(this);
            // Left unread, the socket would still buffer whatever arrives; a one-byte buffer
            // leaves the rest in the kernel, so a sender's writes stall as against a real
            // server that stopped reading.
            socket->setReadBufferSize(1);
            continue;
        }
        new HttpConnection(this, socket, m_connectionCount);
    }
}

ServerResponse LoopbackHttpServer::respond(const RecordedRequest &request)
{
    // The latest route for a method and path wins, so a test can replace a default.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        Route &route = m_routes[i];
        if (route.method != request.method || route.path != request.path())
            continue;
        if (route.handler)
            return route.handler(request);
        if (route.responses.isEmpty())
            break;
        const ServerResponse &response =
            route.responses[std::min<qsizetype>(route.served, route.responses.size() - 1)];
        ++route.served;
        return response;
    }
    return m_fallback(request);
}

QList<RecordedRequest> LoopbackHttpServer::requestsTo(QByteArrayView path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs)
{
    return velmo::testing::waitUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

ServerStream *LoopbackHttpServer::waitForStream(int index, int timeoutMs)
{
    if (!velmo::testing::waitUntil([&] { return m_streams.size() > index; }, timeoutMs))
        return nullptr;
    return m_streams[index];
}

void LoopbackHttpServer::addHeld(HttpConnection *connection, std::shared_ptr<ServerResponse> answer)
{
    m_held.append({connection, std::move(answer)});
}

int LoopbackHttpServer::releaseHeld()
{
    const auto held = std::exchange(m_held, {});
    for (const auto &[connection, answer] : held) {
        if (connection)
            connection->sendHeld(*answer);
    }
    return int(held.size());
}

int LoopbackHttpServer::heldCount() const
{
    return int(m_held.size());
}

quint16 LoopbackHttpServer::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace velmo::testing
