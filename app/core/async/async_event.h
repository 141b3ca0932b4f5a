#pragma once

// A point that coroutines wait at until something changes: notifyAll() resumes every coroutine
// waiting at that moment, in the order they arrived, and each checks its own condition again.
//
//     while (!exchange.isFinished())
//         co_await exchange.changed();   // changed() returns m_event.wait()
//
// A waiting coroutine must keep the event's owner alive (hold a shared pointer to it).

#include <coroutine>
#include <vector>

namespace velmo {

class AsyncEvent
{
public:
    class Awaiter
    {
    public:
        explicit Awaiter(AsyncEvent &event)
            : m_event(event)
        {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { m_event.m_waiters.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        AsyncEvent &m_event;
    };

    Awaiter wait() { return Awaiter(*this); }

    void notifyAll()
    {
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        for (std::coroutine_handle<> handle : waiters)
            handle.resume();
    }

    bool hasWaiters() const { return !m_waiters.empty(); }

private:
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace velmo
