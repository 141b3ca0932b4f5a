#pragma once

// A clock in virtual time: advance() moves both readings and runs the timers that fall due, in
// order, each at its own due time; jumpWallClock() moves only the wall clock, as a user setting
// the computer's clock would.

#include "core/time/clock.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace velmo::testing {

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override { return m_wall; }
    std::chrono::nanoseconds monotonic() const override { return m_monotonic; }
    std::unique_ptr<ScheduledTimer> schedule(std::chrono::milliseconds delay,
                                             std::function<void()> callback) override;
    std::unique_ptr<ScheduledTimer> schedulePeriodic(std::chrono::milliseconds interval,
                                                     std::function<void()> callback) override;

    void advance(std::chrono::milliseconds duration);
    void jumpWallClock(std::chrono::milliseconds jump) { m_wall = m_wall.addMSecs(jump.count()); }
    // Timers that are scheduled and not yet run or cancelled.
    int pendingTimers() const;
    // How far ahead the next such timer is due, if there is one.
    std::optional<std::chrono::milliseconds> nextTimerDueIn() const;

private:
    struct Entry;
    friend class FakeTimer;

    QDateTime m_wall;
    std::chrono::nanoseconds m_monotonic{0};
    quint64 m_nextId = 0;
    // Keyed by (due time, scheduling order).
    std::map<std::pair<std::chrono::nanoseconds, quint64>, std::shared_ptr<Entry>> m_timers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmo::testing
