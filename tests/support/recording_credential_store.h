#pragma once

// An in-memory stand-in for the system's credential store. Every operation completes on a later
// turn of the event loop, like the real store, and is recorded as "read <key>", "write <key>" or
// "remove <key>". With `failing` set, operations throw CredentialStoreError.

#include "shared/storage/credential_store.h"

#include <QMap>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace velmo::testing {

class RecordingCredentialStore final : public CredentialStore
{
public:
    QMap<QString, QString> entries;
    QStringList operations;
    bool failing = false;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await nextTurn();
        operations.append(QStringLiteral("read ") + key);
        failIfAsked();
        if (!entries.contains(key))
            co_return std::nullopt;
        co_return entries.value(key);
    }

    QCoro::Task<void> write(QString key, QString secret) override
    {
        co_await nextTurn();
        operations.append(QStringLiteral("write ") + key);
        failIfAsked();
        entries.insert(key, secret);
    }

    QCoro::Task<void> remove(QString key) override
    {
        co_await nextTurn();
        operations.append(QStringLiteral("remove ") + key);
        failIfAsked();
        entries.remove(key);
    }

private:
    static QCoro::Task<void> nextTurn()
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
    }

    void failIfAsked() const
    {
        if (failing)
            throw CredentialStoreError(QStringLiteral("the credential store is locked"));
    }
};

} // namespace velmo::testing
