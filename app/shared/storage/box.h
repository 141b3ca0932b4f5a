#pragma once

// A named box of records: reads are synchronous from memory; writes change memory at once and
// are committed to the box file in one transaction per turn of the event loop, on the storage
// thread. Each write returns a future that finishes when its transaction is committed (or holds a
// BoxError). `changed` and `cleared` announce every change as it happens in memory.
//
// Values are the built-in kinds bool, qint64 (int is stored as qint64), double, QString,
// QByteArray and QStringList, or any type with a registered adapter (type_registry.h). Every
// record is stored with its type id and read back through it.

#include "core/async/lifetime_guard.h"
#include "shared/storage/type_registry.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QLockFile;

namespace velmo {

struct BoxBackend;

class Box : public QObject
{
    Q_OBJECT
public:
    // Opens (or creates) "<folder>/<name>.box" and holds "<name>.lock" beside it. An empty
    // folder gives a box kept in memory only. Names are letters, digits, "_" and "-".
    // Throws BoxError when the box cannot be read or another process has it open.
    static std::unique_ptr<Box> open(const QString &folder, const QString &name,
                                     std::shared_ptr<const TypeRegistry> registry);
    ~Box() override;

    const QString &name() const { return m_name; }
    // The data file; empty for a box in memory.
    const QString &filePath() const { return m_filePath; }
    bool isOpen() const { return !m_closed; }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &key) const { return m_entries.contains(key); }
    // Keys in the box's order (sorted by key).
    QStringList keys() const { return m_entries.keys(); }
    // The stored value, or an invalid QVariant.
    QVariant value(const QString &key) const;
    template<typename T>
    std::optional<T> get(const QString &key) const
    {
        const QVariant stored = value(key);
        if (stored.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return stored.value<T>();
    }
    // The stored record's length in bytes; -1 for an absent key.
    qsizetype storedLength(const QString &key) const;
    // The type id the record is stored with; nullopt for an absent key.
    std::optional<int> storedTypeId(const QString &key) const;

    // Throws BoxError for a value without an adapter or a closed box.
    QFuture<void> put(const QString &key, const QVariant &value);
    template<typename T>
    QFuture<void> put(const QString &key, const T &value)
    {
        return put(key, QVariant::fromValue(value));
    }
    QFuture<void> remove(const QString &key);
    QFuture<void> clear();

    // Commits every pending change now, on the calling thread. False when the commit failed.
    bool flush();
    // Flushes, closes the file and releases the lock. Later writes throw.
    void close();

    // Ends when the box object is destroyed, for coroutines that reach it across waits.
    LifetimeToken lifetime() const { return m_lifetime.token(); }

Q_SIGNALS:
    void changed(const QString &key);
    void cleared();

private:
    struct Entry
    {
        QVariant value;
        int typeId = 0;
        qsizetype storedLength = 0;
    };

    Box(QString name, QString filePath, std::shared_ptr<const TypeRegistry> registry);
    void ensureOpen() const;
    void scheduleCommit();

    QString m_name;
    QString m_filePath;
    std::shared_ptr<const TypeRegistry> m_registry;
    QMap<QString, Entry> m_entries;
    std::shared_ptr<BoxBackend> m_backend;
    std::unique_ptr<QLockFile> m_lock;
    bool m_commitQueued = false;
    bool m_closed = false;
    LifetimeGuard m_lifetime{"The box"};
};

// Whether `name` can name a box.
bool isValidBoxName(const QString &name);

} // namespace velmo
