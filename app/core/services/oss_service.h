#pragma once

// The object-storage side of the application: where the bucket lives (settings) and the failure
// that the object-storage client raises, with the request and answer it concerns.

#include "core/api_client/http_types.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace velmo {

// The bucket and its two endpoints; the hosts are the bucket name, ".", and an endpoint.
struct OssSettings
{
    QString bucket = QStringLiteral("velmorakinto-app");
    QString region = QStringLiteral("cn-beijing");
    // The accelerated endpoint, the default of credentials that name none.
    QString accelerateEndpoint = QStringLiteral("oss-accelerate.aliyuncs.com");
    // The regional endpoint of the bucket's region.
    QString regionalEndpoint = QStringLiteral("oss-cn-beijing.aliyuncs.com");

    QString accelerateHost() const { return bucket + QLatin1Char('.') + accelerateEndpoint; }
    QString regionalHost() const { return bucket + QLatin1Char('.') + regionalEndpoint; }
};

// The request an object-storage failure concerns.
struct OssRequestInfo
{
    QByteArray method;
    QUrl url;
};

// The storage service's answer to a failed request.
struct OssResponseInfo
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    std::optional<OssRequestInfo> request;
};

enum class OssErrorKind {
    invalidArgument,
    fileSystem,
    requestCancelled,
    initiateMultipartFailed,
    uploadPartFailed,
    notFound,
    accessDenied,
    unknown,
};

class OssClientException : public std::exception
{
public:
    OssClientException(OssErrorKind kind, QString message,
                       std::optional<OssResponseInfo> response = std::nullopt,
                       std::optional<OssRequestInfo> request = std::nullopt,
                       std::exception_ptr underlying = nullptr)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_response(std::move(response))
        , m_request(std::move(request))
        , m_underlying(std::move(underlying))
        , m_what(m_message.toUtf8())
    {}

    OssErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const std::optional<OssResponseInfo> &response() const { return m_response; }
    const std::optional<OssRequestInfo> &request() const { return m_request; }
    std::exception_ptr underlying() const { return m_underlying; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    OssErrorKind m_kind;
    QString m_message;
    std::optional<OssResponseInfo> m_response;
    std::optional<OssRequestInfo> m_request;
    std::exception_ptr m_underlying;
    QByteArray m_what;
};

} // namespace velmo
