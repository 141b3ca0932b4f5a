#include "shared/sync/learning_sync.h"

namespace velmo {

namespace learning_sync_detail {

struct SyncState
{
    LearningSyncEnvironment environment;
    AsyncMutex bindLock;
    std::optional<QString> userId;
    std::shared_ptr<LearningSyncService> service;
};

SyncState &state()
{
    static SyncState *instance = new SyncState;
    return *instance;
}

} // namespace learning_sync_detail

using learning_sync_detail::state;
using learning_sync_detail::SyncState;

void LearningSync::configure(LearningSyncEnvironment environment)
{
    SyncState &sync = state();
    if (sync.service)
        sync.service->dispose();
    sync.service.reset();
    sync.userId.reset();
    sync.environment = std::move(environment);
}

QCoro::Task<void> LearningSync::bindUser(std::optional<QString> userId)
{
    SyncState &sync = state();
    const AsyncMutex::Guard guard = co_await sync.bindLock.lock();
    if (userId && userId->isEmpty())
        userId.reset();
    if (userId == sync.userId)
        co_return;
    if (sync.service) {
        sync.service->dispose();
        sync.service.reset();
    }
    sync.userId.reset();
    if (!userId)
        co_return;
    if (!sync.environment.boxes)
        throw std::logic_error("LearningSync is not configured");
    std::shared_ptr<OutboxStore> store = co_await OutboxStore::openForUser(*sync.environment.boxes, *userId);
    sync.userId = userId;
    sync.service = std::make_shared<LearningSyncService>(std::move(store), sync.environment);
}

QCoro::Task<bool> LearningSync::enqueue(OutboxRecord record)
{
    SyncState &sync = state();
    const std::shared_ptr<LearningSyncService> service = sync.service;
    if (!service || !sync.userId)
        co_return false;
    const QString userId = *sync.userId;
    record.userId = userId;
    const bool stored = co_await service->enqueue(std::move(record));
    co_return stored && sync.service == service && sync.userId == userId;
}

QCoro::Task<LearningSyncFlushResult> LearningSync::flush()
{
    const std::shared_ptr<LearningSyncService> service = state().service;
    if (!service)
        co_return LearningSyncFlushResult{};
    co_return co_await service->flush();
}

QList<OutboxRecord> LearningSync::records(const QString &kind)
{
    const std::shared_ptr<LearningSyncService> &service = state().service;
    return service ? service->records(kind) : QList<OutboxRecord>();
}

std::optional<json::Value> LearningSync::takeAcknowledgement(const QString &opId)
{
    const std::shared_ptr<LearningSyncService> &service = state().service;
    return service ? service->takeAcknowledgement(opId) : std::nullopt;
}

bool LearningSync::isBound()
{
    return state().service != nullptr;
}

std::optional<QString> LearningSync::boundUserId()
{
    return state().userId;
}

std::shared_ptr<LearningSyncService> LearningSync::boundService()
{
    return state().service;
}

} // namespace velmo
