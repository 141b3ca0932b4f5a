#pragma once

// A finished future, for writes that have nothing to do.

#include <QFuture>
#include <QPromise>

namespace velmo {

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace velmo
