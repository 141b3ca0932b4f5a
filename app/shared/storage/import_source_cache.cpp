#include "shared/storage/import_source_cache.h"

#include "core/async/await_commit.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "shared/storage/app_storage_dir.h"
#include "shared/storage/ready_future.h"
#include "shared/storage/storage_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "core/utils/record_hash.h"
#include <algorithm>
#include <functional>
#include <vector>

namespace velmo {

namespace import_cache_detail {

std::atomic<qint64> g_sessionStartMs{0};

struct ListedFile
{
    QString name;
    qint64 size = 0;
};

// The plain files directly in the folder with their sizes (0 when unreadable); nothing when the
// folder does not exist. Runs on a worker thread.
std::optional<std::vector<ListedFile>> listFiles(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    std::vector<ListedFile> files;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries)
        files.push_back({info.fileName(), std::max<qint64>(info.size(), 0)});
    return files;
}

void logEvictionFailure(const QString &name, const QString &error)
{
    qCWarning(lcImportSourceCache).noquote()
        << QStringLiteral("[import-cache] failed to evict ") + name + QStringLiteral(": ") + error;
}

QString normalized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace import_cache_detail

using namespace import_cache_detail;

qint64 ImportSourceCache::sessionStartMs()
{
    return g_sessionStartMs.load();
}

void ImportSourceCache::setSessionStartMs(qint64 ms)
{
    g_sessionStartMs.store(ms);
}

std::unique_ptr<ImportSourceCache> ImportSourceCache::open(PreferencesStore &preferences,
                                                           const Clock &clock)
{
    return std::make_unique<ImportSourceCache>(resolveAppFilesDir(), preferences, clock);
}

ImportSourceCache::ImportSourceCache(const QString &filesDir, PreferencesStore &preferences,
                                     const Clock &clock)
    : m_folder(normalized(QDir(filesDir).filePath(QLatin1String(kFolderName))))
    , m_preferences(preferences)
    , m_clock(clock)
    , m_identity(int(std::hash<const void *>{}(this) & 0xFFFF))
{
    if (!QDir().mkpath(m_folder)) {
        m_enabled = false;
        qCWarning(lcImportSourceCache).noquote()
            << QStringLiteral("[import-cache] cannot create the cache folder ") + m_folder +
                   QStringLiteral("; cache disabled");
    }
}

qint64 ImportSourceCache::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}

bool ImportSourceCache::belongsToCache(const QString &path) const
{
    if (!m_enabled || path.isEmpty() || path.startsWith(QLatin1String("http")))
        return false;
    const QString absolute = normalized(path);
    return absolute.startsWith(m_folder + QLatin1Char('/')) &&
           absolute.size() > m_folder.size() + 1;
}

QString ImportSourceCache::indexKey(const QString &path) const
{
    return belongsToCache(path) ? QFileInfo(path).fileName() : QString();
}

ImportSourceCache::Index ImportSourceCache::readIndex() const
{
    Index index;
    const QString text = m_preferences.getString(QLatin1String(kIndexKey)).value_or(QString());
    if (text.isEmpty())
        return index;
    try {
        const json::Value value = json::parse(text.toUtf8());
        if (!value.is_object())
            return {};
        for (const auto &member : value.get_object()) {
            if (!member.value().is_object())
                return {};
            const json::Object &object = member.value().get_object();
            Entry entry;
            if (const json::Value *access = object.if_contains("lastAccessMs")) {
                if (!access->is_number())
                    return {};
                entry.lastAccessMs = qint64(access->to_number<double>());
                if (access->is_int64())
                    entry.lastAccessMs = access->get_int64();
            }
            if (const json::Value *mark = object.if_contains("protected")) {
                if (!mark->is_bool())
                    return {};
                entry.isProtected = mark->get_bool();
            }
            index.insert(json::toQString(member.key()), entry);
        }
    } catch (const std::exception &) {
        return {};
    }
    return index;
}

QFuture<void> ImportSourceCache::writeIndex(const Index &index)
{
    // Sorted by name, so the stored text does not depend on hash order.
    QStringList names = index.keys();
    names.sort();
    json::Object object;
    for (const QString &name : names) {
        const Entry &entry = index[name];
        json::Object stored;
        stored["lastAccessMs"] = entry.lastAccessMs;
        stored["protected"] = entry.isProtected;
        object[json::fromQString(name)] = std::move(stored);
    }
    return m_preferences.setString(QLatin1String(kIndexKey),
                                   QString::fromUtf8(json::toText(json::Value(std::move(object)))));
}

QFuture<void> ImportSourceCache::record(const QString &name, Entry entry)
{
    Index index = readIndex();
    index.insert(name, entry);
    return writeIndex(index);
}

