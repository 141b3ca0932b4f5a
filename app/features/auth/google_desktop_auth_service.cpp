#include "features/auth/google_desktop_auth_service.h"

#include "core/async/async_event.h"
#include "core/async/time_limit.h"
#include "core/json/json.h"
#include "features/auth/auth_log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <utility>

namespace velmo {

namespace google_auth_detail {

class SystemProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

// The one ending of a run's wait: a code (none for a cancellation) or an error. Only the first
// ending counts; the waiter hears of it on the next turn of the event loop, so that nothing it
// does next runs inside the listener's own handlers.
struct PendingResult
{
    bool done = false;
    std::optional<QString> code;
    std::exception_ptr error;
    AsyncEvent event;

    static void complete(const std::shared_ptr<PendingResult> &pending, std::optional<QString> code,
                         std::exception_ptr error)
    {
        if (pending->done)
            return;
        pending->done = true;
        pending->code = std::move(code);
        pending->error = std::move(error);
        const std::weak_ptr<PendingResult> weak = pending;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                if (const std::shared_ptr<PendingResult> alive = weak.lock())
                    alive->event.notifyAll();
            },
            Qt::QueuedConnection);
    }
};

struct CallbackOutcome
{
    std::optional<QString> code;
    std::exception_ptr error;
};

QCoro::Task<CallbackOutcome> waitFor(std::shared_ptr<PendingResult> pending)
{
    while (!pending->done)
        co_await pending->event.wait();
    co_return CallbackOutcome{pending->code, pending->error};
}

QByteArray answerPage(const QString &title, const QString &text)
{
    const QByteArray body = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                              "<title>") +
                            title.toHtmlEscaped().toUtf8() +
                            QByteArrayLiteral("</title></head><body><h1>") +
                            title.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</h1><p>") +
                            text.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</p></body></html>");
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: ") +
           QByteArray::number(body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") +
           body;
}

