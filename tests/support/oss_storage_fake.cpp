#include "support/oss_storage_fake.h"

#include "core/services/oss_signature.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrl>
#include <QXmlStreamReader>

namespace velmo::testing {

namespace {

using Query = QList<std::pair<QString, std::optional<QString>>>;

QString decoded(const QByteArray &text)
{
    return QUrl::fromPercentEncoding(text);
}

Query parseQuery(const QByteArray &raw)
{
    Query query;
    for (const QByteArray &item : raw.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            query.append({decoded(item), std::nullopt});
        else
            query.append({decoded(item.left(equals)), decoded(item.mid(equals + 1))});
    }
    return query;
}

ServerResponse xml(int status, const QByteArray &body)
{
    return ServerResponse::text(status, body, "application/xml");
}

QByteArray etagOf(const QByteArray &body)
{
    return '"' + QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex().toUpper() + '"';
}

} // namespace

QByteArray ossErrorXml(const QByteArray &code, const QByteArray &message,
                       const QByteArray &requestId)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code + "</Code><Message>" +
           message + "</Message><RequestId>" + requestId +
           "</RequestId><HostId>127.0.0.1</HostId></Error>";
}

OssStorageFake::OssStorageFake(LoopbackHttpServer &server, OssFakeCredentials credentials,
                               QString bucket, QString region)
    : m_server(server)
    , m_credentials(std::move(credentials))
    , m_bucket(std::move(bucket))
    , m_region(std::move(region))
{
    m_server.setFallback([this](const RecordedRequest &request) { return handle(request); });
}

QString OssStorageFake::endpoint() const
{
    return m_server.baseUrl().toString();
}

void OssStorageFake::script(OssOperation operation, ServerResponse response,
                            std::optional<qint64> partNumber)
{
    m_scripted.append({operation, partNumber, Scripted::Kind::replace, std::move(response)});
}

void OssStorageFake::holdNext(OssOperation operation, std::optional<qint64> partNumber)
{
    m_scripted.append({operation, partNumber, Scripted::Kind::hold, ServerResponse()});
}

void OssStorageFake::dropNext(OssOperation operation, std::optional<qint64> partNumber)
{
    m_scripted.append({operation, partNumber, Scripted::Kind::drop, ServerResponse()});
}

std::optional<QByteArray> OssStorageFake::object(const QString &key) const
{
    const auto found = m_objects.constFind(key);
    if (found == m_objects.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<qint64> OssStorageFake::objectSize(const QString &key) const
{
    const auto found = m_objectSizes.constFind(key);
    if (found == m_objectSizes.constEnd())
        return std::nullopt;
    return *found;
}

QList<OssOperation> OssStorageFake::operations() const
{
    QList<OssOperation> all;
    for (const Seen &seen : m_seen)
        all.append(seen.operation);
    return all;
}

bool OssStorageFake::verifySignature(const RecordedRequest &request, const QString &key,
                                     const Query &query) const
{
    OssSigningRequest signing;
    signing.method = request.method;
    signing.bucket = m_bucket;
    signing.key = key;
    const OssCredentials credentials{m_credentials.accessKeyId, m_credentials.accessKeySecret,
                                     m_credentials.securityToken};
    const auto parseTime = [](const QString &text) {
        QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        time.setTimeSpec(Qt::UTC);
        return time;
    };

    std::optional<QString> presigned;
    QHash<QString, QString> parameters;
    for (const auto &[name, value] : query) {
        if (name == QStringLiteral("x-oss-signature"))
            presigned = value.value_or(QString());
        else if (name.startsWith(QStringLiteral("x-oss-")))
            parameters.insert(name, value.value_or(QString()));
        else
            signing.query.append({name, value});
    }
    if (presigned) {
        if (parameters.value(QStringLiteral("x-oss-security-token")) != m_credentials.securityToken)
            return false;
        const QDateTime time = parseTime(parameters.value(QStringLiteral("x-oss-date")));
        if (!time.isValid())
            return false;
        const QList<std::pair<QString, QString>> expected =
            presignOssRequestV4(signing, credentials, m_region, time,
                                parameters.value(QStringLiteral("x-oss-expires")).toLongLong());
        for (const auto &[name, value] : expected) {
            if (name == QStringLiteral("x-oss-signature") ? value != *presigned
                                                          : parameters.value(name) != value)
                return false;
        }
        return true;
    }

    const std::optional<QByteArray> authorization = request.header("authorization");
    const std::optional<QByteArray> date = request.header("x-oss-date");
    if (!authorization || !date ||
        request.header("x-oss-security-token") != m_credentials.securityToken.toUtf8())
        return false;
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "content-type" || lower == "content-md5" || lower.startsWith("x-oss-"))
            signing.headers.append(name, value);
    }
    const QDateTime time = parseTime(QString::fromLatin1(*date));
    if (!time.isValid())
        return false;
    const OssSignature expected = signOssRequestV4(signing, credentials, m_region, time);
    return expected.headers.value("Authorization") == *authorization;
}

