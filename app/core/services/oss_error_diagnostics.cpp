#include "core/services/oss_error_diagnostics.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <QXmlStreamReader>

namespace velmo {

namespace {

constexpr qsizetype kBodyLimit = 32768;

struct Found
{
    std::optional<OssRequestInfo> request;
    std::optional<OssResponseInfo> response;
    std::optional<QString> dioType;
};

Found unwrap(std::exception_ptr error)
{
    Found found;
    for (int level = 0; level < 5 && error; ++level) {
        try {
            std::rethrow_exception(error);
        } catch (const HttpException &http) {
            const TransportError &transport = http.error();
            if (!found.request)
                found.request = OssRequestInfo{transport.method, transport.url};
            if (!found.response && transport.statusCode) {
                found.response = OssResponseInfo{*transport.statusCode, transport.responseHeaders,
                                                 transport.responseBody, found.request};
            }
            found.dioType = transportErrorKindName(transport.kind);
            return found;
        } catch (const OssClientException &oss) {
            if (!found.response && oss.response())
                found.response = oss.response();
            if (!found.request) {
                if (oss.request())
                    found.request = oss.request();
                else if (oss.response() && oss.response()->request)
                    found.request = oss.response()->request;
            }
            error = oss.underlying();
        } catch (...) {
            return found;
        }
    }
    return found;
}

QString operationOf(const OssRequestInfo &request)
{
    const QUrlQuery query(request.url);
    const QByteArray method = request.method.toUpper();
    const bool hasUploadId = query.hasQueryItem(QStringLiteral("uploadId"));
    if (method == "PUT")
        return hasUploadId ? QStringLiteral("multipart_part") : QStringLiteral("put_object");
    if (method == "POST" && query.hasQueryItem(QStringLiteral("uploads")))
        return QStringLiteral("multipart_init");
    if (method == "POST" && hasUploadId)
        return QStringLiteral("multipart_complete");
    if (method == "DELETE" && hasUploadId)
        return QStringLiteral("multipart_abort");
    if (method == "GET" || method == "HEAD")
        return QStringLiteral("read");
    return QStringLiteral("other");
}

QString objectKindOf(const QString &path)
{
    static const QRegularExpression original(QStringLiteral(R"(/original\.[A-Za-z0-9]+$)"));
    if (path.endsWith(QLatin1String("/cover.jpg")))
        return QStringLiteral("cover");
    if (path.endsWith(QLatin1String("/audio.opus")))
        return QStringLiteral("audio");
    if (path.contains(QLatin1String("/chunks/")) && path.endsWith(QLatin1String(".opus")))
        return QStringLiteral("chunk");
    if (original.match(path).hasMatch())
        return QStringLiteral("original");
    return QStringLiteral("other");
}

bool isRequestId(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{24}$"));
    return hex.match(text).hasMatch();
}

// The "Code" and "RequestId" of an XML error body whose root is "Error".
std::pair<std::optional<QString>, std::optional<QString>> errorBody(const QByteArray &body)
{
    if (body.size() > kBodyLimit)
        return {};
    const QString text = QString::fromUtf8(body);
    if (text.size() > kBodyLimit)
        return {};
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Error"))
        return {};
    std::optional<QString> code;
    std::optional<QString> requestId;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Code"))
            code = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (reader.name() == QLatin1String("RequestId"))
            requestId = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            reader.skipCurrentElement();
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return {};
    return {code, requestId};
}

} // namespace

std::optional<json::Object> ossErrorDiagnostics(std::exception_ptr error,
                                                const OssSettings &settings)
{
    static const QSet<QString> knownCodes{
        QStringLiteral("AccessDenied"),
        QStringLiteral("SignatureDoesNotMatch"),
        QStringLiteral("InvalidAccessKeyId"),
        QStringLiteral("InvalidSecurityToken"),
        QStringLiteral("SecurityTokenExpired"),
        QStringLiteral("InvalidToken"),
        QStringLiteral("RequestTimeTooSkewed"),
        QStringLiteral("RequestExpired"),
        QStringLiteral("InvalidArgument"),
        QStringLiteral("NoSuchBucket"),
        QStringLiteral("NoSuchKey"),
        QStringLiteral("NoSuchUpload"),
        QStringLiteral("InvalidPart"),
        QStringLiteral("InvalidPartOrder"),
        QStringLiteral("EntityTooLarge"),
        QStringLiteral("EntityTooSmall"),
        QStringLiteral("RequestTimeout"),
        QStringLiteral("SlowDown"),
        QStringLiteral("InternalError"),
        QStringLiteral("ServiceUnavailable"),
    };
    const Found found = unwrap(error);
    if (!found.request)
        return std::nullopt;
    const QString host = found.request->url.host().toLower();
    QString endpoint;
    if (host == settings.accelerateHost().toLower())
        endpoint = QStringLiteral("accelerate");
    else if (host == settings.regionalHost().toLower())
        endpoint = QStringLiteral("beijing");
    else
        return std::nullopt;

    json::Object record;
    record["operation"] = json::fromQString(operationOf(*found.request));
    record["objectKind"] = json::fromQString(objectKindOf(found.request->url.path()));
    record["endpoint"] = json::fromQString(endpoint);
    if (found.dioType)
        record["dioType"] = json::fromQString(*found.dioType);
    if (found.response && found.response->statusCode >= 100 && found.response->statusCode <= 599)
        record["statusCode"] = found.response->statusCode;

    std::optional<QString> code;
    std::optional<QString> bodyRequestId;
    if (found.response)
        std::tie(code, bodyRequestId) = errorBody(found.response->body);
    if (code && knownCodes.contains(*code))
        record["code"] = json::fromQString(*code);

    std::optional<QString> requestId;
    if (found.response) {
        const std::optional<QByteArray> header = found.response->headers.value("x-oss-request-id");
        if (header && isRequestId(QString::fromLatin1(*header)))
            requestId = QString::fromLatin1(*header);
    }
    if (!requestId && bodyRequestId && isRequestId(*bodyRequestId))
        requestId = bodyRequestId;
    if (requestId)
        record["requestId"] = json::fromQString(*requestId);
    return record;
}

} // namespace velmo
