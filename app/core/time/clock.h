#pragma once

// The injectable clock and timer scheduler. Production code takes a Clock& and never reads the
// system time or starts a QTimer for a time-based rule itself, so tests run long waits in
// virtual time (tests/support/fake_clock.h).

#include <QDateTime>
#include <QElapsedTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace velmo {

// A scheduled callback; destroying or cancelling it stops the callback from running.
class ScheduledTimer
{
public:
    virtual ~ScheduledTimer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;

    // The wall-clock time, in UTC.
    virtual QDateTime now() const = 0;
    // A monotonic reading that never jumps with the wall clock.
    virtual std::chrono::nanoseconds monotonic() const = 0;
    // Runs `callback` once, after `delay`, on the calling thread's event loop.
    virtual std::unique_ptr<ScheduledTimer> schedule(std::chrono::milliseconds delay,
                                                     std::function<void()> callback) = 0;
    // Runs `callback` every `interval` until the timer is cancelled or destroyed.
    virtual std::unique_ptr<ScheduledTimer> schedulePeriodic(std::chrono::milliseconds interval,
                                                             std::function<void()> callback) = 0;
};

// The computer's clock: the system time, a monotonic reading from the moment it was made, and
// Qt timers on the calling thread. The application root makes the application's one; a program
// or test that wants real time makes its own.
class SystemClock final : public Clock
{
public:
    SystemClock() { m_monotonic.start(); }

    QDateTime now() const override;
    std::chrono::nanoseconds monotonic() const override;
    std::unique_ptr<ScheduledTimer> schedule(std::chrono::milliseconds delay,
                                             std::function<void()> callback) override;
    std::unique_ptr<ScheduledTimer> schedulePeriodic(std::chrono::milliseconds interval,
                                                     std::function<void()> callback) override;

private:
    QElapsedTimer m_monotonic;
};

// Stopwatch over a clock's monotonic reading.
class Stopwatch
{
public:
    explicit Stopwatch(const Clock &clock)
        : m_clock(&clock)
    {}
    void restart()
    {
        m_start = m_clock->monotonic();
        m_running = true;
    }
    bool isRunning() const { return m_running; }
    std::chrono::nanoseconds elapsed() const
    {
        return m_running ? m_clock->monotonic() - m_start : std::chrono::nanoseconds{};
    }

private:
    const Clock *m_clock;
    std::chrono::nanoseconds m_start{};
    bool m_running = false;
};

// `co_await sleepFor(clock, 2s)` inside a QCoro task. The awaiting coroutine must stay alive
// until the wait ends; owners guard what follows with a generation check.
class SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, std::chrono::milliseconds delay)
        : m_clock(clock)
        , m_delay(delay)
    {}
    bool await_ready() const noexcept { return m_delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_timer = m_clock.schedule(m_delay, [handle] { handle.resume(); });
    }
    void await_resume() noexcept {}

private:
    Clock &m_clock;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<ScheduledTimer> m_timer;
};

inline SleepAwaiter sleepFor(Clock &clock, std::chrono::milliseconds delay)
{
    return SleepAwaiter(clock, delay);
}

} // namespace velmo
