#include "core/services/download_service.h"

#include "core/api_client/api_exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace velmo {

namespace {

bool isHlsPlaylist(const QUrl &url)
{
    return url.path().toLower().endsWith(QStringLiteral(".m3u8"));
}

// A local media path: a file: address or a path without a web scheme.
std::optional<QString> localPath(const QString &url)
{
    const QUrl address(url);
    if (address.isLocalFile())
        return address.toLocalFile();
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return std::nullopt;
    if (QFileInfo(url).isAbsolute() || (scheme.size() == 1 && QFileInfo::exists(url)))
        return url;
    return std::nullopt;
}

// The total of "bytes a-b/total" or "bytes */total"; none when unknown.
std::optional<qint64> contentRangeTotal(const std::optional<QByteArray> &header)
{
    if (!header)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("/\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(*header));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

} // namespace

WebDownloadService::WebDownloadService(WebHttpClientSettings clientBase)
    : m_clientBase(std::move(clientBase))
{}

QCoro::Task<DownloadResult> WebDownloadService::download(CancelToken token, QString targetFile,
                                                         Progress onProgress, QString url,
                                                         StringMap headers)
{
    token.throwIfCancelled();
    if (const auto local = localPath(url)) {
        QFile::remove(targetFile);
        if (!QFile::copy(*local, targetFile))
            throw PlainException(QStringLiteral("Cannot copy ") + *local);
        const qint64 size = QFileInfo(targetFile).size();
        if (onProgress)
            onProgress(size, size);
        co_return DownloadResult{size, QString()};
    }
    const QUrl address(url);
    if (isHlsPlaylist(address))
        throw PlainException(QStringLiteral("HLS streams cannot be downloaded for offline use"));

    WebHttpClient client(m_clientBase);
    for (int pass = 0; pass < 2; ++pass) {
        const qint64 existing = QFileInfo(targetFile).exists() ? QFileInfo(targetFile).size() : 0;
        WebRequest request(address);
        for (const auto &[name, value] : headers)
            request.headers.append(name.toUtf8(), value.toUtf8());
        if (existing > 0)
            request.headers.set("range", "bytes=" + QByteArray::number(existing) + '-');
        request.maxRedirects = 10;
        request.validateStatus = [](int status) {
            return (status >= 200 && status <= 399) || status == 416;
        };
        request.cancelToken = token;
        std::unique_ptr<WebBodyStream> stream = co_await client.open(std::move(request));
        const int status = stream->statusCode();
        const QString contentType =
            QString::fromLatin1(stream->headers().value("content-type").value_or(QByteArray()));
        if (status == 416) {
            stream->cancel();
            if (contentRangeTotal(stream->headers().value("content-range")) == existing)
                co_return DownloadResult{existing, contentType};
            QFile::resize(targetFile, 0);
            continue;
        }
        if (contentType.toLower().contains(QStringLiteral("mpegurl"))) {
            stream->cancel();
            throw PlainException(QStringLiteral("HLS content-type (") + contentType +
                                 QStringLiteral(") is not downloadable"));
        }
        const bool append = existing > 0 && status == 206;
        QFile file(targetFile);
        if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
            throw PlainException(QStringLiteral("Cannot write ") + targetFile);
        qint64 received = append ? existing : 0;
        std::optional<qint64> total = contentRangeTotal(stream->headers().value("content-range"));
        if (!total) {
            bool ok = false;
            const qint64 length =
                stream->headers().value("content-length").value_or(QByteArray()).toLongLong(&ok);
            if (ok)
                total = length + (append ? existing : 0);
        }
        while (std::optional<QByteArray> piece = co_await stream->next()) {
            if (file.write(*piece) != piece->size())
                throw PlainException(QStringLiteral("Cannot write ") + targetFile);
            received += piece->size();
            if (onProgress)
                onProgress(received, total.value_or(0));
        }
        file.close();
        co_return DownloadResult{total.value_or(received), contentType};
    }
    throw PlainException(QStringLiteral("The server refused the download range of ") + url);
}

} // namespace velmo
