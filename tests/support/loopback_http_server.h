#pragma once

// A real HTTP/1.1 server on 127.0.0.1 for tests of everything that talks to the application
// server. Routes answer with scripted responses (in turn, the last one repeating) or a handler;
// every request is recorded with its method, raw path and query, headers and raw body bytes.
//
//     LoopbackHttpServer server;
//     server.on("GET", "/config/flags", {ServerResponse::html(502, "<h1>Bad gateway</h1>"),
//                                         ServerResponse::envelope(json::Object{{"a", 1}})});
//     ... client with server.baseUrl() ...
//     EXPECT_EQ(server.requestsTo("/config/flags").size(), 2);
//
// Answers can be delayed (real time, keep it short), held until releaseHeld(), sent as a chunked
// body, streamed piece by piece by the test (ServerStream), or the connection can be dropped.

#include "core/json/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace velmo::testing {

using HeaderLines = QList<std::pair<QByteArray, QByteArray>>;

class HttpConnection;

struct RecordedRequest
{
    QByteArray method;
    // The path and query exactly as the request line carried them.
    QByteArray target;
    HeaderLines headers;
    QByteArray body;
    // Requests on one keep-alive connection share the id.
    int connectionId = 0;

    QByteArray path() const;
    // The raw query without "?", empty when there is none.
    QByteArray query() const;
    // The first value of a header (names compare case-insensitively).
    std::optional<QByteArray> header(QByteArrayView name) const;
    int headerCount(QByteArrayView name) const;
    // The body parsed as JSON; throws json::FormatError.
    json::Value jsonBody() const;
};

struct ServerResponse
{
    enum class Mode {
        complete,
        // The body in the given chunks, each written on its own.
        chunked,
        // The status and headers at once; the test sends the body through a ServerStream.
        stream,
        // Nothing until releaseHeld(), then the held answer.
        held,
        // The connection is closed without an answer.
        dropped,
    };

    int status = 200;
    HeaderLines headers;
    QByteArray body;
    QList<QByteArray> chunks;
    Mode mode = Mode::complete;
    std::chrono::milliseconds delay{0};
    std::shared_ptr<ServerResponse> heldAnswer;

    // {"success": true, "data": data}
    static ServerResponse envelope(const json::Value &data);
    static ServerResponse json(int status, const json::Value &body);
    static ServerResponse text(int status, QByteArray body,
                               QByteArray contentType = "text/plain; charset=utf-8");
    static ServerResponse html(int status, QByteArray page);
    static ServerResponse empty(int status = 200);
    static ServerResponse chunked(QList<QByteArray> pieces,
                                  QByteArray contentType = "text/event-stream", int status = 200);
    static ServerResponse stream(QByteArray contentType = "text/event-stream", int status = 200);
    static ServerResponse held(ServerResponse answer = empty());
    static ServerResponse dropped();

    ServerResponse withHeader(QByteArray name, QByteArray value) &&;
    ServerResponse withDelay(std::chrono::milliseconds delay) &&;
};

class LoopbackHttpServer;

// An answer whose body the test writes piece by piece, as chunks of a chunked body.
class ServerStream : public QObject
{
    Q_OBJECT

public:
    // One chunk, written at once.
    void send(QByteArrayView piece);
    // The last chunk; the connection stays open for the next request.
    void finish();
    // Closes the connection in the middle of the body.
    void drop();
    // False once finished, dropped, or closed by the client.
    bool isOpen() const;
    const RecordedRequest &request() const { return m_request; }
    ~ServerStream() override;

private:
    friend class LoopbackHttpServer;
    friend class HttpConnection;
    ServerStream(HttpConnection *connection, RecordedRequest request, QObject *parent);

    QPointer<HttpConnection> m_connection;
    RecordedRequest m_request;
    bool m_finished = false;
};

// How the server speaks: plain HTTP, or HTTPS with the self-signed certificate of
// tests/support/tls (for 127.0.0.1), which only clients given
// LoopbackHttpServer::trustingClientConfiguration() accept.
enum class LoopbackTransport { plain, tls };

class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ServerResponse(const RecordedRequest &)>;

    // Listens on 127.0.0.1 on a free port.
    explicit LoopbackHttpServer(QObject *parent = nullptr);
    explicit LoopbackHttpServer(LoopbackTransport transport, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // A client configuration that trusts the TLS server's certificate (and nothing else).
    static QSslConfiguration trustingClientConfiguration();

    quint16 port() const;
    // "http://127.0.0.1:<port>", or "https://..." for a TLS server.
    QUrl baseUrl() const;

    // Answers requests to method and path (the query does not matter) with the responses in
    // turn; the last one repeats.
    void on(const QByteArray &method, const QByteArray &path, QList<ServerResponse> responses);
    void on(const QByteArray &method, const QByteArray &path, Handler handler);
    // Requests that match no route: by default a 404 with a JSON message.
    void setFallback(Handler handler);
    // Accepts connections but never reads from them or answers (a server that hangs before
    // speaking, as in a stalled TLS handshake).
    void setSilent(bool silent) { m_silent = silent; }

    // Off: recorded requests keep no body (handlers still see it), for large uploads.
    void setRecordBodies(bool record) { m_recordBodies = record; }
    // On: what arrives is acknowledged at once (Linux), as a busy server's acknowledgements ride on
    // its own traffic; without it the kernel's delayed acknowledgement adds up to 40 ms to every
    // request whose body ends in a small piece.
    void setQuickAcks(bool quick) { m_quickAcks = quick; }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(QByteArrayView path) const;
    // Processes events until that many requests arrived in all.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // The streamed answers in the order their requests arrived.
    ServerStream *waitForStream(int index = 0, int timeoutMs = 5000);
    // Sends every held answer; gives how many there were.
    int releaseHeld();
    int heldCount() const;
    int connectionCount() const { return m_connectionCount; }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 unusedPort();

private:
    friend class HttpConnection;
    void accept();
    ServerResponse respond(const RecordedRequest &request);
    void record(const RecordedRequest &request)
    {
        m_requests.append(request);
        if (!m_recordBodies)
            m_requests.last().body.clear();
    }
    void addStream(ServerStream *stream) { m_streams.append(stream); }
    void addHeld(HttpConnection *connection, std::shared_ptr<ServerResponse> answer);

    struct Route
    {
        QByteArray method;
        QByteArray path;
        QList<ServerResponse> responses;
        Handler handler;
        int served = 0;
    };

    QTcpServer *m_server;
    LoopbackTransport m_transport = LoopbackTransport::plain;
    QList<Route> m_routes;
    Handler m_fallback;
    bool m_silent = false;
    bool m_recordBodies = true;
    bool m_quickAcks = false;
    QList<RecordedRequest> m_requests;
    QList<QPointer<ServerStream>> m_streams;
    QList<std::pair<QPointer<HttpConnection>, std::shared_ptr<ServerResponse>>> m_held;
    int m_connectionCount = 0;
};

} // namespace velmo::testing
