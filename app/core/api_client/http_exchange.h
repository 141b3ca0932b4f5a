#pragma once

// One attempt of a request: one QNetworkReply with the client's own connect and receive timers on
// the injectable clock, so that a time-out, a cancellation and a transport failure stay apart.
// Coroutines wait at changed() for the headers, more body bytes or the end.
//
// A body that is read whole is gathered on the UI thread in slices of at most kCollectSliceBytes,
// one slice a turn of the event loop, straight into a buffer sized from Content-Length. Qt hands
// a fast transfer over in one go of the event loop (as one readyRead, or one for each of many
// pieces), and reading it all there, with Qt's own decompression of a compressed answer inside
// the read, would hold the UI thread for the whole body. The exchange counts as finished once the
// reply finished and its last slice was taken.

#include "core/api_client/cancel_token.h"
#include "core/api_client/http_types.h"
#include "core/async/async_event.h"
#include "core/time/clock.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkRequest;

namespace velmo {

class HttpExchange : public std::enable_shared_from_this<HttpExchange>
{
public:
    struct Timing
    {
        Clock *clock = nullptr;
        // From the start until the connection stands (the request is being sent).
        std::chrono::milliseconds connectTimeout{0};
        // The longest silence of the server once the request was sent.
        std::chrono::milliseconds receiveTimeout{0};
        // Gathers the body as it arrives (rather than in one copy at the end), for answers
        // that are read whole.
        bool collectBody = false;
        // From the connection until the request and its body were sent; zero: none.
        std::chrono::milliseconds sendTimeout{0};
        // The receive time-out ends once the status and headers arrived: a streamed body may then
        // pause for as long as its reader does.
        bool receiveTimeoutUntilHeaders = false;
        // For a body read piece by piece, the most bytes Qt holds unread; a full buffer stops
        // reading from the network until the reader takes some. Zero: kStreamReadBufferBytes.
        qint64 readBufferSize = 0;
    };

    // The most a gathered body grows by in one turn of the event loop.
    static constexpr qint64 kCollectSliceBytes = 64 * 1024;
    // The most a body read piece by piece holds in the reply before the socket is left unread.
    static constexpr qint64 kStreamReadBufferBytes = 1024 * 1024;

    // Sends the request; the reply's body is the body given, or the multipart form rebuilt now.
    static std::shared_ptr<HttpExchange>
    start(QNetworkAccessManager &manager, const QNetworkRequest &request, const QByteArray &method,
          const RequestBody &body, Timing timing, const std::vector<CancelToken> &cancelTokens);
    ~HttpExchange();
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;

    AsyncEvent::Awaiter changed() { return m_changed.wait(); }

    bool hasHeaders() const { return m_statusCode.has_value(); }
    bool isFinished() const { return m_finished; }
    int statusCode() const { return m_statusCode.value_or(0); }
    const HttpHeaders &headers() const { return m_headers; }
    QUrl url() const { return m_url; }
    const QByteArray &method() const { return m_method; }

    // The body bytes that arrived and were not read yet.
    QByteArray readAvailable();
    // Once finished: the failure of the transfer, if any. An answer whose status arrived is not a
    // failure here however the status reads.
    std::optional<TransportError> transportError() const { return m_error; }
    // The failure of an answer whose status the request does not accept: its status, its headers
    // and the body read so far (the whole body once the exchange finished).
    TransportError badResponseError();

    // Ends the attempt with a failure of that kind (a time-out or a cancellation).
    void abort(TransportErrorKind kind);
    // Ends the attempt with a failure of the request body itself (a file that cannot be read).
    void failBody(QString causeKind, QString causeText);

    // Told (bytes of the body sent, body length) as the body goes out.
    void setSendProgress(std::function<void(qint64, qint64)> progress)
    {
        m_sendProgress = std::move(progress);
    }

private:
    HttpExchange(QByteArray method, QUrl url, Timing timing);
    void attach(QNetworkReply *reply, const std::vector<CancelToken> &cancelTokens);
    void connectionEstablished();
    void armSendTimer();
    void bodySent();
    void onUploadProgress(qint64 sent, qint64 total);
    void armReceiveTimerAfterSend();
    void armReceiveTimer();
    void onReceiveTimer();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    // Takes one slice of the reply's body into m_collected and asks for the next turn while more
    // is waiting; ends the exchange once the finished reply has nothing left.
    void collectSlice();
    void scheduleCollect();
    void finish();
    TransportError describeFailure() const;

    QByteArray m_method;
    QUrl m_url;
    Timing m_timing;
    QPointer<QNetworkReply> m_reply;
    // A body read from a file; closed the moment the exchange ends, so the file is free again.
    QPointer<QIODevice> m_bodyDevice;
    // Takes the next slice of a gathered body on a later turn of the event loop.
    QPointer<QTimer> m_collectTimer;
    AsyncEvent m_changed;

    std::optional<int> m_statusCode;
    HttpHeaders m_headers;
    bool m_finished = false;
    // The reply finished while a gathered body still had bytes waiting in it.
    bool m_replyFinished = false;
    // Qt decompresses the body as it is read, so the bytes waiting tell nothing of its length.
    bool m_decodedByQt = false;
    bool m_connected = false;
    bool m_sawSslErrors = false;
    std::optional<TransportErrorKind> m_abortKind;
    std::optional<TransportError> m_bodyFailure;
    std::function<void(qint64, qint64)> m_sendProgress;
    std::optional<TransportError> m_error;
    QByteArray m_collected;

    std::unique_ptr<ScheduledTimer> m_connectTimer;
    std::unique_ptr<ScheduledTimer> m_receiveTimer;
    std::unique_ptr<ScheduledTimer> m_sendTimer;
    // Qt tells that a request was sent once its head is written; a body is sent once the upload
    // reached its total (or an answer arrived). The send time-out runs until then.
    bool m_sent = false;
    bool m_uploadsBody = false;
    bool m_bodySent = false;
    std::chrono::nanoseconds m_lastActivity{0};
    std::vector<CancelRegistration> m_cancelRegistrations;
};

} // namespace velmo
