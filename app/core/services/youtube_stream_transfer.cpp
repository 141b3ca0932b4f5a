#include "core/services/youtube_stream_transfer.h"

#include "core/api_client/api_exceptions.h"
#include "core/async/async_event.h"
#include "core/async/time_limit.h"
#include "core/services/youtube_download_trace.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace velmo {

Q_LOGGING_CATEGORY(lcYoutubeStreamTransfer, "YoutubeExplodeService")

namespace youtube_stream_transfer_detail {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFirstChunkTimeout = 12s;
constexpr std::chrono::milliseconds kChunkGapTimeout = 30s;

// The settled outcome of one write, shared by the chunk pump, the watchdog and the cancel token.
struct WriteState
{
    WriteState(Clock &clockToUse, qint64 expected, std::function<void(qint64)> callback)
        : clock(clockToUse)
        , expectedBytes(expected)
        , onWritten(std::move(callback))
    {}

    Clock &clock;
    qint64 expectedBytes;
    std::function<void(qint64)> onWritten;
    QFile file;
    qint64 received = 0;
    bool finished = false;
    bool pumpDone = false;
    std::exception_ptr error;
    std::unique_ptr<ScheduledTimer> watchdog;
    AsyncEvent changed;

    void finish(std::exception_ptr failure)
    {
        if (finished)
            return;
        finished = true;
        error = failure;
        changed.notifyAll();
    }

    void arm(const std::shared_ptr<WriteState> &self)
    {
        if (watchdog)
            watchdog->cancel();
        const std::chrono::milliseconds limit =
            received > 0 ? kChunkGapTimeout : kFirstChunkTimeout;
        std::weak_ptr<WriteState> weak = self;
        watchdog = clock.schedule(limit, [weak, limit] {
            const auto state = weak.lock();
            if (!state || state->finished)
                return;
            state->finish(std::make_exception_ptr(
                TimeoutError(state->received > 0 ? QStringLiteral("YouTube download stalled")
                                                 : QStringLiteral("YouTube download got no bytes"),
                             limit)));
        });
    }

    void take(const std::shared_ptr<WriteState> &self, const QByteArray &chunk)
    {
        if (finished)
            return;
        if (expectedBytes > 0 && received + chunk.size() > expectedBytes) {
            finish(std::make_exception_ptr(
                PlainException(QStringLiteral("YouTube download exceeded expected ") +
                               QString::number(expectedBytes) + QStringLiteral(" bytes"))));
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            finish(std::make_exception_ptr(PlainException(
                QStringLiteral("Failed to write YouTube download: ") + file.errorString())));
            return;
        }
        received += chunk.size();
        if (onWritten)
            onWritten(received);
        arm(self);
    }
};

QCoro::Task<void> pumpChunks(std::shared_ptr<WriteState> state, YoutubeChunkSource &chunks)
{
    while (!state->finished) {
        std::optional<QByteArray> chunk;
        std::exception_ptr failure;
        try {
            chunk = co_await chunks.next();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            state->finish(failure);
            break;
        }
        if (!chunk) {
            state->finish(nullptr);
            break;
        }
        state->take(state, *chunk);
    }
    state->pumpDone = true;
    state->changed.notifyAll();
}

void logCleanupFailure(const QString &error)
{
    qCWarning(lcYoutubeStreamTransfer).noquote()
        << QStringLiteral("清理 YouTube 下载残留文件失败: ") + error;
}

void removePartialFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.remove())
        logCleanupFailure(file.errorString());
}

[[noreturn]] void throwFailure(const QString &message)
{
    throw PlainException(message);
}

std::exception_ptr plainFailure(const QString &message)
{
    return std::make_exception_ptr(PlainException(message));
}

