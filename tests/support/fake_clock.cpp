#include "support/fake_clock.h"

namespace velmo::testing {

struct FakeClock::Entry
{
    std::function<void()> callback;
    std::chrono::nanoseconds interval{0};
    bool cancelled = false;
    bool done = false;
};

class FakeTimer final : public ScheduledTimer
{
public:
    FakeTimer(std::shared_ptr<FakeClock::Entry> entry)
        : m_entry(std::move(entry))
    {}
    ~FakeTimer() override { cancel(); }
    void cancel() override { m_entry->cancelled = true; }
    bool isActive() const override { return !m_entry->cancelled && !m_entry->done; }

private:
    std::shared_ptr<FakeClock::Entry> m_entry;
};

FakeClock::FakeClock(QDateTime start)
    : m_wall(std::move(start))
{}

FakeClock::~FakeClock()
{
    *m_alive = false;
}

std::unique_ptr<ScheduledTimer> FakeClock::schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->callback = std::move(callback);
    m_timers.emplace(
        std::make_pair(m_monotonic + std::max(delay, std::chrono::milliseconds(0)), m_nextId++),
        entry);
    return std::make_unique<FakeTimer>(entry);
}

std::unique_ptr<ScheduledTimer> FakeClock::schedulePeriodic(std::chrono::milliseconds interval,
                                                            std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->callback = std::move(callback);
    entry->interval = std::max<std::chrono::nanoseconds>(interval, std::chrono::milliseconds(1));
    m_timers.emplace(std::make_pair(m_monotonic + entry->interval, m_nextId++), entry);
    return std::make_unique<FakeTimer>(entry);
}

void FakeClock::advance(std::chrono::milliseconds duration)
{
    const std::chrono::nanoseconds target = m_monotonic + duration;
    std::weak_ptr<bool> alive = m_alive;
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        auto node = m_timers.extract(m_timers.begin());
        const auto due = node.key().first;
        std::shared_ptr<Entry> entry = node.mapped();
        if (entry->cancelled)
            continue;
        m_wall = m_wall.addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(due - m_monotonic).count());
        m_monotonic = due;
        if (entry->interval.count() > 0)
            m_timers.emplace(std::make_pair(due + entry->interval, m_nextId++), entry);
        else
            entry->done = true;
        auto callback = entry->callback; // the callback may cancel or destroy its own timer
        callback();
        if (alive.expired())
            return;
    }
    m_wall = m_wall.addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(target - m_monotonic).count());
    m_monotonic = target;
}

int FakeClock::pendingTimers() const
{
    int count = 0;
    for (const auto &[key, entry] : m_timers)
        count += entry->cancelled ? 0 : 1;
    return count;
}

std::optional<std::chrono::milliseconds> FakeClock::nextTimerDueIn() const
{
    for (const auto &[key, entry] : m_timers) {
        if (!entry->cancelled)
            return std::chrono::duration_cast<std::chrono::milliseconds>(key.first - m_monotonic);
    }
    return std::nullopt;
}

} // namespace velmo::testing
