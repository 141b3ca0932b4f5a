#include "core/services/oss_service.h"

#include "core/services/oss_signature.h"

#include "core/async/async_event.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QTimer>
#include <QXmlStreamReader>

namespace velmo {

namespace {

using Query = QList<std::pair<QString, std::optional<QString>>>;

QByteArray percentEncoded(const QString &text, const QByteArray &keep = {})
{
    return QUrl::toPercentEncoding(text, keep);
}

// The text of the first element `name` of an XML body, if any.
std::optional<QString> xmlElement(const QByteArray &body, QStringView name)
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return std::nullopt;
}

QByteArray xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

struct OssClient::State
{
    StsToken token;
    WebHttpClient *http = nullptr;
    std::function<QDateTime()> now;
    OssSettings settings;
    // The requests under way, and the callers waiting for one to end.
    int running = 0;
    AsyncEvent slotFreed;
    // One token per request key while requests carry it, cancelled by cancel(key).
    struct KeyToken
    {
        CancelToken token;
        int users = 0;
    };
    QHash<QString, KeyToken> keyTokens;

    OssCredentials credentials() const
    {
        return {token.accessKeyId, token.accessKeySecret, token.securityToken};
    }

    QUrl url(const QString &objectKey, const Query &query) const
    {
        QString endpoint = token.endpoint && !token.endpoint->trimmed().isEmpty()
                               ? token.endpoint->trimmed()
                               : settings.accelerateEndpoint;
        QString scheme = QStringLiteral("https");
        const qsizetype schemeEnd = endpoint.indexOf(QStringLiteral("://"));
        if (schemeEnd > 0) {
            scheme = endpoint.left(schemeEnd).toLower();
            endpoint = endpoint.mid(schemeEnd + 3);
        }
        while (endpoint.endsWith(QLatin1Char('/')))
            endpoint.chop(1);
        const QUrl parsed(scheme + QStringLiteral("://") + endpoint);
        const bool pathStyle = !QHostAddress(parsed.host()).isNull();
        QByteArray address = scheme.toLatin1() + "://";
        QByteArray path = "/";
        if (pathStyle) {
            address += endpoint.toUtf8();
            path += percentEncoded(settings.bucket) + '/';
        } else {
            address += settings.bucket.toUtf8() + '.' + endpoint.toUtf8();
        }
        path += percentEncoded(objectKey, "/");
        QByteArrayList parts;
        for (const auto &[name, value] : query)
            parts.append(value ? percentEncoded(name) + '=' + percentEncoded(*value)
                               : percentEncoded(name));
        address += path;
        if (!parts.isEmpty())
            address += '?' + parts.join('&');
        return QUrl::fromEncoded(address, QUrl::StrictMode);
    }
};

// Named rather than anonymous: GCC refuses coroutine frames that hold types without linkage.
namespace oss_client_detail {

struct OssCall
{
    QByteArray method;
    QString objectKey;
    Query query;
    RequestBody body;
    OssRequestOptions options;
    OssSendProgress onProgress;
};

// Holds one of the client's request slots; frees it when it goes.
class RequestSlot
{
public:
    explicit RequestSlot(std::shared_ptr<OssClient::State> state)
        : m_state(std::move(state))
    {
        ++m_state->running;
    }
    RequestSlot(const RequestSlot &) = delete;
    RequestSlot &operator=(const RequestSlot &) = delete;
    ~RequestSlot()
    {
        --m_state->running;
        // The next waiter goes on from the event loop, not inside the ending request.
        QTimer::singleShot(0, [state = m_state] { state->slotFreed.notifyAll(); });
    }

private:
    std::shared_ptr<OssClient::State> m_state;
};

CancelRegistration forwardCancel(const CancelToken &source, const CancelToken &target)
{
    return source.onCancel([source, target] {
        target.cancel(source.reason().isEmpty() ? QStringLiteral("cancelled") : source.reason());
    });
}

// A request's use of its key's token; the token goes once no running request carries the key.
class KeyUse
{
public:
    KeyUse(std::shared_ptr<OssClient::State> state, QString key)
        : m_state(std::move(state))
        , m_key(std::move(key))
    {
        if (m_key.isEmpty())
            return;
        OssClient::State::KeyToken &entry = m_state->keyTokens[m_key];
        ++entry.users;
        m_token = entry.token;
    }
    KeyUse(const KeyUse &) = delete;
    KeyUse &operator=(const KeyUse &) = delete;
    ~KeyUse()
    {
        if (!m_token)
            return;
        const auto found = m_state->keyTokens.find(m_key);
        if (found != m_state->keyTokens.end() && found->token == *m_token && --found->users <= 0)
            m_state->keyTokens.erase(found);
    }
    const std::optional<CancelToken> &token() const { return m_token; }

private:
    std::shared_ptr<OssClient::State> m_state;
    QString m_key;
    std::optional<CancelToken> m_token;
};

OssRequestInfo requestInfo(const QByteArray &method, const QUrl &url)
{
    return OssRequestInfo{method, url};
}

// The storage service's refusals become the client's own failures; a body that could not be read
// from disk a file-system failure; everything else stays the HTTP client's.
[[noreturn]] void rethrowFailure(const WebHttpException &error, const QByteArray &method,
                                 const QUrl &url)
{
    const TransportError &transport = error.error();
    const OssRequestInfo request = requestInfo(method, url);
    if (transport.causeKind == QStringLiteral("FileSystemException")) {
        throw OssClientException(OssErrorKind::fileSystem, transport.causeText, std::nullopt,
                                 request, std::make_exception_ptr(error));
    }
    if (transport.kind == TransportErrorKind::badResponse && transport.statusCode &&
        (*transport.statusCode == 403 || *transport.statusCode == 404)) {
        const int status = *transport.statusCode;
        const OssResponseInfo response{status, transport.responseHeaders, transport.responseBody,
                                       request};
        QString message = xmlElement(transport.responseBody, u"Message").value_or(QString());
        if (message.isEmpty())
            message = QStringLiteral("HTTP %1").arg(status);
        throw OssClientException(status == 404 ? OssErrorKind::notFound
                                               : OssErrorKind::accessDenied,
                                 message, response, request, std::make_exception_ptr(error));
    }
    throw error;
}

QCoro::Task<WebResponse> sendCall(std::shared_ptr<OssClient::State> state, OssCall call)
{
    const QUrl url = state->url(call.objectKey, call.query);
    while (state->running >= OssClient::kMaxConcurrentRequests)
        co_await state->slotFreed.wait();
    RequestSlot slot(state);

    // The request ends when the caller's token or its key's token is cancelled.
    CancelToken cancel;
    std::vector<CancelRegistration> registrations;
    if (call.options.cancelToken)
        registrations.push_back(forwardCancel(*call.options.cancelToken, cancel));
    const KeyUse keyUse(state, call.options.requestKey);
    if (keyUse.token())
        registrations.push_back(forwardCancel(*keyUse.token(), cancel));

    OssSigningRequest signing;
    signing.method = call.method;
    signing.bucket = state->settings.bucket;
    signing.key = call.objectKey;
    signing.query = call.query;
    // Qt gives a body without a type one of its own, which the signature would not cover.
    std::optional<QByteArray> contentType;
    if (call.body.kind() != RequestBody::Kind::none)
        contentType = call.body.contentType();
    for (const auto &[name, value] : call.options.headers.lines()) {
        if (name.compare("content-type", Qt::CaseInsensitive) == 0)
            contentType = value;
        else
            signing.headers.set(name, value);
    }
    if (contentType)
        signing.headers.set("Content-Type", *contentType);
    const OssSignature signature =
        signOssRequestV4(signing, state->credentials(), state->settings.region, state->now());

    WebRequest request(url, call.method);
    request.headers = signature.headers;
    request.body = call.body;
    request.followRedirects = false;
    request.cancelToken = cancel;
    request.onSendProgress = call.onProgress;
    std::optional<WebHttpException> failure;
    WebResponse response;
    try {
        response = co_await state->http->send(std::move(request));
    } catch (const WebHttpException &error) {
        failure = error;
    }
    if (failure)
        rethrowFailure(*failure, call.method, url);
    co_return response;
}

} // namespace oss_client_detail

using oss_client_detail::OssCall;
using oss_client_detail::requestInfo;
using oss_client_detail::sendCall;

OssClient::OssClient(StsToken token, WebHttpClient &http, std::function<QDateTime()> now,
                     OssSettings settings)
    : m_state(std::make_shared<State>())
{
    m_state->token = std::move(token);
    m_state->http = &http;
    m_state->now = std::move(now);
    m_state->settings = std::move(settings);
}

OssClient::~OssClient() = default;

QUrl OssClient::objectUrl(const QString &objectKey, const Query &query) const
{
    return m_state->url(objectKey, query);
}

QCoro::Task<WebResponse> OssClient::putObjectFromFile(QString objectKey, QString filePath,
                                                      OssRequestOptions options,
                                                      OssSendProgress onProgress)
{
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        throw OssClientException(OssErrorKind::fileSystem,
                                 QStringLiteral("文件未找到: ") + filePath);
    }
    const QByteArray type =
        QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension).name().toUtf8();
    OssCall call;
    call.method = "PUT";
    call.objectKey = std::move(objectKey);
    call.body = RequestBody::fromFileRange(filePath, 0, info.size(), type);
    call.options = std::move(options);
    call.onProgress = std::move(onProgress);
    co_return co_await sendCall(m_state, std::move(call));
}

