#include "core/api_client/http_exchange.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace velmo {

namespace {

bool isStatusDerivedError(QNetworkReply::NetworkError error, int status)
{
    // Qt reports error statuses as content (2xx codes) and server (4xx codes) errors; the status
    // itself decides about those. On a successful status such an error is Qt's own verdict on
    // the body (a decompression that failed or exceeded its safety limit): a failed transfer.
    const int code = static_cast<int>(error);
    const bool statusLike = (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
    return statusLike && (status < 200 || status > 299);
}

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key)
               : QStringLiteral("NetworkError(%1)").arg(static_cast<int>(error));
}

QByteArray contentDisposition(const MultipartPart &part)
{
    QByteArray value = "form-data; name=\"" + part.name.toUtf8() + '"';
    if (part.fileName)
        value += "; filename=\"" + part.fileName->toUtf8() + '"';
    return value;
}

// Builds the form for one attempt; gives nothing and fills `failure` when a file part cannot be
// read.
QHttpMultiPart *buildMultipart(const QList<MultipartPart> &parts, QString &failure)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart &part : parts) {
        QHttpPart httpPart;
        httpPart.setRawHeader("Content-Disposition", contentDisposition(part));
        if (!part.contentType.isEmpty())
            httpPart.setRawHeader("Content-Type", part.contentType);
        if (part.filePath) {
            auto *file = new QFile(*part.filePath, form);
            if (!file->open(QIODevice::ReadOnly)) {
                failure = QStringLiteral("Cannot open file ") + *part.filePath +
                          QStringLiteral(": ") + file->errorString();
                delete form;
                return nullptr;
            }
            httpPart.setBodyDevice(file);
        } else {
            httpPart.setBody(part.data);
        }
        form->append(httpPart);
    }
    return form;
}

// A byte range of a file as an upload body: read from disk as Qt asks for it, random-access so
// that Qt streams it rather than buffering it whole. A file that ends before the range does is
// reported once through `failed` (later, from the event loop) and nothing more is handed out.
class FileRangeDevice final : public QIODevice
{
public:
    FileRangeDevice(const QString &path, qint64 offset, qint64 length)
        : m_file(path)
        , m_offset(offset)
        , m_length(length)
    {}

    bool openRange(QString &failure)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            failure = QStringLiteral("Cannot open file ") + m_file.fileName() +
                      QStringLiteral(": ") + m_file.errorString();
            return false;
        }
        return open(QIODevice::ReadOnly) && m_file.seek(m_offset);
    }

    std::function<void(QString)> failed;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 pos) override
    {
        if (pos < 0 || pos > m_length || !QIODevice::seek(pos))
            return false;
        return m_file.seek(m_offset + pos);
    }
    bool atEnd() const override { return pos() >= m_length; }
    void close() override
    {
        m_file.close();
        QIODevice::close();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return 0;
        const qint64 wanted = std::min(maxSize, m_length - pos());
        if (wanted <= 0)
            return 0;
        const qint64 read = m_file.read(data, wanted);
        if (read > 0)
            return read;
        // The file ended (or broke) before the range did.
        m_failed = true;
        const QString text = QStringLiteral("无法读取足够的数据：预期 %1 字节,实际读取 %2 字节")
                                 .arg(m_length)
                                 .arg(pos());
        if (failed)
            QMetaObject::invokeMethod(
                this, [callback = failed, text] { callback(text); }, Qt::QueuedConnection);
        return 0;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_length;
    bool m_failed = false;
};

} // namespace

HttpExchange::HttpExchange(QByteArray method, QUrl url, Timing timing)
    : m_method(std::move(method))
    , m_url(std::move(url))
    , m_timing(timing)
{}

