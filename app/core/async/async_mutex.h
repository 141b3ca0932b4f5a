#pragma once

// A mutual-exclusion lock for coroutines on one event loop: callers hold it one after another,
// in the order they asked for it. The lock counts as held from the moment a caller is queued
// until the last queued caller has released it.
//
//     AsyncMutex::Guard guard = co_await m_lock.lock();
//     ... exclusive work with its own co_await points ...
//     // released when the guard goes out of scope, also when the work throws
//
// The next caller is resumed from the event loop, after the releasing coroutine has gone on, so a
// caller's own continuation runs before the next caller starts. A waiting coroutine must keep the
// lock's owner alive (hold a shared pointer to it).

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <utility>

namespace velmo {

class AsyncMutex
{
public:
    class Guard
    {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex *mutex) : m_mutex(mutex) {}
        Guard(Guard &&other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard &operator=(Guard &&other) noexcept
        {
            if (this != &other) {
                unlock();
                m_mutex = std::exchange(other.m_mutex, nullptr);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { unlock(); }

        // Releases the lock now; the next queued caller takes it.
        void unlock()
        {
            if (AsyncMutex *mutex = std::exchange(m_mutex, nullptr))
                mutex->release();
        }

    private:
        AsyncMutex *m_mutex = nullptr;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(AsyncMutex &mutex) : m_mutex(mutex) {}
        bool await_ready() noexcept
        {
            if (m_mutex.m_locked)
                return false;
            m_mutex.m_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { m_mutex.m_waiters.push_back(handle); }
        Guard await_resume() noexcept { return Guard(&m_mutex); }

    private:
        AsyncMutex &m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    // Completes with a guard once every earlier caller has released the lock.
    [[nodiscard]] Awaiter lock() { return Awaiter(*this); }

    bool isLocked() const { return m_locked; }
    int waiting() const { return static_cast<int>(m_waiters.size()); }

private:
    void release()
    {
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        // The lock passes straight to the first waiter: nobody can take it in between.
        std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace velmo