// The chunks of one GET through the selected-stream client.
class SelectedStreamChunks final : public YoutubeChunkSource
{
public:
    SelectedStreamChunks(YoutubeSelectedStreamHttpClient &client, QUrl url)
        : m_client(client)
        , m_url(std::move(url))
    {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (!m_body) {
            WebRequest request(m_url);
            request.cancelToken = m_cancel;
            m_body = co_await m_client.send(std::move(request));
        }
        co_return co_await m_body->next();
    }
    void cancel() override
    {
        m_cancel.cancel();
        if (m_body)
            m_body->cancel();
    }

private:
    YoutubeSelectedStreamHttpClient &m_client;
    QUrl m_url;
    CancelToken m_cancel;
    std::unique_ptr<WebBodyStream> m_body;
};

// Chunks that pass the job's cancellation test first.
class CancellationTestedChunks final : public YoutubeChunkSource
{
public:
    CancellationTestedChunks(YoutubeChunkSource &inner, std::function<void()> throwIfCancelled)
        : m_inner(inner)
        , m_throwIfCancelled(std::move(throwIfCancelled))
    {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        std::optional<QByteArray> chunk = co_await m_inner.next();
        if (chunk && m_throwIfCancelled)
            m_throwIfCancelled();
        co_return chunk;
    }
    void cancel() override { m_inner.cancel(); }

private:
    YoutubeChunkSource &m_inner;
    std::function<void()> m_throwIfCancelled;
};

std::function<void(qint64)> progressReporter(std::function<void(qint64, qint64)> onProgress,
                                             qint64 startCount, qint64 totalBytes)
{
    if (!onProgress)
        return {};
    return [onProgress, startCount, totalBytes](qint64 written) {
        onProgress(startCount + written, totalBytes);
    };
}

CancelRegistration forwardCancellation(const std::optional<CancelToken> &from, CancelToken to)
{
    if (!from)
        return {};
    return from->onCancel([to] { to.cancel(); });
}

CancelRegistration finishOnCancel(const CancelToken &token, std::weak_ptr<WriteState> weak)
{
    return token.onCancel([weak] {
        if (const auto state = weak.lock())
            state->finish(std::make_exception_ptr(RequestCancelledError()));
    });
}

bool acceptEveryStatus(int)
{
    return true;
}

// The outcome of a transfer raced against the client's failure signal.
struct TransferRace
{
    std::optional<qint64> bytes;
    std::exception_ptr error;
    bool settled = false;
    bool writeDone = false;
    AsyncEvent changed;

    void settle(std::optional<qint64> value, std::exception_ptr failure)
    {
        if (settled)
            return;
        settled = true;
        bytes = value;
        error = failure;
        changed.notifyAll();
    }
};

QCoro::Task<void> runWrite(std::shared_ptr<TransferRace> race, QCoro::Task<qint64> write)
{
    std::optional<qint64> bytes;
    std::exception_ptr failure;
    try {
        bytes = co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    race->settle(bytes, failure);
    race->writeDone = true;
    race->changed.notifyAll();
}

QCoro::Task<void> watchFailureSignal(std::shared_ptr<TransferRace> race, QCoro::Task<void> signal)
{
    try {
        co_await std::move(signal);
    } catch (...) {
        race->settle(std::nullopt, std::current_exception());
    }
}

QCoro::Task<qint64> transferStream(qint64 startCount, CancelToken cancelToken, QString filePath,
                                   YoutubeSelectedStreamHttpClient &client,
                                   std::function<void(qint64, qint64)> onProgress,
                                   YoutubeStreamInfo stream, qint64 totalBytes,
                                   std::function<void()> throwIfCancelled)
{
    if (throwIfCancelled)
        throwIfCancelled();
    cancelToken.throwIfCancelled();
    const std::unique_ptr<YoutubeChunkSource> body = youtubeStreamChunks(client, stream.url);
    CancellationTestedChunks chunks(*body, throwIfCancelled);
    std::function<void(qint64)> onWritten = progressReporter(onProgress, startCount, totalBytes);

    auto race = std::make_shared<TransferRace>();
    runWrite(race, writeYoutubeStreamToFile(client.clock(), cancelToken, filePath, stream.sizeBytes,
                                            onWritten, chunks));
    watchFailureSignal(race, client.failureSignal());
    while (!race->settled)
        co_await race->changed.wait();
    if (race->error)
        client.close();
    // The write still owns the chunk sources: let it settle before they go.
    while (!race->writeDone)
        co_await race->changed.wait();
    if (race->error)
        std::rethrow_exception(race->error);
    if (throwIfCancelled)
        throwIfCancelled();
    co_return *race->bytes;
}

} // namespace youtube_stream_transfer_detail

