#include "shared/services/file_cache.h"

#include "core/async/async_event.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "shared/services/proxy_http_file_service.h"
#include "shared/services/services_log.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace velmo {

struct FileCacheManager::Entry
{
    QString relativePath;
    qint64 validTillMs = 0;
    std::optional<QString> eTag;
    qint64 touchedMs = 0;
    qint64 length = 0;
};

namespace file_cache_detail {

void logIndexFailure(const QString &path, const QString &error)
{
    qCWarning(lcFileCache).noquote()
        << logEvent(QStringLiteral("file_cache_index_unreadable"),
                    {{QStringLiteral("path"), path}, {QStringLiteral("error"), error}});
}

// The fetches running and the event at which fetches wait for a free slot.
struct FetchSlots
{
    int running = 0;
    AsyncEvent freed;
};

// Waiting fetches go on in a later turn.
void wakeWaiting(const std::shared_ptr<FetchSlots> &slots)
{
    QTimer::singleShot(0, [slots] { slots->freed.notifyAll(); });
}

// Holds a slot for a fetch and gives it back on every way out.
class FetchSlot
{
public:
    explicit FetchSlot(std::shared_ptr<FetchSlots> slots)
        : m_slots(std::move(slots))
    {
        ++m_slots->running;
    }
    FetchSlot(const FetchSlot &) = delete;
    FetchSlot &operator=(const FetchSlot &) = delete;
    ~FetchSlot()
    {
        --m_slots->running;
        wakeWaiting(m_slots);
    }

private:
    std::shared_ptr<FetchSlots> m_slots;
};

} // namespace file_cache_detail

using namespace file_cache_detail;

FileCacheManager::FileCacheManager(FileCacheConfig config, std::unique_ptr<FileService> fileService,
                                   QString baseFolder, Clock &clock)
    : m_config(std::move(config))
    , m_fileService(std::move(fileService))
    , m_baseFolder(std::move(baseFolder))
    , m_clock(clock)
    , m_slots(std::make_shared<FetchSlots>())
{
    loadIndex();
}

FileCacheManager::~FileCacheManager()
{
    flush();
    // Fetches waiting for a slot wake up, find the cache gone and fail.
    m_lifetime.release();
    wakeWaiting(m_slots);
}

int FileCacheManager::runningFetches() const
{
    return m_slots->running;
}

QString FileCacheManager::folder() const
{
    return QDir(m_baseFolder).filePath(m_config.cacheKey);
}

QString FileCacheManager::indexPath() const
{
    return QDir(m_baseFolder).filePath(m_config.cacheKey + QStringLiteral(".json"));
}

int FileCacheManager::cachedFileCount() const
{
    return int(m_entries.size());
}

void FileCacheManager::loadIndex()
{
    QFile file(indexPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    try {
        const json::Value value = json::parse(file.readAll());
        if (!value.is_object())
            throw json::TypeError("the index is not an object");
        for (const auto &member : value.get_object()) {
            const json::Object &object = member.value().as_object();
            auto entry = std::make_shared<Entry>();
            entry->relativePath = json::toQString(object.at("relativePath").as_string());
            entry->validTillMs = object.at("validTill").to_number<qint64>();
            entry->touchedMs = object.at("touched").to_number<qint64>();
            entry->length = object.at("length").to_number<qint64>();
            if (const json::Value *tag = object.if_contains("eTag"); tag && tag->is_string())
                entry->eTag = json::toQString(tag->get_string());
            // Only plain names: an index never points outside the cache folder.
            if (entry->relativePath.contains(QLatin1Char('/')) ||
                entry->relativePath.contains(QLatin1Char('\\')) ||
                entry->relativePath.startsWith(QLatin1Char('.')))
                continue;
            m_entries.insert(json::toQString(member.key()), entry);
        }
    } catch (const std::exception &error) {
        // A damaged index starts the cache afresh; its files are found again by nobody and go.
        logIndexFailure(indexPath(), QString::fromUtf8(error.what()));
        m_entries.clear();
        QDir(folder()).removeRecursively();
    }
}

void FileCacheManager::flush()
{
    if (m_indexWrite)
        writeIndex();
}

void FileCacheManager::scheduleIndexWrite()
{
    if (!m_indexWrite)
        m_indexWrite = m_clock.schedule(kIndexWriteDelay, [this] { writeIndex(); });
}

void FileCacheManager::writeIndex()
{
    // Destroying the timer from inside its own callback is allowed.
    m_indexWrite.reset();

    json::Object object;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        json::Object stored;
        stored["relativePath"] = json::fromQString(it.value()->relativePath);
        stored["validTill"] = it.value()->validTillMs;
        stored["touched"] = it.value()->touchedMs;
        stored["length"] = it.value()->length;
        if (it.value()->eTag)
            stored["eTag"] = json::fromQString(*it.value()->eTag);
        object[json::fromQString(it.key())] = std::move(stored);
    }
    QDir().mkpath(m_baseFolder);
    QSaveFile file(indexPath());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(json::toText(json::Value(std::move(object)))) < 0 || !file.commit())
        qCWarning(lcFileCache).noquote()
            << logEvent(QStringLiteral("file_cache_index_write_failed"),
                        {{QStringLiteral("path"), indexPath()}});
}

