#pragma once

// The file download of the offline download queue: an address into a file, resumed with a range
// when the file already has content, with HLS refused and local media paths copied. The queue
// owns the one instance; WebDownloadService is the download over the web client.
//
//     DownloadResult result = co_await downloads.download(token, path, onProgress, url, headers);

#include "core/api_client/cancel_token.h"
#include "core/api_client/web_http_client.h"
#include "core/utils/string_map.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace velmo {

struct DownloadResult
{
    // From content-range or content-length; the bytes written when neither is known.
    qint64 expectedTotal = 0;
    QString contentType;
};

class DownloadService
{
public:
    // Bytes so far and the expected total (0 while unknown).
    using Progress = std::function<void(qint64 received, qint64 total)>;

    virtual ~DownloadService() = default;
    // Downloads `url` into `targetFile`, resuming from the file's length. Fails with the HTTP
    // client's errors; a cancelled token gives its cancellation error.
    virtual QCoro::Task<DownloadResult> download(CancelToken token, QString targetFile,
                                                 Progress onProgress, QString url,
                                                 StringMap headers = {}) = 0;
};

class WebDownloadService final : public DownloadService
{
public:
    // The clock is required in `clientBase`.
    explicit WebDownloadService(WebHttpClientSettings clientBase);

    QCoro::Task<DownloadResult> download(CancelToken token, QString targetFile, Progress onProgress,
                                         QString url, StringMap headers = {}) override;

private:
    WebHttpClientSettings m_clientBase;
};

} // namespace velmo
