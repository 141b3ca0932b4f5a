#pragma once

// Races a task against a time limit on the injectable clock. The result is the task's value when
// it completes in time and nothing when the limit passes first; the task itself is left to
// finish and its late value is dropped. An exception of the task in time is rethrown.
//
//     std::optional<bool> answer = co_await withTimeLimit(clock, 4s, probe());

#include "core/time/clock.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmo {

// What an operation throws when it gives up at its own time limit: a message naming the limit
// and the limit itself. Its text form is "TimeoutError after <ms> ms: <message>".
class TimeoutError : public std::exception
{
public:
    TimeoutError(QString message, std::chrono::milliseconds duration)
        : m_message(std::move(message))
        , m_duration(duration)
        , m_what(toString().toUtf8())
    {}

    const QString &message() const { return m_message; }
    std::chrono::milliseconds duration() const { return m_duration; }
    QString toString() const
    {
        return QStringLiteral("TimeoutError after ") + QString::number(m_duration.count()) +
               QStringLiteral(" ms: ") + m_message;
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::chrono::milliseconds m_duration;
    QByteArray m_what;
};

namespace time_limit_detail {

template<typename T>
struct RaceState
{
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    std::unique_ptr<ScheduledTimer> timer;

    void settle()
    {
        if (settled)
            return;
        settled = true;
        if (timer)
            timer->cancel();
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

template<typename T>
QCoro::Task<void> runInto(std::shared_ptr<RaceState<T>> state, QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (state->settled)
        co_return;
    state->value = std::move(value);
    state->error = error;
    state->settle();
}

template<typename T>
class RaceAwaiter
{
public:
    RaceAwaiter(std::shared_ptr<RaceState<T>> state, Clock &clock, std::chrono::milliseconds limit)
        : m_state(std::move(state))
        , m_clock(clock)
        , m_limit(limit)
    {}
    bool await_ready() const noexcept { return m_state->settled; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->waiter = handle;
        std::weak_ptr<RaceState<T>> weak = m_state;
        m_state->timer = m_clock.schedule(m_limit, [weak] {
            if (auto state = weak.lock(); state && !state->settled) {
                state->timedOut = true;
                state->settle();
            }
        });
    }
    std::optional<T> await_resume()
    {
        if (m_state->timedOut)
            return std::nullopt;
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(m_state->value);
    }

private:
    std::shared_ptr<RaceState<T>> m_state;
    Clock &m_clock;
    std::chrono::milliseconds m_limit;
};

} // namespace time_limit_detail

template<typename T>
QCoro::Task<std::optional<T>> withTimeLimit(Clock &clock, std::chrono::milliseconds limit,
                                            QCoro::Task<T> task)
{
    auto state = std::make_shared<time_limit_detail::RaceState<T>>();
    // Eager: a task that is already done settles the race before the timer starts.
    time_limit_detail::runInto<T>(state, std::move(task));
    co_return co_await time_limit_detail::RaceAwaiter<T>(state, clock, limit);
}

} // namespace velmo
