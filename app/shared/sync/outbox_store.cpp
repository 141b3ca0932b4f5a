#include "shared/sync/outbox_store.h"

#include "core/async/await_commit.h"
#include "core/logging/log.h"
#include "shared/sync/sync_log.h"

#include <algorithm>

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
    if (userId.isEmpty())
        return QStringLiteral("guest");
    QString segment = userId;
    for (QChar &unit : segment) {
        const char16_t c = unit.unicode();
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!allowed)
            unit = QLatin1Char('_');
    }
    return segment;
}

QString OutboxStore::boxNameFor(const QString &userId)
{
    return kBoxPrefix + segmentFor(userId);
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
    QList<OutboxRecord> sameKey;
    forEachReadable([&](const OutboxRecord &stored) {
        if (stored.dedupKey == record.dedupKey)
            sameKey.append(stored);
    });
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
        if (decoded.record)
            visit(*decoded.record);
        else
            qCWarning(lcOutboxStore).noquote() << QStringLiteral("skip corrupt outbox record ") +
                                                      key + QStringLiteral(": ") + decoded.error;
    }
    if (m_decoded.size() > keys.size()) {
        m_decoded.removeIf([this](const QHash<QString, Decoded>::iterator &entry) {
            return !m_box.contains(entry.key());
        });
    }
}

QList<OutboxRecord> OutboxStore::records(const QSet<OutboxStatus> &statuses,
                                         const std::optional<QString> &kind) const
{
    QList<OutboxRecord> selected;
    for (OutboxRecord &record : readAll()) {
        if (statuses.contains(record.status) && (!kind || record.kind == *kind))
            selected.append(std::move(record));
    }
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
