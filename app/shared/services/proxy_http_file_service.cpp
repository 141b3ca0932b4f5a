#include "shared/services/proxy_http_file_service.h"

#include "core/api_client/http_exchange.h"
#include "core/logging/log.h"
#include "core/logging/url_redaction.h"
#include "shared/services/services_log.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QMimeDatabase>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace velmo {

namespace proxy_file_service_detail {

void logFetchFailure(const QString &url, const QString &error)
{
    qCWarning(lcFileCache).noquote() << logEvent(
        QStringLiteral("proxy_image_fetch_failed"),
        {{QStringLiteral("url"), redactUrlUserInfo(url)}, {QStringLiteral("error"), error}});
}

// The client goes from the event loop: its answer may be the very object whose signal is being
// delivered right now (a fetch resumes from its answer's "finished"), and deleting it there would
// leave the signal running over freed memory.
void closeClient(std::unique_ptr<QNetworkAccessManager> client)
{
    if (client)
        client.release()->deleteLater();
}

} // namespace proxy_file_service_detail

using namespace proxy_file_service_detail;

ProxyHttpFileService::ProxyHttpFileService(const YoutubeProxyHttpClientFactory &factory,
                                           const Clock &clock)
    : m_makeClient([&factory] { return factory.createNetworkAccessManager(); })
    , m_clock(clock)
{}

ProxyHttpFileService::ProxyHttpFileService(ClientMaker makeClient, const Clock &clock)
    : m_makeClient(std::move(makeClient))
    , m_clock(clock)
{}

ProxyHttpFileService::~ProxyHttpFileService()
{
    m_lifetime.release();
    // Aborted from the event loop, so that no fetch resumes inside this destructor.
    QTimer::singleShot(0, [shutdown = m_shutdown] { shutdown.cancel(); });
}

QCoro::Task<std::unique_ptr<FileServiceResponse>> ProxyHttpFileService::get(QString url,
                                                                            StringMap headers)
{
    const LifetimeToken alive = m_lifetime.token();
    std::unique_ptr<QNetworkAccessManager> client = m_makeClient();
    std::shared_ptr<HttpExchange> exchange;
    try {
        QNetworkRequest request{QUrl(url)};
        for (const auto &[name, value] : headers.entries())
            request.setRawHeader(name.toUtf8(), value.toUtf8());
        HttpExchange::Timing timing;
        timing.clock = const_cast<Clock *>(&m_clock);
        timing.connectTimeout = std::chrono::seconds(30);
        exchange =
            HttpExchange::start(*client, request, "GET", RequestBody(), timing, {m_shutdown});
        while (!exchange->hasHeaders() && !exchange->isFinished())
            co_await exchange->changed();
        alive.throwIfGone();
        if (!exchange->hasHeaders()) {
            TransportError error = exchange->transportError().value_or(TransportError{});
            error.method = "GET";
            error.url = QUrl(url);
            throw HttpException(error);
        }
    } catch (const std::exception &error) {
        logFetchFailure(url, QString::fromUtf8(error.what()));
        exchange.reset();
        closeClient(std::move(client)); // no client stays open after a failed send
        throw;
    }
    co_return std::make_unique<ClosingFileServiceResponse>(std::move(exchange), std::move(client),
                                                           m_clock.now());
}

ClosingFileServiceResponse::ClosingFileServiceResponse(
    std::shared_ptr<HttpExchange> exchange, std::unique_ptr<QNetworkAccessManager> client,
    QDateTime receivedAt)
    : m_exchange(std::move(exchange))
    , m_client(std::move(client))
    , m_receivedAt(std::move(receivedAt))
{}

ClosingFileServiceResponse::~ClosingFileServiceResponse()
{
    close();
}

void ClosingFileServiceResponse::close()
{
    m_exchange.reset();
    closeClient(std::move(m_client));
}

int ClosingFileServiceResponse::statusCode() const
{
    return m_exchange ? m_exchange->statusCode() : 0;
}

std::optional<qint64> ClosingFileServiceResponse::contentLength() const
{
    if (!m_exchange)
        return std::nullopt;
    bool ok = false;
    const qint64 length = m_exchange->headers()
                              .value("content-length")
                              .value_or(QByteArray())
                              .trimmed()
                              .toLongLong(&ok);
    return ok && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
}

std::optional<QString> ClosingFileServiceResponse::eTag() const
{
    if (!m_exchange)
        return std::nullopt;
    const std::optional<QByteArray> tag = m_exchange->headers().value("etag");
    return tag ? std::optional<QString>(QString::fromLatin1(*tag)) : std::nullopt;
}

std::optional<QDateTime> ClosingFileServiceResponse::validTill() const
{
    if (!m_exchange)
        return std::nullopt;
    const QString cacheControl =
        QString::fromLatin1(m_exchange->headers().value("cache-control").value_or(QByteArray()))
            .toLower();
    if (cacheControl.contains(QLatin1String("no-cache")) ||
        cacheControl.contains(QLatin1String("no-store")))
        return m_receivedAt;
    static const QRegularExpression maxAge(QStringLiteral("max-age\\s*=\\s*(\\d+)"));
    if (const QRegularExpressionMatch match = maxAge.match(cacheControl); match.hasMatch())
        return m_receivedAt.addSecs(match.captured(1).toLongLong());
    if (const std::optional<QByteArray> expires = m_exchange->headers().value("expires")) {
        const QDateTime at =
            QDateTime::fromString(QString::fromLatin1(*expires).trimmed(), Qt::RFC2822Date);
        if (at.isValid())
            return at;
    }
    return std::nullopt;
}

QString ClosingFileServiceResponse::fileExtension() const
{
    if (!m_exchange)
        return QString();
    const QString type =
        QString::fromLatin1(m_exchange->headers().value("content-type").value_or(QByteArray()))
            .section(QLatin1Char(';'), 0, 0)
            .trimmed()
            .toLower();
    if (type.isEmpty())
        return QString();
    if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/jpg"))
        return QStringLiteral(".jpg");
    const QString suffix = QMimeDatabase().mimeTypeForName(type).preferredSuffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QCoro::Task<std::optional<QByteArray>> ClosingFileServiceResponse::nextChunk()
{
    if (!m_exchange)
        co_return std::nullopt;
    const LifetimeToken alive = m_lifetime.token();
    const std::shared_ptr<HttpExchange> exchange = m_exchange;
    while (true) {
        QByteArray bytes = exchange->readAvailable();
        if (!bytes.isEmpty())
            co_return bytes;
        if (exchange->isFinished()) {
            const std::optional<TransportError> error = exchange->transportError();
            close();
            if (error)
                throw HttpException(*error);
            co_return std::nullopt;
        }
        co_await exchange->changed();
        alive.throwIfGone(); // the reader let go of the answer meanwhile
        if (!m_exchange)
            co_return std::nullopt;
    }
}

} // namespace velmo
