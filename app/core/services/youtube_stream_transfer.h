#pragma once

// Moving the bytes of one YouTube stream into one file. The selected-stream client fails at the
// first unexpected answer (12 s per response, statuses 200 and 206 only) and closes itself,
// keeping that first failure as its failure signal; the writer holds at most one chunk, watches
// the arrival of data on the clock (12 s for the first chunk, 30 s between chunks), checks the
// written size against the declared one and deletes the partial file on every failure.
//
//     YoutubeSelectedStreamHttpClient client(factory.create(), clock);
//     const qint64 bytes = co_await downloadYoutubeStreamToFile(
//         clock, 0, token, path, client, onProgress, stream, stream.sizeBytes, {});

#include "core/api_client/cancel_token.h"
#include "core/api_client/web_http_client.h"
#include "core/services/youtube_client.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class YoutubeDownloadTrace;
class YoutubeProxyHttpClientFactory;

// The chunks of a stream's body, pulled one at a time.
class YoutubeChunkSource
{
public:
    virtual ~YoutubeChunkSource() = default;
    // The next chunk, nothing at the end; throws the transfer's failure.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    // Stops the transfer; a next() in progress ends soon after, with a failure.
    virtual void cancel() = 0;
};

// The HTTP client that stream transfers run on, over a client of the YouTube proxy factory.
class YoutubeSelectedStreamHttpClient
{
public:
    static constexpr std::chrono::seconds kResponseTimeout{12};

    YoutubeSelectedStreamHttpClient(std::unique_ptr<WebHttpClient> client, Clock &clock);
    ~YoutubeSelectedStreamHttpClient();
    YoutubeSelectedStreamHttpClient(const YoutubeSelectedStreamHttpClient &) = delete;
    YoutubeSelectedStreamHttpClient &operator=(const YoutubeSelectedStreamHttpClient &) = delete;

    // The answer once its status and headers arrived, when the status is 200 or 206. Any other
    // status fails as FatalFailureException "Selected YouTube stream URL returned Response:
    // (<status>)"; no answer within 12 s as TimeoutError. A failure completes the failure signal
    // (the first one only), closes the client and ends this request with
    // YoutubeClientClosedException, as every later request.
    QCoro::Task<std::unique_ptr<WebBodyStream>> send(WebRequest request);

    // Completes only by failing, with the first failure any request of this client met.
    QCoro::Task<void> failureSignal();
    std::exception_ptr failure() const;

    void close();
    bool isClosed() const;
    Clock &clock() const { return m_clock; }

private:
    struct State;
    std::unique_ptr<WebHttpClient> m_client;
    Clock &m_clock;
    std::shared_ptr<State> m_state;
};

// The body of one stream, asked for through the selected-stream client with one GET.
std::unique_ptr<YoutubeChunkSource> youtubeStreamChunks(YoutubeSelectedStreamHttpClient &client,
                                                        const QUrl &url);

// Writes the chunks into `filePath` (its folder made when missing, contents replaced). With
// `expectedBytes` above 0 a chunk that would pass it fails the write ("YouTube download exceeded
// expected <n> bytes") and a short result fails too ("Incomplete YouTube download: expected <n>
// bytes, got <m>"); an empty result always fails ("YouTube download produced an empty file").
// Waiting for data fails with TimeoutError "YouTube download got no bytes" after 12 s without a
// first chunk and "YouTube download stalled" after 30 s without a further one. A cancelled
// token fails with RequestCancelledError. The file is deleted on every failure.
QCoro::Task<qint64> writeYoutubeStreamToFile(Clock &clock, CancelToken cancelToken,
                                             QString filePath, qint64 expectedBytes,
                                             std::function<void(qint64)> onWritten,
                                             YoutubeChunkSource &chunks);

struct YoutubeStreamTransferOptions
{
    // Throws the job's own cancellation when the job was cancelled; called before the transfer,
    // on every chunk and after it.
    std::function<void()> throwIfCancelled;
    // When given, the transfer runs as its "download" stage.
    YoutubeDownloadTrace *trace = nullptr;
};

// One stream into one file over the selected-stream client: progress is `startCount` plus the
// bytes written, out of `totalBytes`. Ends with the client's first failure when the client
// failed, else with the writer's outcome. Answers the bytes written.
QCoro::Task<qint64> downloadYoutubeStreamToFile(qint64 startCount, CancelToken cancelToken,
                                                QString filePath,
                                                YoutubeSelectedStreamHttpClient &client,
                                                std::function<void(qint64, qint64)> onProgress,
                                                YoutubeStreamInfo stream, qint64 totalBytes,
                                                YoutubeStreamTransferOptions options = {});

// A selected-stream client over a new client of the factory (its proxy decision, 30 s to
// connect) on `clock`.
std::unique_ptr<YoutubeSelectedStreamHttpClient>
makeYoutubeSelectedStreamClient(const YoutubeProxyHttpClientFactory &factory, Clock &clock);

// One stream into one file on a selected-stream client of its own, closed afterwards whatever
// happens: no progress, no trace, the token as the only cancellation. Answers the bytes written.
QCoro::Task<qint64> downloadYoutubeStreamToFile(const YoutubeProxyHttpClientFactory &factory,
                                                Clock &clock, YoutubeStreamInfo stream,
                                                QString filePath, CancelToken cancelToken);

// The kind a stream is recorded under: "audio", "video" or "muxed".
QString youtubeStreamKindName(const YoutubeStreamInfo &stream);

} // namespace velmo