using namespace youtube_stream_transfer_detail;

struct YoutubeSelectedStreamHttpClient::State
{
    std::exception_ptr failure;
    bool closed = false;
    AsyncEvent changed;
};

YoutubeSelectedStreamHttpClient::YoutubeSelectedStreamHttpClient(
    std::unique_ptr<WebHttpClient> client, Clock &clock)
    : m_client(std::move(client))
    , m_clock(clock)
    , m_state(std::make_shared<State>())
{}

YoutubeSelectedStreamHttpClient::~YoutubeSelectedStreamHttpClient()
{
    close();
}

void YoutubeSelectedStreamHttpClient::close()
{
    if (m_state->closed)
        return;
    m_state->closed = true;
    m_client->close();
    m_state->changed.notifyAll();
}

bool YoutubeSelectedStreamHttpClient::isClosed() const
{
    return m_state->closed;
}

std::exception_ptr YoutubeSelectedStreamHttpClient::failure() const
{
    return m_state->failure;
}

QCoro::Task<void> YoutubeSelectedStreamHttpClient::failureSignal()
{
    const std::shared_ptr<State> state = m_state;
    // A client closed without a failure has nothing more to signal.
    while (!state->failure && !state->closed)
        co_await state->changed.wait();
    if (state->failure)
        std::rethrow_exception(state->failure);
}