std::optional<QString> FileCacheManager::getFileFromCache(const QString &url) const
{
    const std::shared_ptr<Entry> entry = m_entries.value(url);
    if (!entry)
        return std::nullopt;
    const QString path = QDir(folder()).filePath(entry->relativePath);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

QCoro::Task<QString> FileCacheManager::getSingleFile(QString url, StringMap headers)
{
    const std::shared_ptr<Entry> entry = m_entries.value(url);
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    if (entry && now < entry->validTillMs) {
        if (const std::optional<QString> path = getFileFromCache(url)) {
            // Noted in memory: one index write covers the uses of a while.
            entry->touchedMs = now;
            scheduleIndexWrite();
            co_return *path;
        }
    }
    QCoro::Task<QString> fetching =
        m_fetches.run(url, [this, url, headers] { return fetch(url, headers); });
    co_return co_await std::move(fetching);
}

QCoro::Task<QString> FileCacheManager::fetch(QString url, StringMap headers)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::shared_ptr<FetchSlots> slots = m_slots;
    while (slots->running >= std::max(1, m_fileService->concurrentFetches())) {
        co_await slots->freed.wait();
        alive.throwIfGone();
    }
    const FetchSlot slot(slots);

    std::shared_ptr<Entry> earlier = m_entries.value(url);
    const std::optional<QString> earlierPath = getFileFromCache(url);
    if (earlier && earlier->eTag && earlierPath)
        headers.insert(QStringLiteral("If-None-Match"), *earlier->eTag);

    std::unique_ptr<FileServiceResponse> response;
    try {
        response = co_await m_fileService->get(url, headers);
    } catch (...) {
        alive.throwIfGone(); // the fetcher went with the cache
        throw;
    }
    alive.throwIfGone();
    const qint64 receivedMs = m_clock.now().toMSecsSinceEpoch();
    const std::optional<QString> eTag = response->eTag();
    // The stale period alone decides: caching headers that expire sooner do not make a cached
    // file depend on the network.
    const qint64 validTillMs =
        receivedMs +
        qint64(std::chrono::duration_cast<std::chrono::milliseconds>(m_config.stalePeriod).count());

    if (response->statusCode() == 304 && earlier && earlierPath) {
        earlier->validTillMs = validTillMs;
        earlier->touchedMs = receivedMs;
        if (eTag)
            earlier->eTag = eTag;
        writeIndex();
        co_return *earlierPath;
    }
    if (response->statusCode() != 200)
        throw FileFetchError("Invalid statusCode: " + std::to_string(response->statusCode()));

    QDir().mkpath(folder());
    const QString name =
        QString::fromLatin1(
            QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex()) +
        response->fileExtension();
    const QString path = QDir(folder()).filePath(name);
    const QString partial = path + QStringLiteral(".part");
    qint64 length = 0;
    {
        QFile out(partial);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileFetchError("Cannot write the cached file: " +
                                 out.errorString().toStdString());
        try {
            while (std::optional<QByteArray> chunk = co_await response->nextChunk()) {
                alive.throwIfGone(); // nobody would keep the file: the download stops
                if (out.write(*chunk) != chunk->size())
                    throw FileFetchError("Cannot write the cached file: " +
                                         out.errorString().toStdString());
                length += chunk->size();
            }
        } catch (...) {
            out.close();
            QFile::remove(partial);
            alive.throwIfGone();
            throw;
        }
    }
    response.reset();
    alive.throwIfGone();
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw FileFetchError("Cannot keep the cached file");
    }
    if (earlierPath && *earlierPath != path)
        QFile::remove(*earlierPath);

    auto entry = std::make_shared<Entry>();
    entry->relativePath = name;
    entry->validTillMs = validTillMs;
    entry->eTag = eTag;
    entry->touchedMs = receivedMs;
    entry->length = length;
    m_entries.insert(url, entry);
    evictOverflow(url);
    writeIndex();
    co_return path;
}

void FileCacheManager::evictOverflow(const QString &keep)
{
    while (m_entries.size() > m_config.maxNrOfCacheObjects) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it.key() != keep &&
                (oldest == m_entries.end() || it.value()->touchedMs < oldest.value()->touchedMs))
                oldest = it;
        }
        if (oldest == m_entries.end())
            return;
        QFile::remove(QDir(folder()).filePath(oldest.value()->relativePath));
        m_entries.erase(oldest);
    }
}

FileCacheService::FileCacheService(const YoutubeProxyHttpClientFactory &factory, Clock &clock,
                                   QString baseFolder)
    : m_factory(factory)
    , m_baseFolder(baseFolder.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                       : std::move(baseFolder))
    , m_clock(clock)
{}

FileCacheService::~FileCacheService() = default;

FileCacheManager &FileCacheService::proxyImageCacheManager()
{
    if (!m_proxyImages) {
        FileCacheConfig config;
        config.cacheKey = QLatin1String(kProxyImageCacheKey);
        config.stalePeriod = std::chrono::seconds(2592000);
        config.maxNrOfCacheObjects = 300;
        m_proxyImages = std::make_unique<FileCacheManager>(
            std::move(config), std::make_unique<ProxyHttpFileService>(m_factory, m_clock),
            m_baseFolder, m_clock);
    }
    return *m_proxyImages;
}

void FileCacheService::flush()
{
    if (m_proxyImages)
        m_proxyImages->flush();
}

bool shouldProxyAppImage(const QString &url, bool proxyOtherHosts, const QString &cdnUrl)
{
    if (YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(url))
        return true;
    if (!proxyOtherHosts)
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.isRelative() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty())
        return false;
    const QString cdnHost = QUrl(cdnUrl).host();
    return cdnHost.isEmpty() || parsed.host().compare(cdnHost, Qt::CaseInsensitive) != 0;
}

} // namespace velmo
