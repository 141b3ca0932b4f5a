#include "shared/sync/learning_sync_service.h"

#include "core/logging/log.h"
#include "shared/sync/sync_log.h"

#include <stdexcept>

namespace velmo {

namespace {

json::Value sameData(const json::Value &data)
{
    return data;
}

void logHeldRecord(const OutboxRecord &record)
{
    qCDebug(lcLearningSyncService).noquote() << logEvent(
        QStringLiteral("outbox_record_held_for_account"), {{QStringLiteral("opId"), record.opId}});
}

void logDeadRecord(const OutboxRecord &record)
{
    qCWarning(lcLearningSyncService).noquote()
        << QStringLiteral("outbox record dead after %1 attempts: %2 %3")
               .arg(record.attempts)
               .arg(record.kind, record.opId);
}

bool keepsAcknowledgement(const QString &kind)
{
    return kind == QLatin1String("sentenceSnip") || kind == QLatin1String("sentenceSnipNote");
}

} // namespace

LearningSyncService::LearningSyncService(std::shared_ptr<OutboxStore> store,
                                         LearningSyncEnvironment environment)
    : m_store(std::move(store))
    , m_environment(std::move(environment))
{
    if (!m_environment.client || !m_environment.clock)
        throw std::invalid_argument("the learning outbox needs a client and a clock");
}

ApiClient &LearningSyncService::client() const
{
    return *m_environment.client;
}

QCoro::Task<bool> LearningSyncService::enqueue(OutboxRecord record)
{
    if (isDisposed())
        co_return false;
    const auto self = shared_from_this();
    const LifetimeToken alive = m_lifetime.token().with(m_store->lifetime());
    if (record.semantics == OutboxSemantics::lastWriteWins)
        co_await m_store->upsertByDedupKey(std::move(record));
    else
        co_await m_store->write(std::move(record));
    if (!alive)
        co_return false;
    if (m_flushLock.isLocked())
        m_arrived = true;
    co_return true;
}

QCoro::Task<LearningSyncFlushResult> LearningSyncService::flush()
{
    if (isDisposed())
        return
            []() -> QCoro::Task<LearningSyncFlushResult> { co_return LearningSyncFlushResult{}; }();
    return runFlush(shared_from_this());
}

QCoro::Task<LearningSyncFlushResult>
LearningSyncService::runFlush(std::shared_ptr<LearningSyncService> self)
{
    const LifetimeToken storeAlive = self->m_store->lifetime();
    const LifetimeToken alive = self->m_lifetime.token().with(storeAlive);
    const AsyncMutex::Guard guard = co_await self->m_flushLock.lock();
    while (alive) {
        self->m_arrived = false;
        const bool wentThrough = co_await drain(self);
        if (!wentThrough || !self->m_arrived)
            break;
    }
    co_return LearningSyncFlushResult{storeAlive ? self->m_store->pendingSorted().size() : 0};
}

QCoro::Task<bool> LearningSyncService::drain(std::shared_ptr<LearningSyncService> self)
{
    OutboxStore &store = *self->m_store;
    const LifetimeToken alive = self->m_lifetime.token().with(store.lifetime());
    co_await store.purgeExpired(DateTime::fromQDateTime(self->m_environment.clock->now()));
    if (!alive)
        co_return false;
    const QList<OutboxRecord> pending = store.pendingSorted();
    for (OutboxRecord record : pending) {
        if (!alive)
            co_return false;
        if (!self->isForSessionAccount(record)) {
            logHeldRecord(record);
            continue;
        }
        SendResult result = co_await self->send(record);
        if (!alive)
            co_return false;
        switch (result.outcome) {
        case SendOutcome::ok:
            if (keepsAcknowledgement(record.kind) && !result.data.is_null())
                self->keepAcknowledgement(record.opId, std::move(result.data));
            co_await store.remove(record.opId);
            break;
        case SendOutcome::networkUnreachable:
        case SendOutcome::serverError:
        case SendOutcome::unauthorized:
            co_return false;
        case SendOutcome::serverRejected:
            record.attempts += 1;
            if (record.attempts < kMaxAttempts) {
                co_await store.write(record);
            } else {
                co_await store.markDead(record.opId);
                logDeadRecord(record);
            }
            break;
        }
    }
    co_return true;
}

bool LearningSyncService::isForSessionAccount(const OutboxRecord &record) const
{
    if (!m_environment.sessionUserId)
        return true;
    const std::optional<QString> sessionUser = m_environment.sessionUserId();
    return sessionUser && *sessionUser == record.userId;
}

QCoro::Task<LearningSyncService::SendResult>
LearningSyncService::send(const OutboxRecord &record) const
{
    const json::Value body(record.payload.object());
    ApiClient &api = client();
    std::optional<ApiResult<json::Value>> result;
    if (record.method == QLatin1String("PATCH")) {
        PatchOptions options;
        options.data = RequestBody::fromJson(body);
        result.emplace(
            co_await api.patch<json::Value>(record.endpoint, &sameData, std::move(options)));
    } else if (record.method == QLatin1String("PUT")) {
        result.emplace(
            co_await api.put<json::Value>(record.endpoint, RequestBody::fromJson(body), &sameData));
    } else {
        PostOptions options;
        options.data = RequestBody::fromJson(body);
        result.emplace(
            co_await api.post<json::Value>(record.endpoint, &sameData, std::move(options)));
    }
    if (const auto *success = result->successValue())
        co_return SendResult{SendOutcome::ok, success->data};
    switch (result->failure().reason) {
    case ApiFailureReason::networkUnreachable:
        co_return SendResult{SendOutcome::networkUnreachable, {}};
    case ApiFailureReason::serverError:
        co_return SendResult{SendOutcome::serverError, {}};
    case ApiFailureReason::unauthorized:
        co_return SendResult{SendOutcome::unauthorized, {}};
    case ApiFailureReason::serverRejected:
    case ApiFailureReason::unknown:
        break;
    }
    co_return SendResult{SendOutcome::serverRejected, {}};
}

void LearningSyncService::keepAcknowledgement(const QString &opId, json::Value data)
{
    for (auto &entry : m_acknowledgements) {
        if (entry.first == opId) {
            entry.second = std::move(data);
            return;
        }
    }
    m_acknowledgements.append({opId, std::move(data)});
    if (m_acknowledgements.size() > kMaxAcknowledgements)
        m_acknowledgements.removeFirst();
}

QList<OutboxRecord> LearningSyncService::records(const QString &kind) const
{
    return m_store->records({OutboxStatus::pending, OutboxStatus::dead}, kind);
}

std::optional<json::Value> LearningSyncService::takeAcknowledgement(const QString &opId)
{
    for (qsizetype i = 0; i < m_acknowledgements.size(); ++i) {
        if (m_acknowledgements.at(i).first == opId)
            return m_acknowledgements.takeAt(i).second;
    }
    return std::nullopt;
}

} // namespace velmo
