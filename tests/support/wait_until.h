#pragma once

// Waiting in tests without naps: the event loop sleeps until an event arrives (a network answer,
// a timer, a queued call, a process's output) and the condition is checked after each one. The
// time limit is only a safety net. A condition that changes on another thread without an event
// to this one (a bare QFuture, say) needs something that posts one, such as a QFutureWatcher.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace velmo::testing {

// True once `condition` holds; false when it still does not after `timeoutMs`.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    // Wakes the wait at the deadline when nothing else does.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    limit.start(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
    }
    return condition();
}

} // namespace velmo::testing