QCoro::Task<std::unique_ptr<WebBodyStream>>
YoutubeSelectedStreamHttpClient::send(WebRequest request)
{
    const std::shared_ptr<State> state = m_state;
    if (state->closed)
        throw YoutubeClientClosedException();
    CancelToken timeoutToken;
    const std::optional<CancelToken> callerToken = request.cancelToken;
    const CancelRegistration forward = forwardCancellation(callerToken, timeoutToken);
    request.cancelToken = timeoutToken;
    request.validateStatus = &acceptEveryStatus;
    Clock &clock = m_clock;
    std::exception_ptr failure;
    std::unique_ptr<WebBodyStream> body;
    try {
        std::optional<std::unique_ptr<WebBodyStream>> answer = co_await withTimeLimit(
            clock, std::chrono::milliseconds(kResponseTimeout), m_client->open(std::move(request)));
        if (!answer) {
            timeoutToken.cancel();
            throw TimeoutError(QStringLiteral("Selected YouTube stream request got no response"),
                               std::chrono::milliseconds(kResponseTimeout));
        }
        body = std::move(*answer);
        const int status = body->statusCode();
        if (status != 200 && status != 206) {
            body.reset();
            throw FatalFailureException(QStringLiteral("Selected YouTube stream URL returned "
                                                       "Response: (") +
                                            QString::number(status) + QStringLiteral(")"),
                                        status);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::move(body);
    // A cancellation by the caller is the caller's own ending, not the client's failure.
    if (callerToken && callerToken->isCancelled())
        std::rethrow_exception(failure);
    if (!state->failure)
        state->failure = failure;
    if (!state->closed) {
        state->closed = true;
        m_client->close();
    }
    state->changed.notifyAll();
    throw YoutubeClientClosedException();
}

std::unique_ptr<YoutubeChunkSource> youtubeStreamChunks(YoutubeSelectedStreamHttpClient &client,
                                                        const QUrl &url)
{
    return std::make_unique<SelectedStreamChunks>(client, url);
}

QCoro::Task<qint64> writeYoutubeStreamToFile(Clock &clock, CancelToken cancelToken,
                                             QString filePath, qint64 expectedBytes,
                                             std::function<void(qint64)> onWritten,
                                             YoutubeChunkSource &chunks)
{
    const QFileInfo target(filePath);
    QDir().mkpath(target.absolutePath());
    auto state = std::make_shared<WriteState>(clock, expectedBytes, std::move(onWritten));
    state->file.setFileName(filePath);
    if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString reason = state->file.errorString();
        removePartialFile(filePath);
        throwFailure(QStringLiteral("Failed to open YouTube download file: ") + reason);
    }

    const CancelRegistration onCancel = finishOnCancel(cancelToken, state);
    state->arm(state);
    pumpChunks(state, chunks);
    while (!state->finished)
        co_await state->changed.wait();

    std::exception_ptr failure = state->error;
    if (!failure && !state->file.flush())
        failure = plainFailure(QStringLiteral("Failed to write YouTube download: ") +
                               state->file.errorString());
    if (state->watchdog)
        state->watchdog->cancel();
    if (!state->pumpDone) {
        chunks.cancel();
        while (!state->pumpDone)
            co_await state->changed.wait();
    }
    state->file.close();

    const qint64 received = state->received;
    if (!failure && received == 0)
        failure = plainFailure(QStringLiteral("YouTube download produced an empty file"));
    if (!failure && expectedBytes > 0 && received != expectedBytes)
        failure = plainFailure(QStringLiteral("Incomplete YouTube download: expected ") +
                               QString::number(expectedBytes) + QStringLiteral(" bytes, got ") +
                               QString::number(received));
    if (failure) {
        removePartialFile(filePath);
        std::rethrow_exception(failure);
    }
    co_return received;
}

QCoro::Task<qint64> downloadYoutubeStreamToFile(qint64 startCount, CancelToken cancelToken,
                                                QString filePath,
                                                YoutubeSelectedStreamHttpClient &client,
                                                std::function<void(qint64, qint64)> onProgress,
                                                YoutubeStreamInfo stream, qint64 totalBytes,
                                                YoutubeStreamTransferOptions options)
{
    if (!options.trace)
        co_return co_await transferStream(startCount, cancelToken, filePath, client, onProgress,
                                          stream, totalBytes, options.throwIfCancelled);
    YoutubeDownloadTrace::StageOptions stage;
    stage.streamTag = stream.itag;
    stage.streamKind = youtubeStreamKindName(stream);
    co_return co_await options.trace->run<qint64>(
        QStringLiteral("download"),
        std::bind_front(&transferStream, startCount, cancelToken, filePath, std::ref(client),
                        onProgress, stream, totalBytes, options.throwIfCancelled),
        stage);
}

std::unique_ptr<YoutubeSelectedStreamHttpClient>
makeYoutubeSelectedStreamClient(const YoutubeProxyHttpClientFactory &factory, Clock &clock)
{
    WebHttpClientSettings settings;
    settings.clock = &clock;
    return std::make_unique<YoutubeSelectedStreamHttpClient>(
        factory.create(std::nullopt, std::chrono::seconds(30), settings), clock);
}

QCoro::Task<qint64> downloadYoutubeStreamToFile(const YoutubeProxyHttpClientFactory &factory,
                                                Clock &clock, YoutubeStreamInfo stream,
                                                QString filePath, CancelToken cancelToken)
{
    const std::unique_ptr<YoutubeSelectedStreamHttpClient> client =
        makeYoutubeSelectedStreamClient(factory, clock);
    std::exception_ptr failure;
    qint64 bytes = 0;
    try {
        bytes = co_await downloadYoutubeStreamToFile(0, cancelToken, filePath, *client, {}, stream,
                                                     stream.sizeBytes);
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return bytes;
}

QString youtubeStreamKindName(const YoutubeStreamInfo &stream)
{
    switch (stream.kind) {
    case YoutubeStreamInfo::Kind::audioOnly:
        return QStringLiteral("audio");
    case YoutubeStreamInfo::Kind::videoOnly:
        return QStringLiteral("video");
    case YoutubeStreamInfo::Kind::muxed:
    case YoutubeStreamInfo::Kind::hlsMuxed:
        break;
    }
    return QStringLiteral("muxed");
}

} // namespace velmo
