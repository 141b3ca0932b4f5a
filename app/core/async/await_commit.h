#pragma once

// Awaiting a store's commit. Every local store acknowledges a write with a QFuture<void> that
// finishes once the write is committed (the preferences file replaced, the box transaction
// done), and every store and caller that waits for one goes through awaitCommit, so a failed or
// dropped commit reaches the caller one way:
//
//     co_await awaitCommit(preferences->setString(key, text));
//
// The store's error (PreferencesError, BoxError, ...) is rethrown; a write the store let go
// without committing it (its promise ended unfinished) throws CommitDroppedError. awaitCommit
// touches nothing but the future: the caller checks its own guard afterwards.

#include <QFuture>

#include <stdexcept>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace velmo {

class CommitDroppedError : public std::runtime_error
{
public:
    CommitDroppedError()
        : std::runtime_error("The write was dropped before it was committed")
    {}
};

inline QCoro::Task<void> awaitCommit(QFuture<void> commit)
{
    co_await commit;
    commit.waitForFinished(); // rethrows the store's failure
    if (commit.isCanceled())
        throw CommitDroppedError();
}

} // namespace velmo
