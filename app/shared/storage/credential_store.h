#pragma once

// Secrets in the operating system's credential store (Windows Credential Manager; the Secret
// Service on Linux), never in a plain file.
//
// `CredentialStore` is the asynchronous store itself; `SecretStore` keeps the entries the
// application loaded this run in memory, so that they read synchronously, and writes through.

#include "core/async/lifetime_guard.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmo {

class CredentialStoreError : public std::runtime_error
{
public:
    explicit CredentialStoreError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
};

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // The secret under `key`, or nothing. Throws CredentialStoreError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws CredentialStoreError.
    virtual QCoro::Task<void> write(QString key, QString secret) = 0;
    // An absent entry is not an error. Throws CredentialStoreError.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The system's credential store through QtKeychain, every entry under one service name.
class KeychainCredentialStore final : public CredentialStore
{
public:
    static constexpr char kDefaultService[] = "Velmorakinto";

    explicit KeychainCredentialStore(QString service = QLatin1String(kDefaultService));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

// The credential store's entries loaded this run. Writes change memory at once and then the
// credential store, one operation after another in call order. Operations still waiting when the
// store is destroyed end without touching it: a load quietly, a write or removal with
// OwnerGoneError. The backend must outlive the store.
class SecretStore
{
public:
    explicit SecretStore(CredentialStore &backend)
        : m_backend(backend)
    {}

    // Reads the entry into memory. A failure is logged and leaves the entry absent.
    QCoro::Task<void> load(QString key);
    std::optional<QString> value(const QString &key) const;
    // True when the credential store was last found not to hold the entry (a load found nothing
    // or a removal succeeded) and no write reached it since. False while that is unknown, as after
    // a failed load.
    bool isKnownAbsent(const QString &key) const { return m_absent.contains(key); }
    // Writing the value memory already holds does nothing. On failure memory returns to its
    // earlier value and the CredentialStoreError is thrown.
    QCoro::Task<void> write(QString key, QString secret);
    QCoro::Task<void> remove(QString key);

    // Ends when the store is destroyed.
    LifetimeToken lifetime() const { return m_lifetime.token(); }

private:
    // The previous operation's future and this one's promise.
    std::pair<QFuture<void>, std::shared_ptr<QPromise<void>>> enqueue();

    CredentialStore &m_backend;
    QHash<QString, QString> m_values;
    // Updated as operations complete, which is in call order.
    QSet<QString> m_absent;
    QFuture<void> m_tail;
    LifetimeGuard m_lifetime{"The secret store"};
};

} // namespace velmo
