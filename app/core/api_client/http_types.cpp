#include "core/api_client/http_types.h"

#include "core/api_client/error_body.h"

namespace velmo {

std::optional<QByteArray> HttpHeaders::value(QByteArrayView name) const
{
    for (const auto &[key, value] : m_lines) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        m_lines[i] = {name, value};
        // Later lines of the same name go.
        for (qsizetype j = m_lines.size() - 1; j > i; --j) {
            if (m_lines[j].first.compare(name, Qt::CaseInsensitive) == 0)
                m_lines.removeAt(j);
        }
        return;
    }
    m_lines.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_lines.removeIf(
        [&](const auto &line) { return line.first.compare(name, Qt::CaseInsensitive) == 0; });
}

RequestBody RequestBody::fromJson(json::Value value)
{
    RequestBody body;
    body.m_kind = Kind::json;
    body.m_json = std::move(value);
    body.m_contentType = "application/json";
    return body;
}

RequestBody RequestBody::fromBytes(QByteArray data, QByteArray contentType)
{
    RequestBody body;
    body.m_kind = Kind::bytes;
    body.m_bytes = std::move(data);
    body.m_contentType = std::move(contentType);
    return body;
}

RequestBody RequestBody::fromMultipart(QList<MultipartPart> parts)
{
    RequestBody body;
    body.m_kind = Kind::multipart;
    body.m_parts = std::move(parts);
    return body;
}

RequestBody RequestBody::fromFileRange(QString filePath, qint64 offset, qint64 length,
                                       QByteArray contentType)
{
    RequestBody body;
    body.m_kind = Kind::fileRange;
    body.m_filePath = std::move(filePath);
    body.m_offset = offset;
    body.m_length = length;
    body.m_contentType = std::move(contentType);
    return body;
}

HttpException::HttpException(TransportError error)
    : m_error(std::move(error))
    , m_what(transportFailureMessage(m_error).toUtf8())
{}

namespace {

QString unknownTransportDetail(const TransportError &error)
{
    QStringList details;
    const QString own = error.message.trimmed();
    if (!own.isEmpty() && own != QStringLiteral("null"))
        details.append(own);
    const QString cause = error.causeText.trimmed();
    if (!cause.isEmpty() && cause != QStringLiteral("null") &&
        (details.isEmpty() || cause != details.first()))
        details.append(error.causeKind + QStringLiteral(": ") + cause);
    return details.isEmpty() ? QStringLiteral("no detail") : details.join(QStringLiteral(" | "));
}

} // namespace

QString transportEndpoint(const TransportError &error)
{
    const QString path = error.url.path().isEmpty() ? QStringLiteral("/") : error.url.path();
    return QString::fromLatin1(error.method) + QLatin1Char(' ') + error.url.scheme() +
           QStringLiteral("://") + error.url.host() + path;
}

QString transportUnknownDetail(const TransportError &error)
{
    return unknownTransportDetail(error);
}

QString transportFailureMessage(const TransportError &error)
{
    switch (error.kind) {
    case TransportErrorKind::connectionTimeout:
        return QStringLiteral("连接超时");
    case TransportErrorKind::sendTimeout:
        return QStringLiteral("发送超时");
    case TransportErrorKind::receiveTimeout:
        return QStringLiteral("接收超时");
    case TransportErrorKind::badCertificate:
        return QStringLiteral("证书错误");
    case TransportErrorKind::cancel:
        return QStringLiteral("请求已取消");
    case TransportErrorKind::connectionError:
        return QStringLiteral("网络连接失败");
    case TransportErrorKind::badResponse: {
        if (auto message = error_body::messageFromAnswer(error.responseHeaders, error.responseBody))
            return *message;
        return QStringLiteral("服务器错误 (") + QString::number(error.statusCode.value_or(0)) +
               QLatin1Char(')');
    }
    case TransportErrorKind::unknown:
        return QStringLiteral("网络请求失败 (") + transportEndpoint(error) + QStringLiteral("): ") +
               unknownTransportDetail(error);
    }
    return QStringLiteral("网络请求失败");
}

QString transportErrorKindName(TransportErrorKind kind)
{
    switch (kind) {
    case TransportErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case TransportErrorKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case TransportErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case TransportErrorKind::badCertificate:
        return QStringLiteral("badCertificate");
    case TransportErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case TransportErrorKind::cancel:
        return QStringLiteral("cancel");
    case TransportErrorKind::connectionError:
        return QStringLiteral("connectionError");
    case TransportErrorKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace velmo
