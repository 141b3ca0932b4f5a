#pragma once

// A mutual-exclusion lock for coroutines on one event loop: callers hold it one after another,
// in the order they asked for it. The lock counts as held from the moment a caller is queued
// until the last queued caller has released it.
//
//     const LifetimeToken alive = m_lifetime.token();
//     AsyncMutex::Guard guard = co_await m_lock.lock();
//     alive.throwIfGone();   // the owner may have gone while the caller waited
//     ... exclusive work with its own co_await points ...
//     // released when the guard goes out of scope, also when the work throws
//
// The next caller is resumed from the event loop, after the releasing coroutine has gone on, so a
// caller's own continuation runs before the next caller starts. Guards and waiting callers share
// the lock's state, so the lock may be destroyed with its owner while they exist: each waiting
// caller still gets the lock in turn, and checks its owner's guard before touching the owner.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace velmo {

class AsyncMutex
{
    struct State
    {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

public:
    class Guard
    {
    public:
        Guard() = default;
        Guard(Guard &&other) noexcept
            : m_state(std::exchange(other.m_state, nullptr))
        {}
        Guard &operator=(Guard &&other) noexcept
        {
            if (this != &other) {
                unlock();
                m_state = std::exchange(other.m_state, nullptr);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { unlock(); }

        // Releases the lock now; the next queued caller takes it.
        void unlock()
        {
            if (std::shared_ptr<State> state = std::exchange(m_state, nullptr))
                AsyncMutex::release(state);
        }

    private:
        friend class AsyncMutex;
        explicit Guard(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}

        std::shared_ptr<State> m_state;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}
        bool await_ready() noexcept
        {
            if (m_state->locked)
                return false;
            m_state->locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
        Guard await_resume() noexcept { return Guard(m_state); }

    private:
        std::shared_ptr<State> m_state;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    // Completes with a guard once every earlier caller has released the lock.
    [[nodiscard]] Awaiter lock() { return Awaiter(m_state); }

    bool isLocked() const { return m_state->locked; }
    int waiting() const { return static_cast<int>(m_state->waiters.size()); }

private:
    static void release(const std::shared_ptr<State> &state)
    {
        if (state->waiters.empty()) {
            state->locked = false;
            return;
        }
        // The lock passes straight to the first waiter: nobody can take it in between.
        std::coroutine_handle<> next = state->waiters.front();
        state->waiters.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace velmo
