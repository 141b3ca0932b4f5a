#include "shared/storage/credential_store.h"

#include "core/logging/log.h"
#include "shared/storage/storage_log.h"

#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace velmo {

// Named rather than anonymous: coroutine frames hold these types.
namespace credential_detail {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, DeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<Job, DeleteLater> job(new Job(service));
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

QString describe(const QKeychain::Job &job)
{
    return QStringLiteral("%1 (error %2)").arg(job.errorString()).arg(int(job.error()));
}

// Finishes the promise however the operation ends.
struct FinishOnExit
{
    std::shared_ptr<QPromise<void>> promise;
    ~FinishOnExit() { promise->finish(); }
};

void logFailure(const QString &event, const QString &key, const std::exception &error)
{
    qCWarning(lcStorage).noquote()
        << logEvent(event, {{QStringLiteral("key"), key},
                            {QStringLiteral("error"), QString::fromUtf8(error.what())}});
}

} // namespace credential_detail

using namespace credential_detail;

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw CredentialStoreError(
            QStringLiteral("Cannot read the credential \"%1\": %2").arg(key, describe(*job)));
    co_return job->textData();
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw CredentialStoreError(
            QStringLiteral("Cannot store the credential \"%1\": %2").arg(key, describe(*job)));
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw CredentialStoreError(
            QStringLiteral("Cannot delete the credential \"%1\": %2").arg(key, describe(*job)));
}

std::pair<QFuture<void>, std::shared_ptr<QPromise<void>>> SecretStore::enqueue()
{
    auto mine = std::make_shared<QPromise<void>>();
    mine->start();
    QFuture<void> previous = m_tail;
    m_tail = mine->future();
    return {previous, mine};
}

QCoro::Task<void> SecretStore::load(QString key)
{
    const LifetimeToken alive = m_lifetime.token();
    auto [previous, mine] = enqueue();
    FinishOnExit finish{mine};
    co_await previous;
    if (!alive)
        co_return;
    try {
        const std::optional<QString> secret = co_await m_backend.read(key);
        if (!alive)
            co_return;
        if (secret) {
            m_values.insert(key, *secret);
            m_absent.remove(key);
        } else {
            m_values.remove(key);
            m_absent.insert(key);
        }
    } catch (const std::exception &error) {
        if (alive)
            m_absent.remove(key);
        logFailure(QStringLiteral("credential_read_failed"), key, error);
    }
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<void> SecretStore::write(QString key, QString secret)
{
    const std::optional<QString> earlier = value(key);
    if (earlier == secret)
        co_return;
    m_values.insert(key, secret);
    const LifetimeToken alive = m_lifetime.token();
    auto [previous, mine] = enqueue();
    FinishOnExit finish{mine};
    co_await previous;
    alive.throwIfGone();
    try {
        co_await m_backend.write(key, secret);
        if (alive)
            m_absent.remove(key);
    } catch (...) {
        // Whether the entry exists is unknown now. Memory goes back to what it held, unless the
        // store is gone meanwhile.
        if (alive)
            m_absent.remove(key);
        if (alive && value(key) == secret) {
            if (earlier)
                m_values.insert(key, *earlier);
            else
                m_values.remove(key);
        }
        throw;
    }
}

QCoro::Task<void> SecretStore::remove(QString key)
{
    m_values.remove(key);
    const LifetimeToken alive = m_lifetime.token();
    auto [previous, mine] = enqueue();
    FinishOnExit finish{mine};
    co_await previous;
    alive.throwIfGone();
    try {
        co_await m_backend.remove(key);
    } catch (...) {
        if (alive)
            m_absent.remove(key);
        throw;
    }
    if (alive)
        m_absent.insert(key);
}

} // namespace velmo
