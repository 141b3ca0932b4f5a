#include "core/services/oss_signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <algorithm>

namespace velmo {

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray encode(const QString &text, const QByteArray &keep = {})
{
    return QUrl::toPercentEncoding(text, keep);
}

} // namespace

namespace {

struct Signed
{
    QByteArray canonicalRequest;
    QByteArray stringToSign;
    QByteArray signature;
};

// The canonical request, the text to sign and the signature over `query` and the signed lines of
// `headers`.
Signed signCanonical(const OssSigningRequest &request, const HttpHeaders &headers,
                     const QList<std::pair<QString, std::optional<QString>>> &queryItems,
                     const QString &secret, const QString &region, const QByteArray &date,
                     const QByteArray &stamp)
{
    const QByteArray scope = date + '/' + region.toUtf8() + "/oss/aliyun_v4_request";
    const QByteArray uri =
        '/' + (request.bucket.isEmpty() ? QByteArray()
                                        : encode(request.bucket) + '/' + encode(request.key, "/"));

    QList<std::pair<QByteArray, QByteArray>> query;
    for (const auto &[name, value] : queryItems)
        query.append({encode(name), value ? encode(*value) : QByteArray()});
    std::sort(query.begin(), query.end());
    QByteArrayList queryParts;
    for (const auto &[name, value] : query)
        queryParts.append(value.isEmpty() ? name : name + '=' + value);

    QList<std::pair<QByteArray, QByteArray>> signedHeaders;
    for (const auto &[name, value] : headers.lines()) {
        const QByteArray lower = name.toLower();
        if (lower == "content-type" || lower == "content-md5" || lower.startsWith("x-oss-"))
            signedHeaders.append({lower, value.trimmed()});
    }
    std::sort(signedHeaders.begin(), signedHeaders.end());
    QByteArray canonicalHeaders;
    for (const auto &[name, value] : signedHeaders)
        canonicalHeaders += name + ':' + value + '\n';

    Signed result;
    result.canonicalRequest = request.method.toUpper() + '\n' + uri + '\n' + queryParts.join('&') +
                              '\n' + canonicalHeaders + '\n' + '\n' + "UNSIGNED-PAYLOAD";
    result.stringToSign =
        "OSS4-HMAC-SHA256\n" + stamp + '\n' + scope + '\n' +
        QCryptographicHash::hash(result.canonicalRequest, QCryptographicHash::Sha256).toHex();

    QByteArray key = hmac("aliyun_v4" + secret.toUtf8(), date);
    key = hmac(key, region.toUtf8());
    key = hmac(key, "oss");
    key = hmac(key, "aliyun_v4_request");
    result.signature = hmac(key, result.stringToSign).toHex();
    return result;
}

} // namespace

OssSignature signOssRequestV4(const OssSigningRequest &request, const OssCredentials &credentials,
                              const QString &region, const QDateTime &time)
{
    const QDateTime utc = time.toUTC();
    const QByteArray date = utc.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray stamp = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray scope = date + '/' + region.toUtf8() + "/oss/aliyun_v4_request";

    OssSignature result;
    result.headers = request.headers;
    result.headers.set("x-oss-date", stamp);
    result.headers.set("x-oss-content-sha256", "UNSIGNED-PAYLOAD");
    if (!credentials.securityToken.isEmpty())
        result.headers.set("x-oss-security-token", credentials.securityToken.toUtf8());
    result.headers.remove("authorization");

    const Signed signedRequest = signCanonical(request, result.headers, request.query,
                                               credentials.accessKeySecret, region, date, stamp);
    result.canonicalRequest = signedRequest.canonicalRequest;
    result.stringToSign = signedRequest.stringToSign;
    result.signature = signedRequest.signature;
    result.headers.set("Authorization",
                       "OSS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' +
                           scope + ",Signature=" + result.signature);
    return result;
}

QList<std::pair<QString, QString>> presignOssRequestV4(const OssSigningRequest &request,
                                                       const OssCredentials &credentials,
                                                       const QString &region, const QDateTime &time,
                                                       qint64 expiresSeconds)
{
    const QDateTime utc = time.toUTC();
    const QByteArray date = utc.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray stamp = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QString scope = QString::fromLatin1(date) + QLatin1Char('/') + region +
                          QStringLiteral("/oss/aliyun_v4_request");

    QList<std::pair<QString, QString>> added{
        {QStringLiteral("x-oss-signature-version"), QStringLiteral("OSS4-HMAC-SHA256")},
        {QStringLiteral("x-oss-credential"), credentials.accessKeyId + QLatin1Char('/') + scope},
        {QStringLiteral("x-oss-date"), QString::fromLatin1(stamp)},
        {QStringLiteral("x-oss-expires"), QString::number(expiresSeconds)},
    };
    if (!credentials.securityToken.isEmpty())
        added.append({QStringLiteral("x-oss-security-token"), credentials.securityToken});
    QList<std::pair<QString, std::optional<QString>>> query = request.query;
    for (const auto &[name, value] : added)
        query.append({name, value});
    const Signed signedRequest = signCanonical(request, request.headers, query,
                                               credentials.accessKeySecret, region, date, stamp);
    added.append({QStringLiteral("x-oss-signature"), QString::fromLatin1(signedRequest.signature)});
    return added;
}

} // namespace velmo