QString ImportSourceCache::allocate(const QString &extension)
{
    const QString uid = QString::number(nowMs()) + QLatin1Char('_') + QString::number(m_counter++) +
                        QLatin1Char('_') + QString::number(m_identity);
    const QString name = uid + QLatin1Char('.') + extension;
    if (!m_enabled || !QDir().mkpath(m_folder)) {
        // The import goes on with a file outside the cache.
        const QString path = QDir(QDir::tempPath()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemException(
                QStringLiteral("Cannot create the import source: ") + file.errorString(), path);
        return path;
    }
    const QString path = QDir(m_folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileSystemException(
            QStringLiteral("Cannot create the import source: ") + file.errorString(), path);
    file.close();
    // Recorded before the path is handed out; the write's completion is not waited for.
    record(name, {nowMs(), true});
    return path;
}

QCoro::Task<QString> ImportSourceCache::adopt(QString path)
{
    if (!belongsToCache(path))
        co_return path;
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        throw FileSystemException(QStringLiteral("Import source is missing or empty"), path);
    co_await awaitCommit(record(info.fileName(), {nowMs(), true}));
    co_return path;
}

QFuture<void> ImportSourceCache::protect(const QString &path)
{
    const QString name = indexKey(path);
    if (name.isEmpty() || !QFileInfo::exists(path))
        return readyFuture();
    return record(name, {nowMs(), true});
}

QFuture<void> ImportSourceCache::touch(const QString &path)
{
    const QString name = indexKey(path);
    Index index = readIndex();
    if (name.isEmpty() || !index.contains(name))
        return readyFuture();
    index[name].lastAccessMs = nowMs();
    return writeIndex(index);
}

QFuture<void> ImportSourceCache::markEvictable(const QString &path)
{
    const QString name = indexKey(path);
    Index index = readIndex();
    if (name.isEmpty() || !index.contains(name) || !index[name].isProtected)
        return readyFuture();
    index[name].isProtected = false;
    return writeIndex(index);
}

QCoro::Task<void> ImportSourceCache::releaseAndTrim(QString path)
{
    const LifetimeToken alive = lifetime();
    co_await awaitCommit(markEvictable(path));
    if (!alive)
        co_return;
    co_await enforceCap();
}

QFuture<void> ImportSourceCache::discard(const QString &path)
{
    const QString name = indexKey(path);
    if (name.isEmpty())
        return readyFuture();
    QFile::remove(path); // a failing delete is ignored; the entry goes anyway
    Index index = readIndex();
    index.remove(name);
    return writeIndex(index);
}

QCoro::Task<void> ImportSourceCache::reconcile(QStringList pathsInUse, qint64 cutoffMs)
{
    if (!m_enabled)
        co_return;
    QSet<QString> inUse;
    for (const QString &path : pathsInUse) {
        const QString name = indexKey(path);
        if (!name.isEmpty())
            inUse.insert(name);
    }
    Index index = readIndex();
    for (auto it = index.begin(); it != index.end(); ++it) {
        if (it->isProtected && !inUse.contains(it.key()) && it->lastAccessMs < cutoffMs)
            it->isProtected = false;
    }
    const LifetimeToken alive = lifetime();
    co_await awaitCommit(writeIndex(index));
    if (!alive)
        co_return;
    co_await enforceCap();
}

QCoro::Task<void> ImportSourceCache::enforceCap()
{
    if (!m_enabled)
        co_return;
    const QString folder = m_folder;
    const LifetimeToken alive = lifetime();
    QFuture<std::optional<std::vector<ListedFile>>> listing = QtConcurrent::run(listFiles, folder);
    const std::optional<std::vector<ListedFile>> files = co_await listing;
    if (!alive || !files)
        co_return;

    // From here on everything runs in one step, so the index read is the one written back.
    const Index stored = readIndex();
    Index kept;
    QSet<QString> listed;
    qint64 total = 0;
    for (const ListedFile &file : *files) {
        listed.insert(file.name);
        total += file.size;
        if (stored.contains(file.name))
            kept.insert(file.name, stored[file.name]);
    }
    // Entries recorded while the folder was being listed belong to files that exist now.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!listed.contains(it.key()) && QFileInfo::exists(QDir(folder).filePath(it.key())))
            kept.insert(it.key(), it.value());
    }

    if (total > kCapBytes) {
        std::vector<const ListedFile *> candidates;
        const qint64 sessionStart = sessionStartMs();
        for (const ListedFile &file : *files) {
            const Entry entry = kept.value(file.name);
            if (!entry.isProtected && entry.lastAccessMs < sessionStart)
                candidates.push_back(&file);
        }
        std::stable_sort(
            candidates.begin(), candidates.end(), [&](const ListedFile *a, const ListedFile *b) {
                return kept.value(a->name).lastAccessMs < kept.value(b->name).lastAccessMs;
            });
        for (const ListedFile *file : candidates) {
            if (total <= kCapBytes)
                break;
            QFile victim(QDir(folder).filePath(file->name));
            if (!victim.remove()) {
                logEvictionFailure(file->name, victim.errorString());
                continue;
            }
            total -= file->size;
            kept.remove(file->name);
        }
    }
    co_await awaitCommit(writeIndex(kept));
}

VELMO_RECORD_HASH(ImportSourceCache::Entry)

} // namespace velmo
