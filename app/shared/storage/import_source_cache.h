#pragma once

// The folder of local media files that imports produce ("import_source" in the application files
// folder), kept under a size cap of 1 GiB. Every file has an entry in the preference
// "import_source_cache_index_v1" with its last access time and a protected mark: protected files
// are in use and never trimmed; trimming removes evictable files, oldest last access first, but
// never one used since the application started.
//
// Each caller opens its own object; all of them share the folder and the index. Every change of
// the index reads the whole index, changes it and writes it back in one step on the calling
// thread, so overlapping calls keep each other's entries. Listing and sizing the folder runs on a
// worker thread. When the folder cannot be created the cache is disabled (logged once): files are
// allocated in the system's temporary folder and every other operation does nothing.

#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "shared/storage/preferences_store.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace velmo {

// A file operation that failed on a given path.
class FileSystemException : public std::runtime_error
{
public:
    FileSystemException(const QString &message, QString path)
        : std::runtime_error(message.toStdString())
        , m_path(std::move(path))
    {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

class ImportSourceCache
{
public:
    static constexpr char kFolderName[] = "import_source";
    static constexpr char kIndexKey[] = "import_source_cache_index_v1";
    static constexpr qint64 kCapBytes = 1073741824;

    struct Entry
    {
        qint64 lastAccessMs = 0;
        bool isProtected = false;
        bool operator==(const Entry &) const = default;
    };
    using Index = QHash<QString, Entry>;

    // The start of this run in milliseconds since the epoch; start-up sets it first of all.
    // Files last used at or after it are never evicted in this run.
    static qint64 sessionStartMs();
    static void setSessionStartMs(qint64 ms);

    // Over the application files folder.
    static std::unique_ptr<ImportSourceCache> open(PreferencesStore &preferences,
                                                   const Clock &clock);
    // Over `filesDir`/import_source, created when missing.
    ImportSourceCache(const QString &filesDir, PreferencesStore &preferences, const Clock &clock);
    ImportSourceCache(const ImportSourceCache &) = delete;
    ImportSourceCache &operator=(const ImportSourceCache &) = delete;

    const QString &folder() const { return m_folder; }
    bool isEnabled() const { return m_enabled; }
    // Whether the path lies inside the cache folder (not the folder itself, not an address).
    bool belongsToCache(const QString &path) const;

    // Creates an empty file named by a new uid and the extension (without the dot), recorded as
    // protected before it is returned; the index write is not waited for.
    QString allocate(const QString &extension);
    // Throws FileSystemException "Import source is missing or empty" for a missing or empty file
    // of the cache; a file elsewhere is returned unchanged.
    QCoro::Task<QString> adopt(QString path);
    QFuture<void> protect(const QString &path);
    QFuture<void> touch(const QString &path);
    QFuture<void> markEvictable(const QString &path);
    QCoro::Task<void> releaseAndTrim(QString path);
    QFuture<void> discard(const QString &path);
    // Releases protected entries that no path in use names and that were last used before the
    // cut-off, then trims.
    QCoro::Task<void> reconcile(QStringList pathsInUse, qint64 cutoffMs);
    // Trims the folder to the cap.
    QCoro::Task<void> enforceCap();

    // The stored index; empty when absent or damaged.
    Index readIndex() const;

    // Ends when the cache or the preferences store it writes to goes.
    LifetimeToken lifetime() const { return m_lifetime.token().with(m_preferences.lifetime()); }

private:
    QString indexKey(const QString &path) const;
    QFuture<void> writeIndex(const Index &index);
    QFuture<void> record(const QString &name, Entry entry);
    qint64 nowMs() const;

    QString m_folder;
    PreferencesStore &m_preferences;
    const Clock &m_clock;
    bool m_enabled = true;
    int m_counter = 0;
    int m_identity = 0;
    // Ends when the object goes, so a trim still listing the folder ends without effect.
    LifetimeGuard m_lifetime{"The import source cache"};
};

size_t qHash(const ImportSourceCache::Entry &record, size_t seed = 0) noexcept;

} // namespace velmo