QByteArray notFound()
{
    return QByteArrayLiteral(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// The one-shot listener of one run, on 127.0.0.1 with a port the system picks.
class CallbackListener final : public QObject
{
public:
    CallbackListener(std::shared_ptr<PendingResult> pending, QString state)
        : m_pending(std::move(pending))
        , m_state(std::move(state))
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CallbackListener::accept);
    }
    ~CallbackListener() override { close(); }

    bool listen() { return m_server.listen(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return m_server.serverPort(); }

    // Stops listening and drops every open connection.
    void close()
    {
        m_server.close();
        const QList<QTcpSocket *> sockets = m_buffers.keys();
        m_buffers.clear();
        for (QTcpSocket *socket : sockets) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            m_buffers.insert(socket, QByteArray());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (m_buffers.remove(socket))
                    socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket *socket)
    {
        auto it = m_buffers.find(socket);
        if (it == m_buffers.end())
            return;
        it->append(socket->readAll());
        const qsizetype end = it->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = it->left(end);
        m_buffers.erase(it);
        QByteArray answer;
        try {
            answer = respond(head);
        } catch (const std::exception &error) {
            const QString text = QString::fromUtf8(error.what());
            auth_log::googleDesktopAuth(QStringLiteral("Google desktop callback failed: ") + text);
            PendingResult::complete(m_pending, std::nullopt,
                                    std::make_exception_ptr(GoogleDesktopAuthException(text)));
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->write(answer);
        socket->flush();
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }

    QByteArray respond(const QByteArray &head)
    {
        const QByteArray requestLine = head.left(head.indexOf("\r\n"));
        const QList<QByteArray> parts = requestLine.split(' ');
        if (parts.size() < 2)
            throw std::runtime_error("Malformed request line");
        const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(parts[1]));
        if (target.path() != QStringLiteral("/"))
            return notFound();
        const QUrlQuery query(target);
        if (query.hasQueryItem(QStringLiteral("error"))) {
            PendingResult::complete(m_pending, std::nullopt, nullptr);
            return answerPage(QStringLiteral("Google sign-in cancelled"),
                              QStringLiteral("You can close this window and return to the app."));
        }
        if (query.hasQueryItem(QStringLiteral("state")) &&
            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == m_state) {
            std::optional<QString> code;
            if (query.hasQueryItem(QStringLiteral("code")))
                code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
            PendingResult::complete(m_pending, code, nullptr);
            return answerPage(
                QStringLiteral("Google authorization received"),
                QStringLiteral("You can close this window and return to the app to finish."));
        }
        PendingResult::complete(m_pending, std::nullopt,
                                std::make_exception_ptr(GoogleDesktopAuthException(
                                    QStringLiteral("Google sign-in state mismatch"))));
        return answerPage(
            QStringLiteral("Google sign-in failed"),
            QStringLiteral("State validation failed. Please return to the app and retry."));
    }

    std::shared_ptr<PendingResult> m_pending;
    QString m_state;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

QByteArray formEncode(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out.append('&');
        out.append(QUrl::toPercentEncoding(name));
        out.append('=');
        out.append(QUrl::toPercentEncoding(value));
    }
    return out;
}

// The end of one token request: set when the reply finished or went, or when the exchange gave
// up on it.
struct ReplyWait
{
    bool done = false;
    AsyncEvent event;

    // Ends when the reply finishes or goes.
    static std::shared_ptr<ReplyWait> watch(QNetworkReply *reply)
    {
        auto wait = std::make_shared<ReplyWait>();
        const auto end = [wait] { ReplyWait::end(wait); };
        QObject::connect(reply, &QNetworkReply::finished, reply, end);
        QObject::connect(reply, &QObject::destroyed, end);
        if (reply->isFinished())
            end();
        return wait;
    }

    static void end(const std::shared_ptr<ReplyWait> &wait)
    {
        if (wait->done)
            return;
        wait->done = true;
        wait->event.notifyAll();
    }
};

QCoro::Task<bool> finishedReply(std::shared_ptr<ReplyWait> wait)
{
    while (!wait->done)
        co_await wait->event.wait();
    co_return true;
}

QString exchangeFailureDetail(const QByteArray &body)
{
    if (body.isEmpty())
        return QStringLiteral("empty response");
    try {
        const json::Value value = json::parse(body);
        if (const json::Object *object = value.if_object()) {
            const json::Value *error = object->if_contains("error");
            const json::Value *description = object->if_contains("error_description");
            if (error && error->is_string()) {
                const QString errorText = QString::fromUtf8(error->as_string().data(),
                                                            qsizetype(error->as_string().size()));
                if (description && description->is_string())
                    return errorText + QStringLiteral(": ") +
                           QString::fromUtf8(description->as_string().data(),
                                             qsizetype(description->as_string().size()));
                return errorText;
            }
        }
    } catch (const std::exception &) {
        // Not JSON: the raw body.
    }
    return QString::fromUtf8(body);
}

} // namespace google_auth_detail

using namespace google_auth_detail;

std::unique_ptr<QNetworkAccessManager> createSystemProxyHttpClient()
{
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setProxyFactory(new SystemProxyFactory);
    return client;
}

GoogleDesktopAuthService::GoogleDesktopAuthService(GoogleDesktopAuthConfig config,
                                                   AddressLauncher &launcher, Clock &clock,
                                                   HttpClientFactory httpClients)
    : m_config(std::move(config))
    , m_launcher(launcher)
    , m_clock(clock)
    , m_httpClients(std::move(httpClients))
{}