QCoro::Task<WebResponse> OssClient::putObject(QString objectKey, QByteArray data,
                                              QByteArray contentType, OssRequestOptions options)
{
    OssCall call;
    call.method = "PUT";
    call.objectKey = std::move(objectKey);
    call.body = RequestBody::fromBytes(std::move(data), std::move(contentType));
    call.options = std::move(options);
    co_return co_await sendCall(m_state, std::move(call));
}

QCoro::Task<OssInitiateResult> OssClient::initiateMultipartUpload(QString objectKey,
                                                                  OssRequestOptions options)
{
    OssCall call;
    call.method = "POST";
    call.objectKey = std::move(objectKey);
    call.query = {{QStringLiteral("uploads"), std::nullopt}};
    call.options = std::move(options);
    const QUrl url = m_state->url(call.objectKey, call.query);
    const WebResponse response = co_await sendCall(m_state, std::move(call));
    OssInitiateResult result;
    result.uploadId = xmlElement(response.body, u"UploadId").value_or(QString()).trimmed();
    result.response = OssResponseInfo{response.statusCode, response.headers, response.body,
                                      requestInfo("POST", url)};
    co_return result;
}

QCoro::Task<WebResponse> OssClient::uploadPartFromFile(QString objectKey, QString uploadId,
                                                       qint64 partNumber, QString filePath,
                                                       qint64 offset, qint64 length,
                                                       OssRequestOptions options,
                                                       OssSendProgress onProgress)
{
    OssCall call;
    call.method = "PUT";
    call.objectKey = std::move(objectKey);
    call.query = {{QStringLiteral("partNumber"), QString::number(partNumber)},
                  {QStringLiteral("uploadId"), uploadId}};
    call.body =
        RequestBody::fromFileRange(std::move(filePath), offset, length, "application/octet-stream");
    call.options = std::move(options);
    call.onProgress = std::move(onProgress);
    co_return co_await sendCall(m_state, std::move(call));
}

