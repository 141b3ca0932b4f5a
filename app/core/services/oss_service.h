#pragma once

// The object-storage side of the application: where the bucket lives (settings), the failure
// that the object-storage client raises, with the request and answer it concerns, and the client
// itself.
//
// The client speaks the storage service's REST protocol over the web HTTP client, every request
// signed with the version-4 header signature at the server-corrected time, with the credentials of
// one token. At most five requests of one client run at once; the others wait their turn.
//
//     std::unique_ptr<OssClient> client = factory.createOssClient(token);
//     co_await client->putObjectFromFile(StsTokenObjectKey::buildKey(token, key), path);
//
// Hosts are the bucket name, ".", and the endpoint; an endpoint that is an IP address (a local
// stand-in of the service) is addressed path-style, as <endpoint>/<bucket>/<key>. An endpoint
// without a scheme is spoken to over https.

#include "core/api_client/http_types.h"
#include "core/api_client/web_http_client.h"
#include "core/services/object_storage.h"
#include "shared/models/oss/sts_token.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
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

// Settings of one request.
struct OssRequestOptions
{
    std::optional<CancelToken> cancelToken;
    // Requests that carry a key end together on OssClient::cancel(key).
    QString requestKey;
    // Sent and signed with the request; a "content-type" here is the body's type.
    HttpHeaders headers;
};

// Told (bytes sent, bytes to send) as a body goes out.
using OssSendProgress = std::function<void(qint64, qint64)>;

// A part for the completion request.
struct OssCompletedPart
{
    qint64 partNumber = 0;
    // Without quotes; the request quotes it again.
    QString etag;
};

struct OssInitiateResult
{
    // Empty when the answer named none.
    QString uploadId;
    OssResponseInfo response;
};

class OssClient final : public ObjectStorageClient
{
public:
    static constexpr int kMaxConcurrentRequests = 5;

    // `now` gives the time requests are signed at.
    OssClient(StsToken token, WebHttpClient &http, std::function<QDateTime()> now,
              OssSettings settings);
    ~OssClient() override;

    // The address of a request of `objectKey` with the query (a parameter without a value is
    // written bare).
    QUrl objectUrl(const QString &objectKey,
                   const QList<std::pair<QString, std::optional<QString>>> &query = {}) const;

    // Puts the file (its type by its name) under the key.
    QCoro::Task<WebResponse> putObjectFromFile(QString objectKey, QString filePath,
                                               OssRequestOptions options = {},
                                               OssSendProgress onProgress = {});
    QCoro::Task<WebResponse> putObject(QString objectKey, QByteArray data,
                                       QByteArray contentType = "application/octet-stream",
                                       OssRequestOptions options = {});
    // POST "?uploads".
    QCoro::Task<OssInitiateResult> initiateMultipartUpload(QString objectKey,
                                                           OssRequestOptions options = {});
    // `length` bytes of the file from `offset` as part `partNumber`, read as they are sent.
    QCoro::Task<WebResponse> uploadPartFromFile(QString objectKey, QString uploadId,
                                                qint64 partNumber, QString filePath, qint64 offset,
                                                qint64 length, OssRequestOptions options = {},
                                                OssSendProgress onProgress = {});
    QCoro::Task<WebResponse> completeMultipartUpload(QString objectKey, QString uploadId,
                                                     QList<OssCompletedPart> parts,
                                                     OssRequestOptions options = {});
    QCoro::Task<void> abortMultipartUpload(QString objectKey, QString uploadId,
                                           OssRequestOptions options = {});
    // An address that reads the object without credentials for `expires` from now.
    QUrl signedGetUrl(const QString &objectKey,
                      std::chrono::seconds expires = std::chrono::seconds(3600)) const;
    // Ends every running request that carries `requestKey` as cancelled.
    void cancel(const QString &requestKey);

    // ObjectStorageClient: one put of the file.
    QCoro::Task<void> uploadFile(QString objectKey, QString filePath) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Makes the clients: one shared HTTP client for the whole run (connect time-out 60 s, send and
// receive time-outs 300 s, made on the first client), signing at the server-corrected time.
class OssClientFactory
{
public:
    OssClientFactory(Clock &clock, std::function<QDateTime()> now, OssSettings settings = {});
    ~OssClientFactory();

    // A client for the token's credentials at its endpoint (the accelerated one when it names
    // none). Contacts nothing.
    std::unique_ptr<OssClient> createOssClient(const StsToken &token);
    const OssSettings &settings() const { return m_settings; }

private:
    Clock &m_clock;
    std::function<QDateTime()> m_now;
    OssSettings m_settings;
    std::unique_ptr<WebHttpClient> m_http;
};

} // namespace velmo
