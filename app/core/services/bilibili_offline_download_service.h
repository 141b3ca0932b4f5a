#pragma once

// Bilibili videos kept on disk: the server lists a transcript's downloadable qualities, the
// offline queue enqueues the chosen one as a "bilibili-offline://download?transcriptId=..&
// quality=.." address and later downloads it, main address first and backups after, accepting the
// file only when its size is complete. A listing is kept for the next download of the same
// transcript (8 transcripts, 300 s).

#include "core/api_client/cancel_token.h"
#include "core/json/json.h"
#include "core/services/download_service.h"
#include "core/time/clock.h"
#include "core/utils/string_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class ApiClient;

struct BilibiliOfflineVideoDownloadOption
{
    qint64 transcriptId = 0;
    qint64 quality = 0;
    QString label;
    // 0 or less: not given.
    qint64 totalBytes = 0;
    QString url;
    QStringList backupUrls;
    StringMap headers;
    bool recommended = false;

    bool operator==(const BilibiliOfflineVideoDownloadOption &) const = default;

    // Also checks `bvid` (text) and `cid` (integer); throws json::TypeError.
    static BilibiliOfflineVideoDownloadOption fromJson(const json::Value &value);
    QString toDownloadUrl() const;
};

size_t qHash(const BilibiliOfflineVideoDownloadOption &record, size_t seed = 0) noexcept;

struct BilibiliOfflineVideoDownloadRequest
{
    qint64 transcriptId = 0;
    qint64 quality = 0;

    bool operator==(const BilibiliOfflineVideoDownloadRequest &) const = default;

    // A bilibili-offline address with a transcript id above 0 and an integer quality.
    static std::optional<BilibiliOfflineVideoDownloadRequest> tryParse(const QString &text);
    static bool isEncodedUrl(const QString &text);
};

size_t qHash(const BilibiliOfflineVideoDownloadRequest &record, size_t seed = 0) noexcept;

struct BilibiliOfflineVideoDownloadResult
{
    qint64 bytes = 0;
};

// A failed download; the queue runs the job again only when `retry` is set.
class BilibiliOfflineVideoDownloadException : public std::exception
{
public:
    BilibiliOfflineVideoDownloadException(bool retry, QString message)
        : m_retry(retry)
        , m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {}
    bool retry() const { return m_retry; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    bool m_retry;
    QString m_message;
    QByteArray m_what;
};

// The download was cancelled while it ran; the queue stops silently.
class BilibiliOfflineVideoDownloadCancelled : public std::exception
{
public:
    static const BilibiliOfflineVideoDownloadCancelled &instance();
    const char *what() const noexcept override { return "BilibiliOfflineVideoDownloadCancelled"; }
};

class BilibiliOfflineDownloadService
{
public:
    static constexpr qsizetype kCacheCapacity = 8;
    static constexpr std::chrono::seconds kCacheLifetime{300};

    // All three must outlive the service.
    BilibiliOfflineDownloadService(ApiClient &api, DownloadService &downloads, Clock &clock);

    // The qualities the server offers, in its order; the API failure as an exception.
    QCoro::Task<QList<BilibiliOfflineVideoDownloadOption>>
    getVideoDownloadOptions(qint64 transcriptId, CancelToken token);
    QCoro::Task<BilibiliOfflineVideoDownloadResult>
    downloadOfflineVideo(CancelToken token, QString targetFile,
                         DownloadService::Progress onProgress,
                         BilibiliOfflineVideoDownloadRequest request);

private:
    struct CachedOptions
    {
        qint64 transcriptId = 0;
        std::chrono::nanoseconds expiresAt{};
        QList<BilibiliOfflineVideoDownloadOption> options;
    };

    ApiClient *m_api;
    DownloadService *m_downloads;
    Clock *m_clock;
    // Oldest first.
    QList<CachedOptions> m_cache;
};

} // namespace velmo