ServerResponse OssStorageFake::handle(const RecordedRequest &request)
{
    // Path-style: /<bucket>/<key>.
    const QByteArray path = request.path();
    const QByteArray bucketPrefix = '/' + QUrl::toPercentEncoding(m_bucket) + '/';
    if (!path.startsWith(bucketPrefix))
        return xml(404, ossErrorXml("NoSuchBucket", "The specified bucket does not exist."));
    const QString key = decoded(path.mid(bucketPrefix.size()));
    const Query query = parseQuery(request.query());
    QHash<QString, QString> parameters;
    for (const auto &[name, value] : query)
        parameters.insert(name, value.value_or(QString()));

    OssOperation operation = OssOperation::other;
    const bool hasUploadId = parameters.contains(QStringLiteral("uploadId"));
    if (request.method == "PUT")
        operation = hasUploadId ? OssOperation::uploadPart : OssOperation::putObject;
    else if (request.method == "POST" && parameters.contains(QStringLiteral("uploads")))
        operation = OssOperation::initiate;
    else if (request.method == "POST" && hasUploadId)
        operation = OssOperation::complete;
    else if (request.method == "DELETE" && hasUploadId)
        operation = OssOperation::abort;
    else if (request.method == "GET")
        operation = OssOperation::get;
    const qint64 partNumber = parameters.value(QStringLiteral("partNumber")).toLongLong();
    m_seen.append({operation, partNumber, key});

    if (!verifySignature(request, key, query)) {
        ++m_signatureFailures;
        return xml(403, ossErrorXml("SignatureDoesNotMatch",
                                    "The request signature we calculated does not match the "
                                    "signature you provided."));
    }

    for (qsizetype i = 0; i < m_scripted.size(); ++i) {
        const Scripted &scripted = m_scripted[i];
        if (scripted.operation != operation ||
            (scripted.partNumber && *scripted.partNumber != partNumber))
            continue;
        const Scripted taken = m_scripted.takeAt(i);
        switch (taken.kind) {
        case Scripted::Kind::replace:
            return taken.response;
        case Scripted::Kind::drop:
            return ServerResponse::dropped();
        case Scripted::Kind::hold:
            return ServerResponse::held(serve(operation, key, parameters, request));
        }
    }
    return serve(operation, key, parameters, request);
}

ServerResponse OssStorageFake::serve(OssOperation operation, const QString &key,
                                     const QHash<QString, QString> &query,
                                     const RecordedRequest &request)
{
    const QString uploadId = query.value(QStringLiteral("uploadId"));
    const auto noSuchUpload = [] {
        return xml(404, ossErrorXml("NoSuchUpload", "The specified upload does not exist."));
    };
    switch (operation) {
    case OssOperation::putObject: {
        const QByteArray etag = m_keepBodies ? etagOf(request.body) : QByteArray("\"0\"");
        if (m_keepBodies)
            m_objects.insert(key, request.body);
        m_objectSizes.insert(key, request.body.size());
        return ServerResponse::empty(200).withHeader("ETag", etag);
    }
    case OssOperation::initiate: {
        const QString id = QStringLiteral("UPLOAD%1").arg(m_nextUploadId++, 26, 16, QChar(u'0'));
        m_uploads.insert(id, Upload{key, {}, {}});
        return xml(200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<InitiateMultipartUploadResult><Bucket>" +
                            m_bucket.toUtf8() + "</Bucket><Key>" + key.toHtmlEscaped().toUtf8() +
                            "</Key><UploadId>" + id.toUtf8() +
                            "</UploadId></InitiateMultipartUploadResult>");
    }
    case OssOperation::uploadPart: {
        const auto upload = m_uploads.find(uploadId);
        if (upload == m_uploads.end() || upload->key != key)
            return noSuchUpload();
        const qint64 number = query.value(QStringLiteral("partNumber")).toLongLong();
        const QByteArray etag = etagOf(m_keepBodies ? request.body : QByteArray::number(number));
        if (m_keepBodies)
            upload->parts.insert(number, request.body);
        upload->partSizes.insert(number, request.body.size());
        return ServerResponse::empty(200).withHeader("ETag", etag);
    }
    case OssOperation::complete: {
        const auto upload = m_uploads.find(uploadId);
        if (upload == m_uploads.end() || upload->key != key)
            return noSuchUpload();
        QXmlStreamReader reader(request.body);
        QList<std::pair<qint64, QString>> listed;
        qint64 number = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("PartNumber"))
                number = reader.readElementText().toLongLong();
            else if (reader.name() == QLatin1String("ETag"))
                listed.append({number, reader.readElementText()});
        }
        QByteArray assembled;
        qint64 size = 0;
        qint64 previous = 0;
        for (const auto &[part, etag] : listed) {
            if (part <= previous)
                return xml(400, ossErrorXml("InvalidPartOrder", "The parts are not in order."));
            previous = part;
            const bool known = upload->partSizes.contains(part);
            const QByteArray expected =
                known ? etagOf(m_keepBodies ? upload->parts.value(part) : QByteArray::number(part))
                      : QByteArray();
            if (!known || etag.toUtf8() != expected)
                return xml(400, ossErrorXml("InvalidPart", "A part was not uploaded."));
            if (m_keepBodies)
                assembled += upload->parts.value(part);
            size += upload->partSizes.value(part);
        }
        if (m_keepBodies)
            m_objects.insert(key, assembled);
        m_objectSizes.insert(key, size);
        m_uploads.erase(upload);
        return xml(200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<CompleteMultipartUploadResult><Bucket>" +
                            m_bucket.toUtf8() + "</Bucket><Key>" + key.toHtmlEscaped().toUtf8() +
                            "</Key><ETag>\"DONE\"</ETag></CompleteMultipartUploadResult>");
    }
    case OssOperation::abort:
        if (!m_uploads.remove(uploadId))
            return noSuchUpload();
        m_aborted.append(uploadId);
        return ServerResponse::empty(204);
    case OssOperation::get: {
        const auto found = m_objects.constFind(key);
        if (found == m_objects.constEnd())
            return xml(404, ossErrorXml("NoSuchKey", "The specified key does not exist."));
        return ServerResponse::text(200, *found, "application/octet-stream");
    }
    case OssOperation::other:
        break;
    }
    return xml(400, ossErrorXml("InvalidArgument", "Unsupported request."));
}

} // namespace velmo::testing
