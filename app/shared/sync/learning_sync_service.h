#pragma once

// The sending side of one account's learning outbox: stores queued records in the account's
// OutboxStore and replays them to the server, oldest first, one flush at a time.
//
// - A flush runs drains under the flush lock; a drain that went through while records arrived
//   meanwhile is followed by another one.
// - A network failure, a server error or a refused session stops the drain at that record
//   without counting an attempt; a rejection counts one and the drain goes on; the 12th
//   rejection marks the record dead.
// - A record whose account is not the signed-in session's account is never sent; it stays
//   queued for its own account.

#include "core/api_client/api_client.h"
#include "core/async/async_mutex.h"
#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "shared/sync/outbox_store.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmo {

// The completion value of a flush.
struct LearningSyncFlushResult
{
    // Records still pending once the flush ended.
    qsizetype pendingCount = 0;
};

// What the outbox is built from; the first three are required.
struct LearningSyncEnvironment
{
    // Where the accounts' outbox boxes live.
    BoxStore *boxes = nullptr;
    // Sends the records.
    ApiClient *client = nullptr;
    // The purge age is measured on it.
    Clock *clock = nullptr;
    // The account of the session requests are sent with; nothing while nobody is signed in.
    std::function<std::optional<QString>()> sessionUserId;
};

class LearningSyncService : public std::enable_shared_from_this<LearningSyncService>
{
public:
    static constexpr int kMaxAttempts = 12;
    static constexpr int kMaxAcknowledgements = 256;

    // Throws std::invalid_argument without a client or a clock.
    LearningSyncService(std::shared_ptr<OutboxStore> store, LearningSyncEnvironment environment);

    OutboxStore &store() const { return *m_store; }
    bool isDisposed() const { return m_lifetime.isReleased(); }

    // Stores the record (lastWriteWins ones by their dedup key); true unless disposed before or
    // meanwhile. Does not wait for a running flush, which drains once more for it.
    QCoro::Task<bool> enqueue(OutboxRecord record);
    QCoro::Task<LearningSyncFlushResult> flush();
    // Pending and dead records of that kind, oldest first.
    QList<OutboxRecord> records(const QString &kind) const;
    // Removes and gives the server's answer kept for that operation.
    std::optional<json::Value> takeAcknowledgement(const QString &opId);
    // Stops the service: its drain ends before the next record; the records stay stored.
    void dispose() { m_lifetime.release(); }

private:
    enum class SendOutcome { ok, networkUnreachable, serverError, unauthorized, serverRejected };
    struct SendResult
    {
        SendOutcome outcome = SendOutcome::ok;
        json::Value data;
    };

    static QCoro::Task<LearningSyncFlushResult> runFlush(std::shared_ptr<LearningSyncService> self);
    // True when the drain went through to its end.
    static QCoro::Task<bool> drain(std::shared_ptr<LearningSyncService> self);
    QCoro::Task<SendResult> send(const OutboxRecord &record) const;
    ApiClient &client() const;
    bool isForSessionAccount(const OutboxRecord &record) const;
    void keepAcknowledgement(const QString &opId, json::Value data);

    std::shared_ptr<OutboxStore> m_store;
    LearningSyncEnvironment m_environment;
    AsyncMutex m_flushLock;
    QList<std::pair<QString, json::Value>> m_acknowledgements;
    bool m_arrived = false;
    // Released by dispose(). Running work keeps the service alive through a shared pointer and
    // checks this guard (with the store's) after every wait.
    LifetimeGuard m_lifetime{"The learning sync service"};
};

} // namespace velmo