QString GoogleDesktopAuthService::randomUrlSafe(int count)
{
    QByteArray bytes;
    bytes.reserve(count);
    for (int i = 0; i < count; ++i)
        bytes.append(char(QRandomGenerator::system()->bounded(256)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString GoogleDesktopAuthService::codeChallenge(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<std::optional<QString>> GoogleDesktopAuthService::authenticate()
{
    if (m_config.clientId.isEmpty())
        throw GoogleDesktopAuthException(
            QStringLiteral("GOOGLE_SIGNIN_DESKTOP_CLIENT_ID is not configured"));
    if (m_config.clientSecret.isEmpty())
        throw GoogleDesktopAuthException(
            QStringLiteral("GOOGLE_SIGNIN_DESKTOP_CLIENT_SECRET is not configured"));

    const QString state = randomUrlSafe(32);
    const QString verifier = randomUrlSafe(64);
    const auto pending = std::make_shared<PendingResult>();
    const auto listener = std::make_unique<CallbackListener>(pending, state);
    if (!listener->listen())
        throw GoogleDesktopAuthException(
            QStringLiteral("Could not listen for the Google sign-in answer"));
    const QString redirectUri =
        QStringLiteral("http://127.0.0.1:") + QString::number(listener->port());

    const QByteArray query = formEncode({
        {QStringLiteral("client_id"), m_config.clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), QStringLiteral("openid email profile")},
        {QStringLiteral("code_challenge"), codeChallenge(verifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    });
    QUrl authorize = m_config.authorizationEndpoint;
    authorize.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    bool opened = false;
    std::exception_ptr launchError;
    try {
        if (isWebAddress(authorize)) {
            const bool launchable = co_await m_launcher.canLaunch(authorize);
            if (launchable)
                opened = co_await m_launcher.launchExternal(authorize);
        }
    } catch (...) {
        launchError = std::current_exception();
    }
    if (launchError)
        auth_log::googleDesktopAuth(QStringLiteral("launchUrl failed: ") +
                                    auth_log::describe(launchError));
    if (!opened) {
        listener->close();
        throw GoogleDesktopAuthException(QStringLiteral("Failed to open Google sign-in page"));
    }

    std::optional<CallbackOutcome> outcome =
        co_await withTimeLimit(m_clock, kCallbackWait, waitFor(pending));
    // A wait that timed out still holds its waiter: end it.
    PendingResult::complete(pending, std::nullopt, nullptr);

    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        if (outcome && outcome->error)
            std::rethrow_exception(outcome->error);
        if (outcome && outcome->code && !outcome->code->isEmpty())
            token = co_await exchangeCode(*outcome->code, verifier, redirectUri);
    } catch (...) {
        failure = std::current_exception();
    }
    listener->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return token;
}

QCoro::Task<QString> GoogleDesktopAuthService::exchangeCode(QString code, QString verifier,
                                                            QString redirectUri)
{
    const std::unique_ptr<QNetworkAccessManager> client = m_httpClients();
    QNetworkRequest request(m_config.tokenEndpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = formEncode({
        {QStringLiteral("client_id"), m_config.clientId},
        {QStringLiteral("client_secret"), m_config.clientSecret},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), redirectUri},
    });
    const QPointer<QNetworkReply> reply = client->post(request, body);
    const std::shared_ptr<ReplyWait> wait = ReplyWait::watch(reply);
    const std::optional<bool> finished =
        co_await withTimeLimit(m_clock, kExchangeLimit, finishedReply(wait));
    // The waiter ends in every case.
    ReplyWait::end(wait);
    if (!finished) {
        if (reply)
            reply->abort();
        throw GoogleDesktopAuthNetworkException(
            QStringLiteral("Google token exchange failed: ") +
            TimeoutError(QStringLiteral("the token request took too long"), kExchangeLimit)
                .toString());
    }
    if (!reply)
        throw GoogleDesktopAuthNetworkException(
            QStringLiteral("Google token exchange failed: the request was dropped"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray answer = reply->readAll();
    if (!status.isValid())
        throw GoogleDesktopAuthNetworkException(QStringLiteral("Google token exchange failed: ") +
                                                reply->errorString());
    if (status.toInt() != 200)
        throw GoogleDesktopAuthException(QStringLiteral("Google token exchange failed (") +
                                         QString::number(status.toInt()) + QStringLiteral("): ") +
                                         exchangeFailureDetail(answer));
    const json::Value decoded = json::parse(answer);
    QString idToken;
    if (const json::Object *object = decoded.if_object()) {
        if (const json::Value *value = object->if_contains("id_token"); value && value->is_string())
            idToken =
                QString::fromUtf8(value->as_string().data(), qsizetype(value->as_string().size()));
    }
    if (idToken.isEmpty())
        throw GoogleDesktopAuthException(QStringLiteral("Google token response missing id_token"));
    co_return idToken;
}

} // namespace velmo
