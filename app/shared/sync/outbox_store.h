#pragma once

// The learning outbox of one account: a box of the box store named "learning_outbox_" + the
// account's segment, mapping each record's opId to its JSON text. The store sends nothing
// itself; it offers the queries and updates the sender needs. Every query reads the box afresh;
// a stored value that cannot be read is skipped and logged each time, and stays in the box. An
// upsert finds the records of its dedupKey through an index (dedupKey to the keys holding records
// of it), built when the store is made and kept current by the box's change signals, so it follows
// every change to the box whoever makes it (another store on the same box, the sender's deletions,
// a clear).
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
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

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

    // Builds the dedupKey index from what the box holds and follows the box's changes from then on.
    explicit OutboxStore(Box &box);
    OutboxStore(const OutboxStore &) = delete;
    OutboxStore &operator=(const OutboxStore &) = delete;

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
    // The records decoded so far, by key, with the text each was decoded from: a value whose text
    // is unchanged is not decoded again.
    struct Decoded
    {
        bool filled = false;
        QString text;
        std::optional<OutboxRecord> record;
        QString error;
    };

    // Calls `visit` with every readable record in the box's key order.
    void forEachReadable(const std::function<void(const OutboxRecord &)> &visit) const;
    QList<OutboxRecord> readAll() const;
    // The decoding of `stored`, the value under `key`, reused while its text is unchanged.
    const Decoded &decodedAt(const QString &key, const QVariant &stored) const;
    void logUnreadable(const QString &key, const Decoded &decoded) const;

    // The dedupKey index. A changed key leaves the index at once and is read again (from the
    // box as it then is) by the next upsert.
    void addToIndex(const QString &key);
    void dropFromIndex(const QString &key);
    void onKeyChanged(const QString &key);
    void onCleared();
    void refreshIndex();
    // The records of `dedupKey`, in the box's key order.
    QList<OutboxRecord> recordsOfDedupKey(const QString &dedupKey);

    Box &m_box;
    AsyncMutex m_lock;
    mutable QHash<QString, Decoded> m_decoded;
    // dedupKey -> the keys of the readable records of it, in the box's key order.
    QHash<QString, QStringList> m_keysByDedupKey;
    // Key -> its record's dedupKey, for every key in m_keysByDedupKey.
    QHash<QString, QString> m_dedupKeyOf;
    // Keys changed since they were last indexed.
    QSet<QString> m_unindexed;
    // Indexed keys whose value cannot be read: an upsert logs them as a walk would.
    QSet<QString> m_unreadable;
    // Ends the connections to the box's signals with the store.
    QObject m_boxListener;
    LifetimeGuard m_lifetime{"The outbox store"};
};

} // namespace velmo