HttpExchange::~HttpExchange()
{
    m_connectTimer.reset();
    m_receiveTimer.reset();
    m_sendTimer.reset();
    m_cancelRegistrations.clear();
    if (m_reply) {
        // The reply's signal handlers hold weak references only; they do nothing from here on.
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

std::shared_ptr<HttpExchange> HttpExchange::start(QNetworkAccessManager &manager,
                                                  const QNetworkRequest &request,
                                                  const QByteArray &method, const RequestBody &body,
                                                  Timing timing,
                                                  const std::vector<CancelToken> &cancelTokens)
{
    std::shared_ptr<HttpExchange> exchange(new HttpExchange(method, request.url(), timing));
    exchange->m_uploadsBody = body.kind() != RequestBody::Kind::none;
    QNetworkReply *reply = nullptr;
    switch (body.kind()) {
    case RequestBody::Kind::none:
        // Qt knows an answer to HEAD carries no body only when asked through head().
        reply =
            method == "HEAD" ? manager.head(request) : manager.sendCustomRequest(request, method);
        break;
    case RequestBody::Kind::json:
        reply = manager.sendCustomRequest(request, method, json::toText(body.jsonValue()));
        break;
    case RequestBody::Kind::bytes:
        reply = manager.sendCustomRequest(request, method, body.bytes());
        break;
    case RequestBody::Kind::multipart: {
        QString failure;
        QHttpMultiPart *form = buildMultipart(body.parts(), failure);
        if (!form) {
            exchange->m_finished = true;
            TransportError error;
            error.kind = TransportErrorKind::unknown;
            error.method = method;
            error.url = request.url();
            error.causeKind = QStringLiteral("FileSystemException");
            error.causeText = failure;
            exchange->m_error = error;
            return exchange;
        }
        QNetworkRequest multipartRequest = request;
        multipartRequest.setHeader(
            QNetworkRequest::ContentTypeHeader,
            QByteArray(QByteArray("multipart/form-data; boundary=") + form->boundary()));
        reply = manager.sendCustomRequest(multipartRequest, method, form);
        form->setParent(reply);
        break;
    }
    case RequestBody::Kind::fileRange: {
        auto *device = new FileRangeDevice(body.filePath(), body.offset(), body.length());
        QString failure;
        if (!device->openRange(failure)) {
            delete device;
            exchange->m_finished = true;
            TransportError error;
            error.kind = TransportErrorKind::unknown;
            error.method = method;
            error.url = request.url();
            error.causeKind = QStringLiteral("FileSystemException");
            error.causeText = failure;
            exchange->m_error = error;
            return exchange;
        }
        std::weak_ptr<HttpExchange> weak = exchange;
        device->failed = [weak](const QString &text) {
            if (const auto self = weak.lock())
                self->failBody(QStringLiteral("FileSystemException"), text);
        };
        QNetworkRequest rangeRequest = request;
        rangeRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.length());
        reply = manager.sendCustomRequest(rangeRequest, method, device);
        device->setParent(reply);
        exchange->m_bodyDevice = device;
        break;
    }
    }
    exchange->attach(reply, cancelTokens);
    return exchange;
}

void HttpExchange::attach(QNetworkReply *reply, const std::vector<CancelToken> &cancelTokens)
{
    m_reply = reply;
    std::weak_ptr<HttpExchange> weak = weak_from_this();
    auto guarded = [weak](auto member) {
        return [weak, member](auto &&...) {
            if (const auto self = weak.lock())
                (self.get()->*member)();
        };
    };
    QObject::connect(reply, &QNetworkReply::requestSent, reply,
                     guarded(&HttpExchange::armReceiveTimerAfterSend));
    QObject::connect(reply, &QNetworkReply::encrypted, reply,
                     guarded(&HttpExchange::connectionEstablished));
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [weak](qint64 sent, qint64 total) {
                         if (const auto self = weak.lock())
                             self->onUploadProgress(sent, total);
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     guarded(&HttpExchange::onMetaData));
    QObject::connect(reply, &QNetworkReply::readyRead, reply, guarded(&HttpExchange::onReadyRead));
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [weak](const QList<QSslError> &) {
        if (const auto self = weak.lock())
            self->m_sawSslErrors = true;
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, guarded(&HttpExchange::onFinished));
    // A body read piece by piece waits in the socket while its reader is behind, rather than
    // piling up in the reply: at most the request's own limit, or a mebibyte.
    if (!m_timing.collectBody)
        reply->setReadBufferSize(m_timing.readBufferSize > 0 ? m_timing.readBufferSize
                                                             : kStreamReadBufferBytes);
    if (m_timing.collectBody) {
        // A zero timer rather than a posted call: a chain of posted calls would keep Qt's other
        // timers (animations among them) waiting until the whole body was read.
        m_collectTimer = new QTimer(reply);
        m_collectTimer->setSingleShot(true);
        m_collectTimer->setInterval(0);
        QObject::connect(m_collectTimer, &QTimer::timeout, reply,
                         guarded(&HttpExchange::collectSlice));
    }

    if (m_timing.clock && m_timing.connectTimeout.count() > 0) {
        m_connectTimer = m_timing.clock->schedule(m_timing.connectTimeout, [weak] {
            if (const auto self = weak.lock(); self && !self->m_connected)
                self->abort(TransportErrorKind::connectionTimeout);
        });
    }
    for (const CancelToken &token : cancelTokens) {
        m_cancelRegistrations.push_back(token.onCancel([weak] {
            if (const auto self = weak.lock())
                self->abort(TransportErrorKind::cancel);
        }));
        if (m_finished)
            break;
    }
}

void HttpExchange::connectionEstablished()
{
    if (m_connected)
        return;
    m_connected = true;
    if (m_connectTimer)
        m_connectTimer->cancel();
    armSendTimer();
}

// The send time-out counts from the connection, and again from every piece of the body written:
// it ends a request whose peer stopped taking what is sent.
void HttpExchange::armSendTimer()
{
    if (m_bodySent || m_finished || !m_timing.clock || m_timing.sendTimeout.count() <= 0)
        return;
    std::weak_ptr<HttpExchange> weak = weak_from_this();
    m_sendTimer = m_timing.clock->schedule(m_timing.sendTimeout, [weak] {
        if (const auto self = weak.lock(); self && !self->m_bodySent)
            self->abort(TransportErrorKind::sendTimeout);
    });
}

void HttpExchange::bodySent()
{
    m_bodySent = true;
    if (m_sendTimer)
        m_sendTimer->cancel();
}

void HttpExchange::onUploadProgress(qint64 sent, qint64 total)
{
    if (sent <= 0)
        return;
    if (m_sendProgress && total > 0)
        m_sendProgress(sent, total);
    if (!m_connected) {
        connectionEstablished();
    } else if (!m_bodySent) {
        armSendTimer();
    }
    if (total > 0 && sent >= total)
        bodySent();
}

void HttpExchange::armReceiveTimerAfterSend()
{
    m_sent = true;
    if (!m_uploadsBody)
        bodySent();
    connectionEstablished();
    armReceiveTimer();
}

void HttpExchange::armReceiveTimer()
{
    if (m_finished || !m_timing.clock || m_timing.receiveTimeout.count() <= 0)
        return;
    if (m_timing.receiveTimeoutUntilHeaders && m_statusCode)
        return;
    m_lastActivity = m_timing.clock->monotonic();
    if (m_receiveTimer && m_receiveTimer->isActive())
        return;
    std::weak_ptr<HttpExchange> weak = weak_from_this();
    m_receiveTimer = m_timing.clock->schedule(m_timing.receiveTimeout, [weak] {
        if (const auto self = weak.lock())
            self->onReceiveTimer();
    });
}

void HttpExchange::onReceiveTimer()
{
    if (m_finished || (m_timing.receiveTimeoutUntilHeaders && m_statusCode))
        return;
    // One timer per silence: activity since it was set moves the deadline on.
    const auto silence = m_timing.clock->monotonic() - m_lastActivity;
    if (silence >= m_timing.receiveTimeout) {
        abort(TransportErrorKind::receiveTimeout);
        return;
    }
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(m_timing.receiveTimeout - silence);
    std::weak_ptr<HttpExchange> weak = weak_from_this();
    m_receiveTimer = m_timing.clock->schedule(remaining, [weak] {
        if (const auto self = weak.lock())
            self->onReceiveTimer();
    });
}

TransportError HttpExchange::badResponseError()
{
    TransportError error;
    error.kind = TransportErrorKind::badResponse;
    error.method = m_method;
    error.url = m_url;
    error.statusCode = statusCode();
    error.responseHeaders = m_headers;
    error.responseBody = readAvailable();
    return error;
}

void HttpExchange::onMetaData()
{
    connectionEstablished();
    bodySent();
    armReceiveTimer();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || m_statusCode)
        return;
    m_statusCode = status.toInt();
    for (const auto &[name, value] : m_reply->rawHeaderPairs())
        m_headers.append(name, value);
    if (m_timing.receiveTimeoutUntilHeaders && m_receiveTimer)
        m_receiveTimer->cancel();
    if (m_timing.collectBody) {
        // The length is that of the body as read only when the answer is not compressed.
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed();
        m_decodedByQt =
            !encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!m_decodedByQt && length > 0 && length < (qint64(1) << 31))
            m_collected.reserve(qsizetype(length));
    }
    m_changed.notifyAll();
}