QCoro::Task<WebResponse> OssClient::completeMultipartUpload(QString objectKey, QString uploadId,
                                                            QList<OssCompletedPart> parts,
                                                            OssRequestOptions options)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CompleteMultipartUpload>";
    for (const OssCompletedPart &part : parts) {
        body += "<Part><PartNumber>" + QByteArray::number(part.partNumber) +
                "</PartNumber><ETag>&quot;" + xmlEscaped(part.etag) + "&quot;</ETag></Part>";
    }
    body += "</CompleteMultipartUpload>";
    OssCall call;
    call.method = "POST";
    call.objectKey = std::move(objectKey);
    call.query = {{QStringLiteral("uploadId"), uploadId}};
    call.body = RequestBody::fromBytes(std::move(body), "application/xml");
    call.options = std::move(options);
    co_return co_await sendCall(m_state, std::move(call));
}

QCoro::Task<void> OssClient::abortMultipartUpload(QString objectKey, QString uploadId,
                                                  OssRequestOptions options)
{
    OssCall call;
    call.method = "DELETE";
    call.objectKey = std::move(objectKey);
    call.query = {{QStringLiteral("uploadId"), uploadId}};
    call.options = std::move(options);
    co_await sendCall(m_state, std::move(call));
}

QUrl OssClient::signedGetUrl(const QString &objectKey, std::chrono::seconds expires) const
{
    OssSigningRequest signing;
    signing.method = "GET";
    signing.bucket = m_state->settings.bucket;
    signing.key = objectKey;
    const QList<std::pair<QString, QString>> added = presignOssRequestV4(
        signing, m_state->credentials(), m_state->settings.region, m_state->now(), expires.count());
    Query query;
    for (const auto &[name, value] : added)
        query.append({name, value});
    return m_state->url(objectKey, query);
}

void OssClient::cancel(const QString &requestKey)
{
    // Later requests with the key run again.
    if (const auto found = m_state->keyTokens.find(requestKey); found != m_state->keyTokens.end())
        m_state->keyTokens.take(requestKey).token.cancel(QStringLiteral("cancelled"));
}

QCoro::Task<void> OssClient::uploadFile(QString objectKey, QString filePath)
{
    co_await putObjectFromFile(std::move(objectKey), std::move(filePath));
}

OssClientFactory::OssClientFactory(Clock &clock, std::function<QDateTime()> now,
                                   OssSettings settings)
    : m_clock(clock)
    , m_now(std::move(now))
    , m_settings(std::move(settings))
{}

OssClientFactory::~OssClientFactory() = default;

std::unique_ptr<OssClient> OssClientFactory::createOssClient(const StsToken &token)
{
    if (!m_http) {
        WebHttpClientSettings settings;
        settings.clock = &m_clock;
        settings.connectTimeout = std::chrono::seconds(60);
        settings.sendTimeout = std::chrono::seconds(300);
        settings.receiveTimeout = std::chrono::seconds(300);
        settings.decompress = false;
        m_http = std::make_unique<WebHttpClient>(std::move(settings));
    }
    return std::make_unique<OssClient>(token, *m_http, m_now, m_settings);
}

} // namespace velmo
