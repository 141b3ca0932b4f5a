#pragma once

// The learning outbox of one account: a box of the box store named "learning_outbox_" + the
// account's segment, mapping each record's opId to its JSON text. The store sends nothing
// itself; it offers the queries and updates the sender needs. Every query reads the box afresh;
// a stored value that cannot be read is skipped and logged each time, and stays in the box.
//
// Writes complete once committed to the box file, so a record acknowledged as stored survives a
// crash; deletions take effect at once and are committed with the turn's transaction. Upserts
// are serialised by the store's own lock; the other updates do not take it. An update whose store
// or box goes while it waits throws OwnerGoneError; a purge stops quietly.

#include "core/async/async_mutex.h"
#include "core/async/lifetime_guard.h"
#include "shared/storage/box_store.h"
#include "shared/sync/outbox_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class OutboxStore
{
public:
    // Records of a retention other than durable are dropped once older than this.
    static constexpr qint64 kBestEffortMaxAgeSeconds = 72 * 60 * 60;

    // Opens (or creates) the box of the account's segment on `boxes`. Throws BoxError.
    static QCoro::Task<std::shared_ptr<OutboxStore>> openForUser(BoxStore &boxes, QString userId);
    // The account id with every UTF-16 unit outside A-Z, a-z, 0-9, "_" and "-" replaced by "_";
    // "guest" for an empty id.
    static QString segmentFor(const QString &userId);
    // "learning_outbox_" + the segment.
    static QString boxNameFor(const QString &userId);

    explicit OutboxStore(Box &box)
        : m_box(box)
    {}

    Box &box() const { return m_box; }
    // Ends when the store or its box goes.
    LifetimeToken lifetime() const { return m_lifetime.token().with(m_box.lifetime()); }

    // Puts the record's JSON under its opId, replacing what is stored there.
    QCoro::Task<void> write(OutboxRecord record);
    // Stores a record under the dedup rule, under the store's lock: a record with a dedupKey is
    // dropped when a stored record of that key is strictly newer; otherwise it is written and
    // every other record of the key is deleted.
    QCoro::Task<void> upsertByDedupKey(OutboxRecord record);
    QCoro::Task<void> remove(QString opId);

    // The readable records whose status is in `statuses` (and of that kind when given), oldest
    // first by clientCreatedAt.
    QList<OutboxRecord> records(const QSet<OutboxStatus> &statuses,
                                const std::optional<QString> &kind = std::nullopt) const;
    QList<OutboxRecord> pendingSorted() const;

    // Rewrites the stored record with status dead, every other field as stored. Nothing happens
    // when no value is stored; a value that cannot be read throws its decoding error.
    QCoro::Task<void> markDead(QString opId);
    // Deletes every record not durable whose clientCreatedAt lies more than 72 hours before `now`.
    QCoro::Task<void> purgeExpired(DateTime now);

private:
    // Calls `visit` with every readable record in the box's key order.
    void forEachReadable(const std::function<void(const OutboxRecord &)> &visit) const;
    QList<OutboxRecord> readAll() const;

    // The records decoded by the last walk, by key, with the text each was decoded from: a value
    // whose text is unchanged is not decoded again.
    struct Decoded
    {
        bool filled = false;
        QString text;
        std::optional<OutboxRecord> record;
        QString error;
    };

    Box &m_box;
    AsyncMutex m_lock;
    mutable QHash<QString, Decoded> m_decoded;
    LifetimeGuard m_lifetime{"The outbox store"};
};

} // namespace velmo
