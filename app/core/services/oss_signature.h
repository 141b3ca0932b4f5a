#pragma once

// The storage service's version-4 header signature ("OSS4-HMAC-SHA256"): the canonical request
// over the method, "/" + bucket + "/" + key, the sorted query, the content type and the x-oss-*
// headers and the unsigned payload; the scope <yyyymmdd>/<region>/oss/aliyun_v4_request; the
// signing key derived from "aliyun_v4" + the secret. The request's own headers get x-oss-date,
// x-oss-content-sha256, x-oss-security-token (when there is one) and Authorization.

#include "core/api_client/http_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmo {

struct OssSigningRequest
{
    QByteArray method;
    QString bucket;
    // The object key without a leading "/"; empty for a bucket request.
    QString key;
    // Parameters in any order; a parameter without a value ("uploads") has none.
    QList<std::pair<QString, std::optional<QString>>> query;
    // The headers to send; the content type and every x-oss-* header are signed.
    HttpHeaders headers;
};

struct OssCredentials
{
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
};

struct OssSignature
{
    QByteArray canonicalRequest;
    QByteArray stringToSign;
    QByteArray signature;
    // The request's headers with the signature's headers added.
    HttpHeaders headers;
};

// Signs at `time` (UTC) for `region`.
OssSignature signOssRequestV4(const OssSigningRequest &request, const OssCredentials &credentials,
                              const QString &region, const QDateTime &time);

// The query parameters that make an address of `request` valid for `expiresSeconds` from `time`
// without headers: x-oss-signature-version, x-oss-credential, x-oss-date, x-oss-expires,
// x-oss-security-token (when there is one) and x-oss-signature, which signs the request's own
// query and these (but itself).
QList<std::pair<QString, QString>> presignOssRequestV4(const OssSigningRequest &request,
                                                       const OssCredentials &credentials,
                                                       const QString &region, const QDateTime &time,
                                                       qint64 expiresSeconds);

} // namespace velmo
