#pragma once

// The one entry through which the application queues and flushes learning events. Start-up and
// the per-user scope bind it to the signed-in account; repositories queue records; every trigger
// that should send them (start-up, account binding, resume, the server's return, sentence-snip
// changes) calls flush(). Without a bound account nothing is queued and flush() ends at once.
//
// The entry reaches the LearningSyncHub of the application root, bound to it for the root's
// life; used while no hub is bound, every operation throws RootNotReadyError (after a critical
// log line).
//
//     LearningSyncHub hub({&stores.boxes(), &client, &clock, sessionUserId});   // in the root
//     RootBinding<LearningSyncHub> binding(hub);
//     co_await LearningSync::bindUser(userStorage.getUserId());
//     LearningSync::flush();   // not awaited at start-up

#include "core/scope/root_binding.h"
#include "shared/sync/learning_sync_service.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

namespace learning_sync_detail {
struct SyncState;
std::shared_ptr<SyncState> state();
} // namespace learning_sync_detail

// Where the outboxes live and how they are sent, with the account bound now. Destroying it
// disposes the bound service; its records stay stored.
class LearningSyncHub
{
public:
    // Throws std::invalid_argument without boxes, a client or a clock.
    explicit LearningSyncHub(LearningSyncEnvironment environment);
    ~LearningSyncHub();
    LearningSyncHub(const LearningSyncHub &) = delete;
    LearningSyncHub &operator=(const LearningSyncHub &) = delete;

private:
    friend std::shared_ptr<learning_sync_detail::SyncState> learning_sync_detail::state();
    std::shared_ptr<learning_sync_detail::SyncState> m_state;
};

class LearningSync
{
public:
    LearningSync() = delete;

    // Binds the outbox of that account (an empty id or none unbinds); bindings run one at a time.
    // Binding the bound account again does nothing; another account disposes the bound service.
    static QCoro::Task<void> bindUser(std::optional<QString> userId);
    // Queues a copy stamped with the bound account. True only when it was stored and the same
    // account is still bound afterwards; false at once without a bound account.
    static QCoro::Task<bool> enqueue(OutboxRecord record);
    static QCoro::Task<LearningSyncFlushResult> flush();
    // The bound account's pending and dead records of that kind, oldest first.
    static QList<OutboxRecord> records(const QString &kind);
    static std::optional<json::Value> takeAcknowledgement(const QString &opId);

    static bool isBound();
    static std::optional<QString> boundUserId();
    static std::shared_ptr<LearningSyncService> boundService();
};

} // namespace velmo
