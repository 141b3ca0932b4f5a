#include "shared/storage/box.h"

#include "core/json/json.h"
#include "core/logging/log.h"
#include "shared/storage/box_database.h"
#include "shared/storage/box_files.h"
#include "shared/storage/storage_log.h"
#include "shared/storage/storage_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPromise>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <cstring>
#include <mutex>

namespace velmo {

namespace {

// Type ids of the built-in kinds; adapters use 0..223.
enum BuiltInTypeId : int {
    kBoolTypeId = -1,
    kIntegerTypeId = -2,
    kRealTypeId = -3,
    kTextTypeId = -4,
    kBytesTypeId = -5,
    kTextListTypeId = -6,
};

struct Encoded
{
    int typeId = 0;
    QByteArray bytes;
    QVariant value; // as it reads back
};

Encoded encode(const QVariant &value, const TypeRegistry &registry)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return {kBoolTypeId, QByteArray(1, value.toBool() ? '\1' : '\0'), value};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short: {
        const qint64 number = value.toLongLong();
        QByteArray bytes(8, Qt::Uninitialized);
        qToLittleEndian<qint64>(number, bytes.data());
        return {kIntegerTypeId, bytes, QVariant::fromValue(number)};
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        QByteArray bytes(8, Qt::Uninitialized);
        qToLittleEndian<quint64>(bits, bytes.data());
        return {kRealTypeId, bytes, value};
    }
    case QMetaType::QString:
        return {kTextTypeId, value.toString().toUtf8(), value};
    case QMetaType::QByteArray:
        return {kBytesTypeId, value.toByteArray(), value};
    case QMetaType::QStringList: {
        json::Array array;
        for (const QString &item : value.toStringList())
            array.emplace_back(json::fromQString(item));
        return {kTextListTypeId, json::toText(json::Value(std::move(array))), value};
    }
    default:
        break;
    }
    if (!value.isValid())
        throw BoxError(QStringLiteral("An empty value cannot be stored; remove the key instead."));
    const TypeAdapter *adapter = registry.adapterFor(value.metaType());
    if (!adapter)
        throw BoxError(
            QStringLiteral("Cannot write, unknown type: %1. Did you forget to register an adapter?")
                .arg(QString::fromLatin1(value.metaType().name())));
    return {adapter->typeId(), adapter->write(value), value};
}

QVariant decode(int typeId, const QByteArray &bytes, const TypeRegistry &registry)
{
    auto requireLength = [&](qsizetype length) {
        if (bytes.size() != length)
            throw BoxError(QStringLiteral("a value of type id %1 has %2 bytes instead of %3")
                               .arg(typeId)
                               .arg(bytes.size())
                               .arg(length));
    };
    switch (typeId) {
    case kBoolTypeId:
        requireLength(1);
        return QVariant(bytes.at(0) != 0);
    case kIntegerTypeId:
        requireLength(8);
        return QVariant::fromValue(qFromLittleEndian<qint64>(bytes.constData()));
    case kRealTypeId: {
        requireLength(8);
        const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return QVariant(number);
    }
    case kTextTypeId:
        return QVariant(QString::fromUtf8(bytes));
    case kBytesTypeId:
        return QVariant(bytes);
    case kTextListTypeId: {
        QStringList list;
        try {
            const json::Value parsed = json::parse(bytes);
            if (!parsed.is_array())
                throw BoxError(QStringLiteral("a text list is not a list"));
            for (const json::Value &item : parsed.get_array()) {
                if (!item.is_string())
                    throw BoxError(QStringLiteral("a text list holds a value that is not text"));
                list.append(json::toQString(item.get_string()));
            }
        } catch (const json::FormatError &error) {
            throw BoxError(QStringLiteral("a text list cannot be read: ") +
                           QString::fromUtf8(error.what()));
        }
        return QVariant(list);
    }
    default:
        break;
    }
    const TypeAdapter *adapter = registry.adapterFor(typeId);
    if (!adapter)
        throw BoxError(
            QStringLiteral(
                "Cannot read, unknown typeId: %1. Did you forget to register an adapter?")
                .arg(typeId));
    return adapter->read(bytes);
}

