#pragma once

// Runs a coroutine to its end in a nested event loop and gives its result, or throws what it
// threw. (QCoro::waitFor of this QCoro version waits forever on a task that throws.)

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmo::testing {

template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> running, std::exception_ptr *error) -> QCoro::Task<void> {
            try {
                co_await std::move(running);
            } catch (...) {
                *error = std::current_exception();
            }
        }(std::move(task), &failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> running, std::optional<T> *out, std::exception_ptr *error) -> QCoro::Task<void> {
            try {
                out->emplace(co_await std::move(running));
            } catch (...) {
                *error = std::current_exception();
            }
        }(std::move(task), &result, &failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace velmo::testing
