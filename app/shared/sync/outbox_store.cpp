#include "shared/sync/outbox_store.h"

#include "core/async/await_commit.h"
#include "core/logging/log.h"
#include "shared/storage/user_box_segment.h"
#include "shared/sync/sync_log.h"

#include <algorithm>
#include <utility>

namespace velmo {

namespace {

const QString kBoxPrefix = QStringLiteral("learning_outbox_");

QString encode(const OutboxRecord &record)
{
    return QString::fromUtf8(json::toText(json::Value(record.toJson())));
}

// Throws the decoding error of a value that is not a readable record.
OutboxRecord decode(const QVariant &stored)
{
    if (stored.metaType() != QMetaType::fromType<QString>())
        throw json::TypeError(std::string("stored value is not text but ") +
                              stored.metaType().name());
    return OutboxRecord::fromJson(json::parse(stored.toString().toUtf8()));
}

bool isExpired(const OutboxRecord &record, const DateTime &now)
{
    if (record.retention == OutboxRetention::durable)
        return false;
    const qint64 age =
        now.microsecondsSinceEpoch() - record.clientCreatedAt.microsecondsSinceEpoch();
    return age > OutboxStore::kBestEffortMaxAgeSeconds * 1000000;
}

} // namespace

QString OutboxStore::segmentFor(const QString &userId)
{
    return userBoxSegment(userId);
}

QString OutboxStore::boxNameFor(const QString &userId)
{
    return kBoxPrefix + segmentFor(userId);
}

OutboxStore::OutboxStore(Box &box)
    : m_box(box)
{
    const QStringList keys = m_box.keys();
    for (const QString &key : keys)
        addToIndex(key);
    // Direct: the index changes with the box, before anyone can read either again.
    QObject::connect(
        &m_box, &Box::changed, &m_boxListener, [this](const QString &key) { onKeyChanged(key); },
        Qt::DirectConnection);
    QObject::connect(
        &m_box, &Box::cleared, &m_boxListener, [this] { onCleared(); }, Qt::DirectConnection);
}

QCoro::Task<std::shared_ptr<OutboxStore>> OutboxStore::openForUser(BoxStore &boxes, QString userId)
{
    Box &box = boxes.openBox(boxNameFor(userId));
    co_return std::make_shared<OutboxStore>(box);
}

QCoro::Task<void> OutboxStore::write(OutboxRecord record)
{
    co_await awaitCommit(m_box.put(record.opId, encode(record)));
}

QCoro::Task<void> OutboxStore::remove(QString opId)
{
    // Takes effect at once; the box commits it with this turn's transaction. Waiting for that
    // commit would cost a disk sync per sent record, and a deletion lost to a crash only means
    // the record is sent once more.
    m_box.remove(opId);
    co_return;
}

QCoro::Task<void> OutboxStore::upsertByDedupKey(OutboxRecord record)
{
    const LifetimeToken alive = lifetime();
    const AsyncMutex::Guard guard = co_await m_lock.lock();
    alive.throwIfGone();
    if (!record.dedupKey) {
        co_await write(std::move(record));
        co_return;
    }
    const QList<OutboxRecord> sameKey = recordsOfDedupKey(*record.dedupKey);
    for (const OutboxRecord &stored : sameKey) {
        if (stored.clientCreatedAt.isAfter(record.clientCreatedAt))
            co_return;
    }
    const QString opId = record.opId;
    co_await write(std::move(record));
    for (const OutboxRecord &stored : sameKey) {
        alive.throwIfGone();
        if (stored.opId != opId)
            co_await remove(stored.opId);
    }
}

QList<OutboxRecord> OutboxStore::recordsOfDedupKey(const QString &dedupKey)
{
    refreshIndex();
    // Unreadable values are met and logged as a walk of the whole box would.
    if (!m_unreadable.isEmpty()) {
        QStringList unreadable(m_unreadable.cbegin(), m_unreadable.cend());
        std::sort(unreadable.begin(), unreadable.end());
        for (const QString &key : std::as_const(unreadable)) {
            const QVariant stored = m_box.value(key);
            if (stored.isValid())
                logUnreadable(key, decodedAt(key, stored));
        }
    }
    QList<OutboxRecord> sameKey;
    const QStringList keys = m_keysByDedupKey.value(dedupKey);
    for (const QString &key : keys) {
        const QVariant stored = m_box.value(key);
        if (!stored.isValid())
            continue;
        const Decoded &decoded = decodedAt(key, stored);
        if (decoded.record)
            sameKey.append(*decoded.record);
    }
    return sameKey;
}

void OutboxStore::addToIndex(const QString &key)
{
    const QVariant stored = m_box.value(key);
    if (!stored.isValid())
        return;
    const Decoded &decoded = decodedAt(key, stored);
    if (!decoded.record) {
        m_unreadable.insert(key);
        return;
    }
    if (!decoded.record->dedupKey)
        return;
    const QString &dedupKey = *decoded.record->dedupKey;
    QStringList &keys = m_keysByDedupKey[dedupKey];
    keys.insert(std::lower_bound(keys.begin(), keys.end(), key), key);
    m_dedupKeyOf.insert(key, dedupKey);
}

void OutboxStore::dropFromIndex(const QString &key)
{
    m_unreadable.remove(key);
    const auto indexed = m_dedupKeyOf.constFind(key);
    if (indexed == m_dedupKeyOf.cend())
        return;
    const auto entry = m_keysByDedupKey.find(*indexed);
    if (entry != m_keysByDedupKey.end()) {
        entry->removeOne(key);
        if (entry->isEmpty())
            m_keysByDedupKey.erase(entry);
    }
    m_dedupKeyOf.erase(indexed);
}

void OutboxStore::onKeyChanged(const QString &key)
{
    dropFromIndex(key);
    if (m_box.contains(key))
        m_unindexed.insert(key);
    else
        m_unindexed.remove(key);
}

void OutboxStore::onCleared()
{
    m_keysByDedupKey.clear();
    m_dedupKeyOf.clear();
    m_unindexed.clear();
    m_unreadable.clear();
}

void OutboxStore::refreshIndex()
{
    const QSet<QString> changed = std::exchange(m_unindexed, {});
    for (const QString &key : changed)
        addToIndex(key);
}

QList<OutboxRecord> OutboxStore::readAll() const
{
    QList<OutboxRecord> records;
    records.reserve(m_box.size());
    forEachReadable([&records](const OutboxRecord &record) { records.append(record); });
    return records;
}

void OutboxStore::forEachReadable(const std::function<void(const OutboxRecord &)> &visit) const
{
    const QStringList keys = m_box.keys();
    for (const QString &key : keys) {
        const QVariant stored = m_box.value(key);
        if (!stored.isValid())
            continue;
        const Decoded &decoded = decodedAt(key, stored);
        if (decoded.record)
            visit(*decoded.record);
        else
            logUnreadable(key, decoded);
    }
    if (m_decoded.size() > keys.size()) {
        m_decoded.removeIf([this](const QHash<QString, Decoded>::iterator &entry) {
            return !m_box.contains(entry.key());
        });
    }
}

const OutboxStore::Decoded &OutboxStore::decodedAt(const QString &key, const QVariant &stored) const
{
    Decoded &decoded = m_decoded[key];
    const bool isText = stored.metaType() == QMetaType::fromType<QString>();
    const QString *text = isText ? static_cast<const QString *>(stored.constData()) : nullptr;
    // The box hands out the text it keeps, so an unchanged value shares its data.
    const bool unchanged =
        decoded.filled && text && (decoded.text.isSharedWith(*text) || decoded.text == *text);
    if (!unchanged) {
        decoded = Decoded();
        decoded.filled = isText;
        if (text)
            decoded.text = *text;
        try {
            decoded.record = decode(stored);
        } catch (const std::exception &error) {
            decoded.error = QString::fromUtf8(error.what());
        }
    }
    return decoded;
}

void OutboxStore::logUnreadable(const QString &key, const Decoded &decoded) const
{
    qCWarning(lcOutboxStore).noquote() << QStringLiteral("skip corrupt outbox record ") + key +
                                              QStringLiteral(": ") + decoded.error;
}

QList<OutboxRecord> OutboxStore::records(const QSet<OutboxStatus> &statuses,
                                         const std::optional<QString> &kind) const
{
    QList<OutboxRecord> selected;
    // Room for every record at once: growing a list this large step by step costs more than the
    // walk itself.
    selected.reserve(m_box.size());
    forEachReadable([&](const OutboxRecord &record) {
        if (statuses.contains(record.status) && (!kind || record.kind == *kind))
            selected.append(record);
    });
    // Records created at the same moment keep the box's key order.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const OutboxRecord &a, const OutboxRecord &b) {
                         return a.clientCreatedAt.isBefore(b.clientCreatedAt);
                     });
    return selected;
}

QList<OutboxRecord> OutboxStore::pendingSorted() const
{
    return records({OutboxStatus::pending});
}

QCoro::Task<void> OutboxStore::markDead(QString opId)
{
    const QVariant stored = m_box.value(opId);
    if (!stored.isValid())
        co_return;
    OutboxRecord record = decode(stored);
    record.status = OutboxStatus::dead;
    co_await write(std::move(record));
}

QCoro::Task<void> OutboxStore::purgeExpired(DateTime now)
{
    const LifetimeToken alive = lifetime();
    for (const OutboxRecord &record : readAll()) {
        if (!alive)
            co_return;
        if (isExpired(record, now))
            co_await remove(record.opId);
    }
}

} // namespace velmo
