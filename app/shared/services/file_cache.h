#pragma once

// A disk cache of files fetched over HTTP, for images: each address maps to one file and an entry
// of a JSON index (the file, its expiry, its entity tag, its last use). A file fetched less than
// the stale period ago is served from disk, whatever the caching headers of its answer said, so
// cached images still show while the network is down; an older one is fetched again
// (conditionally, with its entity tag). The fetcher is an interface, so the transport can be
// replaced; it also says how many fetches may run at once, and further requests wait for a free
// slot. Requests for an address that is being fetched join that fetch. When more files than the
// limit are kept, the least recently used go. The index is written after every download; uses
// of cached files are noted in memory and written at most once per kIndexWriteDelay, and by
// flush(). Runs on the UI thread's event loop.

#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "core/async/request_merger.h"
#include "core/services/image_source.h"
#include "core/time/clock.h"
#include "core/utils/string_map.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmo {

class YoutubeProxyHttpClientFactory;

// One fetched answer: its status and caching facts, and its body piece by piece. Destroying it
// ends the transfer.
class FileServiceResponse
{
public:
    virtual ~FileServiceResponse() = default;
    virtual int statusCode() const = 0;
    virtual std::optional<qint64> contentLength() const = 0;
    virtual std::optional<QString> eTag() const = 0;
    // Until when the answer may be used without asking again, from its caching headers; nothing
    // when they say nothing.
    virtual std::optional<QDateTime> validTill() const = 0;
    // ".jpg", ".png", ... from the content type; empty when unknown.
    virtual QString fileExtension() const = 0;
    // The next piece of the body, nothing at its end; throws when reading fails.
    virtual QCoro::Task<std::optional<QByteArray>> nextChunk() = 0;
};

class FileService
{
public:
    virtual ~FileService() = default;
    // Throws when the request cannot be sent.
    virtual QCoro::Task<std::unique_ptr<FileServiceResponse>> get(QString url,
                                                                  StringMap headers) = 0;
    virtual int concurrentFetches() const = 0;
};

class FileFetchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace file_cache_detail {
struct FetchSlots;
}

struct FileCacheConfig
{
    // Names the folder of files and the index beside it.
    QString cacheKey;
    // A cached file fetched longer ago than this is fetched again.
    std::chrono::seconds stalePeriod{std::chrono::hours(24 * 30)};
    int maxNrOfCacheObjects = 200;
};

class FileCacheManager : public ImageSource
{
public:
    // The longest a use of a cached file waits in memory before the index is written.
    static constexpr std::chrono::milliseconds kIndexWriteDelay{2000};

    // Files under `baseFolder`/<cacheKey>/, the index in `baseFolder`/<cacheKey>.json.
    FileCacheManager(FileCacheConfig config, std::unique_ptr<FileService> fileService,
                     QString baseFolder, Clock &clock);
    // Writes what the index has not written yet.
    ~FileCacheManager() override;

    const FileCacheConfig &config() const { return m_config; }
    QString folder() const;
    QString indexPath() const;
    int runningFetches() const;
    int cachedFileCount() const;

    // The path of the file for the address: from disk while fresh, else fetched. Callers asking
    // for an address that is being fetched share that fetch: one download, and its file or its
    // failure for each of them (the later callers' headers are not sent). Throws FileFetchError
    // (an answer other than 200 or 304), what the fetcher throws, or OwnerGoneError when the
    // cache is destroyed meanwhile.
    QCoro::Task<QString> getSingleFile(QString url, StringMap headers = {});
    // The cached file's path whether fresh or not; nothing when none is cached.
    std::optional<QString> getFileFromCache(const QString &url) const;
    // An image view's source: the file of getSingleFile.
    QCoro::Task<QString> imageFile(QString url) override { return getSingleFile(std::move(url)); }

    // Writes the index now when it holds changes not written yet; synchronous, for the
    // application's shutdown.
    void flush();

private:
    struct Entry;
    QCoro::Task<QString> fetch(QString url, StringMap headers);
    void loadIndex();
    // Writes the index now.
    void writeIndex();
    // Writes the index within kIndexWriteDelay.
    void scheduleIndexWrite();
    void evictOverflow(const QString &keep);

    FileCacheConfig m_config;
    std::unique_ptr<FileService> m_fileService;
    QString m_baseFolder;
    Clock &m_clock;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    // Active while the index holds changes not written yet.
    std::unique_ptr<ScheduledTimer> m_indexWrite;
    // Shared with the running fetches, which may outlive the cache.
    std::shared_ptr<file_cache_detail::FetchSlots> m_slots;
    RequestMerger<QString, QString> m_fetches;
    LifetimeGuard m_lifetime{"The file cache"};
};

// The application's file caches, built on first use and kept for the run.
class FileCacheService
{
public:
    static constexpr char kProxyImageCacheKey[] = "youtubeProxyImageCache";

    // `baseFolder` empty: the system's cache folder.
    FileCacheService(const YoutubeProxyHttpClientFactory &factory, Clock &clock,
                     QString baseFolder = {});
    ~FileCacheService();

    // Images that must come through the user's YouTube proxy: 30 days, 300 files, 10 fetches at
    // once.
    FileCacheManager &proxyImageCacheManager();

    // Writes what the caches' indexes have not written yet, synchronously: start-up registers it
    // as a shutdown hook, since the process ends at once after those.
    void flush();

private:
    const YoutubeProxyHttpClientFactory &m_factory;
    QString m_baseFolder;
    Clock &m_clock;
    std::unique_ptr<FileCacheManager> m_proxyImages;
};

// Whether an image view loads the address through the proxy image cache: a YouTube host, or, when
// the view asks for it, any absolute http(s) address off the application's CDN host.
bool shouldProxyAppImage(const QString &url, bool proxyOtherHosts, const QString &cdnUrl);

} // namespace velmo
