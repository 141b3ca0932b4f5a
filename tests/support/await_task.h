#pragma once

// Runs a coroutine to its end in a nested event loop and gives its result, or rethrows what it
// threw; fails the test when it does not finish in time. The loop sleeps until the next event and
// ends the moment the task finishes; the time limit is only a safety net. Works for values
// without a default constructor, and for tasks that throw (QCoro::waitFor of this QCoro version
// waits forever on those).

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmo::testing {

namespace detail {
template<typename T>
struct Settled
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // The loop waiting for the task, ended when it finishes.
    QPointer<QEventLoop> waiting;

    void finish()
    {
        done = true;
        if (waiting)
            waiting->quit();
    }
};

template<typename T>
QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<Settled<T>> settled)
{
    try {
        settled->value.emplace(co_await std::move(task));
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->finish();
}

inline QCoro::Task<void> settleInto(QCoro::Task<void> task, std::shared_ptr<Settled<bool>> settled)
{
    try {
        co_await std::move(task);
        settled->value = true;
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->finish();
}

// Runs the event loop until the task settled or the time is up; true when it settled.
template<typename T>
bool waitForSettled(Settled<T> &settled, int timeoutMs)
{
    if (settled.done)
        return true;
    QEventLoop loop;
    settled.waiting = &loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    settled.waiting = nullptr;
    // What the task's end left for deletion goes now, as after a turn of the outer loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return settled.done;
}
} // namespace detail

// The task's value once it finished (its exception is rethrown); fails the test when it does not
// finish in time. Works for values without a default constructor, unlike QCoro::waitFor.
template<typename T>
T awaitTask(QCoro::Task<T> &&task, int timeoutMs = 10000)
{
    auto settled = std::make_shared<detail::Settled<T>>();
    detail::settleInto<T>(std::move(task), settled);
    if (!detail::waitForSettled(*settled, timeoutMs)) {
        ADD_FAILURE() << "the task did not finish";
        throw std::runtime_error("the task did not finish");
    }
    if (settled->error)
        std::rethrow_exception(settled->error);
    return std::move(*settled->value);
}

inline void awaitTask(QCoro::Task<void> &&task, int timeoutMs = 10000)
{
    auto settled = std::make_shared<detail::Settled<bool>>();
    detail::settleInto(std::move(task), settled);
    if (!detail::waitForSettled(*settled, timeoutMs)) {
        ADD_FAILURE() << "the task did not finish";
        throw std::runtime_error("the task did not finish");
    }
    if (settled->error)
        std::rethrow_exception(settled->error);
}

} // namespace velmo::testing