void HttpExchange::onReadyRead()
{
    armReceiveTimer();
    if (!m_statusCode)
        onMetaData();
    // Never read here: Qt delivers the pieces that arrived meanwhile in one go of the event loop,
    // each with its readyRead, so reading here would take them all in one turn.
    if (m_timing.collectBody)
        scheduleCollect();
    m_changed.notifyAll();
}

void HttpExchange::collectSlice()
{
    if (m_finished || !m_reply)
        return;
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0) {
        // A compressed answer tells only that more is waiting, not how much: ask for a whole
        // slice and keep what came.
        const qsizetype slice =
            qsizetype(m_decodedByQt ? kCollectSliceBytes
                                    : std::min(kCollectSliceBytes, m_reply->bytesAvailable()));
        const qsizetype at = m_collected.size();
        if (at + slice > m_collected.capacity())
            m_collected.reserve(std::max(at + slice, 2 * m_collected.capacity()));
        m_collected.resize(at + slice);
        const qint64 read = m_reply->read(m_collected.data() + at, slice);
        m_collected.resize(at + qsizetype(std::max<qint64>(read, 0)));
    }
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0)
        scheduleCollect();
    else if (m_replyFinished)
        finish();
}

void HttpExchange::scheduleCollect()
{
    if (m_collectTimer && !m_collectTimer->isActive())
        m_collectTimer->start();
}