// How long a lock whose content cannot be read gets to show its owner before it counts as stale:
// an owner writes its lock right after creating it.
constexpr int kUnreadableLockGraceMs = 100;

void logStaleLockTakenOver(const QString &box, const QString &lockPath, const QString &reason,
                           const QString &owner)
{
    qCWarning(lcStorage).noquote() << logEvent(QStringLiteral("box_stale_lock_taken_over"),
                                               {{QStringLiteral("box"), box},
                                                {QStringLiteral("lock"), lockPath},
                                                {QStringLiteral("reason"), reason},
                                                {QStringLiteral("owner"), owner}});
}

// Takes the lock of box `name`. A lock whose owner process is gone, or whose content cannot be
// read (a process killed between creating its lock and writing it leaves it empty), is stale and
// is taken over with one log line; the lock of a live owner is kept however old it is.
std::unique_ptr<QLockFile> takeBoxLock(const QString &name, const QString &folder,
                                       const QString &lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A box stays open for as long as its owner runs, so the lock's age says nothing.
    lock->setStaleLockTime(0);
    qint64 earlierOwner = 0;
    const bool heldBefore = lock->getLockInfo(&earlierOwner, nullptr, nullptr);
    if (lock->tryLock(0)) {
        // The lock file was there: its owner is gone and QLockFile removed it.
        if (heldBefore)
            logStaleLockTakenOver(name, lockPath, QStringLiteral("owner_gone"),
                                  QString::number(earlierOwner));
        return lock;
    }
    if (lock->error() != QLockFile::LockFailedError)
        throw BoxError(
            QStringLiteral("Box \"%1\": cannot create its lock file in %2").arg(name, folder));
    if (!lock->getLockInfo(nullptr, nullptr, nullptr)) {
        QThread::msleep(kUnreadableLockGraceMs);
        // Removing fails while a live owner holds the file open (Windows) or locked (elsewhere).
        if (!lock->getLockInfo(nullptr, nullptr, nullptr) && lock->removeStaleLockFile() &&
            lock->tryLock(0)) {
            logStaleLockTakenOver(name, lockPath, QStringLiteral("unreadable"),
                                  QStringLiteral("unknown"));
            return lock;
        }
    }
    throw BoxError(QStringLiteral("Box \"%1\" is already open: its lock file %2 is held.")
                       .arg(name, lockPath));
}

} // namespace

// What the storage thread shares with the box: the file and the changes not yet committed.
struct BoxBackend
{
    QString name;
    std::unique_ptr<BoxDatabase> database; // null for a box in memory
    std::mutex writeMutex;                 // held while a batch is written
    std::mutex pendingMutex;
    std::vector<BoxDatabase::Change> pending;
    std::shared_ptr<QPromise<void>> pendingDone;

    QFuture<void> add(BoxDatabase::Change change)
    {
        std::lock_guard lock(pendingMutex);
        pending.push_back(std::move(change));
        if (!pendingDone) {
            pendingDone = std::make_shared<QPromise<void>>();
            pendingDone->start();
        }
        return pendingDone->future();
    }

    // Takes everything pending and writes it as one transaction.
    bool commit()
    {
        std::lock_guard writeLock(writeMutex);
        std::vector<BoxDatabase::Change> changes;
        std::shared_ptr<QPromise<void>> done;
        {
            std::lock_guard lock(pendingMutex);
            changes.swap(pending);
            done.swap(pendingDone);
        }
        if (!done)
            return true;
        try {
            if (database)
                database->apply(changes);
            done->finish();
            return true;
        } catch (const std::exception &error) {
            qCWarning(lcStorage).noquote()
                << logEvent(QStringLiteral("box_commit_failed"),
                            {{QStringLiteral("box"), name},
                             {QStringLiteral("error"), QString::fromUtf8(error.what())}});
            done->setException(std::current_exception());
            done->finish();
            return false;
        }
    }

    void closeDatabase()
    {
        std::lock_guard writeLock(writeMutex);
        database.reset();
    }
};

bool isValidBoxName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,200}$"));
    return pattern.match(name).hasMatch();
}

