#pragma once

// The pause between two plays of a repeated sentence: it pauses the player, shows the remaining
// time in tenths of a second, and when the pause is over runs the pending seek-and-play. The
// pause is measured on the clock's monotonic reading, so a change of the computer's clock during
// a pause neither shortens nor lengthens it. Ticks come every 250 ms; a tick publishes only when
// the shown tenth changes.

#include "core/time/clock.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace velmo {

struct SingleSentenceCountdownFire
{
    bool operator==(const SingleSentenceCountdownFire &) const = default;
    QString toString() const;
};

size_t qHash(const SingleSentenceCountdownFire &record, size_t seed = 0) noexcept;

struct SingleSentenceCountdownUpdate
{
    double remainingSeconds = 0;

    bool operator==(const SingleSentenceCountdownUpdate &) const = default;
    QString toString() const;
};

size_t qHash(const SingleSentenceCountdownUpdate &record, size_t seed = 0) noexcept;

struct SingleSentenceCountdownHold
{
    bool operator==(const SingleSentenceCountdownHold &) const = default;
    QString toString() const;
};

size_t qHash(const SingleSentenceCountdownHold &record, size_t seed = 0) noexcept;

using SingleSentenceCountdownTick =
    std::variant<SingleSentenceCountdownFire, SingleSentenceCountdownUpdate,
                 SingleSentenceCountdownHold>;

QString toString(const SingleSentenceCountdownTick &tick);

// What one tick does: fire once nothing remains, hold while the shown tenth (`current`) is still
// right, otherwise update to the new tenth (halves round away from zero).
SingleSentenceCountdownTick decideSingleSentenceCountdownTick(std::optional<double> current,
                                                              int totalSeconds,
                                                              double elapsedSeconds);

class SingleSentenceCountdownTimer
{
public:
    static constexpr std::chrono::milliseconds kTick{250};

    using Position = std::chrono::microseconds;
    using Action = std::function<void()>;
    using FireAction = std::function<void(Position)>;

    struct Callbacks
    {
        std::function<bool()> isClosed;
        std::function<std::optional<double>()> readRemainingSeconds;
        std::function<void(std::optional<double>)> onRemainingSecondsChanged;
        std::function<void()> onCountdownStarted;
        std::function<void()> onCountdownStopped;
    };

    SingleSentenceCountdownTimer(Clock &clock, Callbacks callbacks);
    SingleSentenceCountdownTimer(const SingleSentenceCountdownTimer &) = delete;
    SingleSentenceCountdownTimer &operator=(const SingleSentenceCountdownTimer &) = delete;

    // Replaces any running pause. `pause` (optional) runs first and is marked as the countdown's
    // own; with `seconds` <= 0 `onFire` runs at once with `target`.
    void schedule(int seconds, Action pause, FireAction onFire, Position target);
    // Ends an active pause at once and runs its action; false when nothing was pending.
    bool resumeNow();
    void cancel(bool clearRemaining = true);
    // Re-arms the ticks of an active pause and ticks once at once.
    void resync();
    bool consumeLoopInitiatedPause();
    void clearLoopInitiatedPause() { m_loopInitiatedPause = false; }

    bool isActive() const { return m_startedAt.has_value(); }
    bool hasTimer() const { return m_timer != nullptr; }

private:
    void armTimer();
    void onTick(quint64 timerId);
    void cancelTimer(quint64 timerId);
    void clearPendingSeek();

    Clock &m_clock;
    Callbacks m_callbacks;
    std::unique_ptr<ScheduledTimer> m_timer;
    quint64 m_timerId = 0;
    std::optional<std::chrono::nanoseconds> m_startedAt;
    std::optional<int> m_totalSeconds;
    std::optional<Position> m_pendingSeekTarget;
    FireAction m_pendingSeek;
    bool m_loopInitiatedPause = false;
};

} // namespace velmo
