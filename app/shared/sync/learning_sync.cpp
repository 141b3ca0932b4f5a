#include "shared/sync/learning_sync.h"

#include <stdexcept>

namespace velmo {

namespace learning_sync_detail {

struct SyncState
{
    LearningSyncEnvironment environment;
    AsyncMutex bindLock;
    std::optional<QString> userId;
    std::shared_ptr<LearningSyncService> service;
    // The hub is gone: work still running leaves the state alone.
    bool closed = false;
};

// The bound hub's state, kept by the caller for as long as it works on it: a hub torn down
// meanwhile leaves the state to the work still running, marked closed.
std::shared_ptr<SyncState> state()
{
    return RootBinding<LearningSyncHub>::get("LearningSync").m_state;
}

} // namespace learning_sync_detail

using learning_sync_detail::state;
using learning_sync_detail::SyncState;

namespace {

QCoro::Task<void> bindUserOf(std::shared_ptr<SyncState> kept, std::optional<QString> userId)
{
    SyncState &sync = *kept;
    const AsyncMutex::Guard guard = co_await sync.bindLock.lock();
    if (sync.closed)
        co_return;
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
    std::shared_ptr<OutboxStore> store =
        co_await OutboxStore::openForUser(*sync.environment.boxes, *userId);
    if (sync.closed)
        co_return;
    sync.userId = userId;
    sync.service = std::make_shared<LearningSyncService>(std::move(store), sync.environment);
}

QCoro::Task<bool> enqueueOn(std::shared_ptr<SyncState> kept, OutboxRecord record)
{
    SyncState &sync = *kept;
    const std::shared_ptr<LearningSyncService> service = sync.service;
    if (!service || !sync.userId)
        co_return false;
    const QString userId = *sync.userId;
    record.userId = userId;
    const bool stored = co_await service->enqueue(std::move(record));
    co_return stored && !sync.closed && sync.service == service && sync.userId == userId;
}

QCoro::Task<LearningSyncFlushResult> flushOf(std::shared_ptr<LearningSyncService> service)
{
    if (!service)
        co_return LearningSyncFlushResult{};
    co_return co_await service->flush();
}

} // namespace

LearningSyncHub::LearningSyncHub(LearningSyncEnvironment environment)
    : m_state(std::make_shared<SyncState>())
{
    if (!environment.boxes || !environment.client || !environment.clock)
        throw std::invalid_argument("the learning outbox needs boxes, a client and a clock");
    m_state->environment = std::move(environment);
}

LearningSyncHub::~LearningSyncHub()
{
    m_state->closed = true;
    if (m_state->service)
        m_state->service->dispose();
    m_state->service.reset();
    m_state->userId.reset();
}

// The entry points find the bound hub before any work starts, so that an entry used without one
// fails at the call, awaited or not.
QCoro::Task<void> LearningSync::bindUser(std::optional<QString> userId)
{
    return bindUserOf(state(), std::move(userId));
}

QCoro::Task<bool> LearningSync::enqueue(OutboxRecord record)
{
    return enqueueOn(state(), std::move(record));
}

QCoro::Task<LearningSyncFlushResult> LearningSync::flush()
{
    return flushOf(state()->service);
}

QList<OutboxRecord> LearningSync::records(const QString &kind)
{
    const std::shared_ptr<LearningSyncService> service = state()->service;
    return service ? service->records(kind) : QList<OutboxRecord>();
}

std::optional<json::Value> LearningSync::takeAcknowledgement(const QString &opId)
{
    const std::shared_ptr<LearningSyncService> service = state()->service;
    return service ? service->takeAcknowledgement(opId) : std::nullopt;
}

bool LearningSync::isBound()
{
    return state()->service != nullptr;
}

std::optional<QString> LearningSync::boundUserId()
{
    return state()->userId;
}

std::shared_ptr<LearningSyncService> LearningSync::boundService()
{
    return state()->service;
}

} // namespace velmo