Box::Box(QString name, QString filePath, std::shared_ptr<const TypeRegistry> registry)
    : m_name(std::move(name))
    , m_filePath(std::move(filePath))
    , m_registry(std::move(registry))
    , m_backend(std::make_shared<BoxBackend>())
{
    m_backend->name = m_name;
}

std::unique_ptr<Box> Box::open(const QString &folder, const QString &name,
                               std::shared_ptr<const TypeRegistry> registry)
{
    if (!isValidBoxName(name))
        throw BoxError(QStringLiteral("\"%1\" is not a valid box name.").arg(name));
    if (!registry)
        throw BoxError(QStringLiteral("Box \"%1\" needs a type registry.").arg(name));
    const QString dataPath = folder.isEmpty()
                                 ? QString()
                                 : QDir(folder).filePath(name + QLatin1String(kBoxDataExtension));
    std::unique_ptr<Box> box(new Box(name, dataPath, registry));
    if (folder.isEmpty())
        return box;

    if (!QDir().mkpath(folder))
        throw BoxError(QStringLiteral("Box \"%1\": cannot create the folder %2").arg(name, folder));
    const QString lockPath = QDir(folder).filePath(name + QLatin1String(kBoxLockExtension));
    std::unique_ptr<QLockFile> lock = takeBoxLock(name, folder, lockPath);
    // Under the lock: a new box's file appears whole, so a file that is there holds a box.
    if (!QFileInfo::exists(dataPath))
        BoxDatabase::create(dataPath, name);
    auto database = std::make_unique<BoxDatabase>(dataPath, name);
    for (BoxDatabase::Row &row : database->readAll()) {
        Entry entry;
        try {
            entry.value = decode(row.typeId, row.bytes, *registry);
        } catch (const BoxError &error) {
            throw BoxError(QStringLiteral("Box \"%1\" (%2): record \"%3\" cannot be read: %4")
                               .arg(name, dataPath, row.key, QString::fromUtf8(error.what())));
        }
        entry.typeId = row.typeId;
        entry.storedLength = row.bytes.size();
        box->m_entries.insert(row.key, std::move(entry));
    }
    box->m_backend->database = std::move(database);
    box->m_lock = std::move(lock);
    return box;
}

Box::~Box()
{
    close();
}

QVariant Box::value(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? QVariant() : it->value;
}

qsizetype Box::storedLength(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? -1 : it->storedLength;
}

std::optional<int> Box::storedTypeId(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->typeId;
}

void Box::ensureOpen() const
{
    if (m_closed)
        throw BoxError(QStringLiteral("Box \"%1\" has already been closed.").arg(m_name));
}

QFuture<void> Box::put(const QString &key, const QVariant &value)
{
    ensureOpen();
    Encoded encoded = encode(value, *m_registry);
    const qsizetype length = encoded.bytes.size();
    QFuture<void> done = m_backend->add(
        {BoxDatabase::Change::Kind::Put, key, encoded.typeId, std::move(encoded.bytes)});
    m_entries.insert(key, Entry{std::move(encoded.value), encoded.typeId, length});
    scheduleCommit();
    Q_EMIT changed(key);
    return done;
}

QFuture<void> Box::remove(const QString &key)
{
    ensureOpen();
    QFuture<void> done = m_backend->add({BoxDatabase::Change::Kind::Remove, key, 0, {}});
    const bool existed = m_entries.remove(key) > 0;
    scheduleCommit();
    if (existed)
        Q_EMIT changed(key);
    return done;
}

QFuture<void> Box::clear()
{
    ensureOpen();
    QFuture<void> done = m_backend->add({BoxDatabase::Change::Kind::Clear, {}, 0, {}});
    m_entries.clear();
    scheduleCommit();
    Q_EMIT cleared();
    return done;
}

void Box::scheduleCommit()
{
    if (m_commitQueued)
        return;
    m_commitQueued = true;
    // The changes of this turn of the event loop go into one transaction.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_commitQueued = false;
            storage::submitWrite([backend = m_backend] { backend->commit(); });
        },
        Qt::QueuedConnection);
}

bool Box::flush()
{
    return m_backend->commit();
}

void Box::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_backend->commit();
    m_backend->closeDatabase();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

} // namespace velmo