void HttpExchange::onFinished()
{
    if (m_finished || m_replyFinished)
        return;
    if (!m_statusCode && !m_abortKind) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            m_statusCode = status.toInt();
            for (const auto &[name, value] : m_reply->rawHeaderPairs())
                m_headers.append(name, value);
        }
    }
    if (m_connectTimer)
        m_connectTimer->cancel();
    if (m_receiveTimer)
        m_receiveTimer->cancel();
    if (m_sendTimer)
        m_sendTimer->cancel();
    if (m_timing.collectBody && !m_abortKind && m_reply->isOpen() &&
        m_reply->bytesAvailable() > 0) {
        // The rest of the body is taken a slice a turn before the exchange ends.
        m_replyFinished = true;
        scheduleCollect();
        return;
    }
    finish();
}

void HttpExchange::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_bodyDevice)
        m_bodyDevice->close();
    const QNetworkReply::NetworkError error = m_reply->error();
    if (m_abortKind || (error != QNetworkReply::NoError &&
                        !(m_statusCode && isStatusDerivedError(error, *m_statusCode))))
        m_error = describeFailure();
    m_changed.notifyAll();
    // Cancel callbacks may be running right now; drop them only after the waiters were told.
    m_cancelRegistrations.clear();
}

QByteArray HttpExchange::readAvailable()
{
    QByteArray bytes = std::exchange(m_collected, QByteArray());
    if (m_reply && m_reply->isOpen())
        bytes.append(m_reply->readAll());
    return bytes;
}

void HttpExchange::abort(TransportErrorKind kind)
{
    if (m_finished)
        return;
    m_abortKind = kind;
    if (m_reply)
        m_reply->abort();
    // A reply that had already finished (its body still being gathered) reports nothing more.
    if (m_replyFinished)
        finish();
}

void HttpExchange::failBody(QString causeKind, QString causeText)
{
    if (m_finished)
        return;
    TransportError error;
    error.kind = TransportErrorKind::unknown;
    error.method = m_method;
    error.url = m_url;
    error.causeKind = std::move(causeKind);
    error.causeText = std::move(causeText);
    m_bodyFailure = std::move(error);
    abort(TransportErrorKind::unknown);
}

TransportError HttpExchange::describeFailure() const
{
    if (m_bodyFailure)
        return *m_bodyFailure;
    TransportError error;
    error.method = m_method;
    error.url = m_url;
    if (m_abortKind) {
        error.kind = *m_abortKind;
        return error;
    }
    const QNetworkReply::NetworkError code = m_reply->error();
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        error.kind = TransportErrorKind::connectionError;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        error.kind = m_sawSslErrors ? TransportErrorKind::badCertificate
                                    : TransportErrorKind::connectionError;
        break;
    case QNetworkReply::TimeoutError:
        error.kind = m_connected ? TransportErrorKind::receiveTimeout
                                 : TransportErrorKind::connectionTimeout;
        break;
    case QNetworkReply::OperationCanceledError:
        error.kind = TransportErrorKind::cancel;
        break;
    default:
        error.kind = TransportErrorKind::unknown;
        break;
    }
    error.causeKind = networkErrorName(code);
    error.causeText = m_reply->errorString();
    return error;
}

} // namespace velmo
