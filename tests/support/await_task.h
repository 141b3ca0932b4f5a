#pragma once

// Runs a coroutine to its end in a nested event loop and gives its result, or rethrows what it
// threw; fails the test when it does not finish in time. Works for values without a default
// constructor, and for tasks that throw (QCoro::waitFor of this QCoro version waits forever on
// those).

#include <gtest/gtest.h>

#include <QTest>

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
};

template<typename T>
QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<Settled<T>> settled)
{
    try {
        settled->value.emplace(co_await std::move(task));
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->done = true;
}
} // namespace detail

// The task's value once it finished (its exception is rethrown); fails the test when it does not
// finish in time. Works for values without a default constructor, unlike QCoro::waitFor.
template<typename T>
T awaitTask(QCoro::Task<T> &&task, int timeoutMs = 10000)
{
    auto settled = std::make_shared<detail::Settled<T>>();
    detail::settleInto<T>(std::move(task), settled);
    if (!QTest::qWaitFor([&] { return settled->done; }, timeoutMs)) {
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
    [](QCoro::Task<void> running, std::shared_ptr<detail::Settled<bool>> out) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
            out->value = true;
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), settled);
    if (!QTest::qWaitFor([&] { return settled->done; }, timeoutMs)) {
        ADD_FAILURE() << "the task did not finish";
        throw std::runtime_error("the task did not finish");
    }
    if (settled->error)
        std::rethrow_exception(settled->error);
}

} // namespace velmo::testing
