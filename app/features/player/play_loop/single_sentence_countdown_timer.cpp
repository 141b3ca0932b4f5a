#include "features/player/play_loop/single_sentence_countdown_timer.h"

#include "core/utils/record_hash.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmo {

VELMO_RECORD_HASH(SingleSentenceCountdownFire)
VELMO_RECORD_HASH(SingleSentenceCountdownUpdate)
VELMO_RECORD_HASH(SingleSentenceCountdownHold)

QString SingleSentenceCountdownFire::toString() const
{
    return QStringLiteral("SingleSentenceCountdownTick.fire()");
}

QString SingleSentenceCountdownUpdate::toString() const
{
    return QStringLiteral("SingleSentenceCountdownTick.update(remainingSeconds: ") +
           QString::number(remainingSeconds) + QLatin1Char(')');
}

QString SingleSentenceCountdownHold::toString() const
{
    return QStringLiteral("SingleSentenceCountdownTick.hold()");
}

QString toString(const SingleSentenceCountdownTick &tick)
{
    return std::visit([](const auto &value) { return value.toString(); }, tick);
}

SingleSentenceCountdownTick decideSingleSentenceCountdownTick(std::optional<double> current,
                                                              int totalSeconds,
                                                              double elapsedSeconds)
{
    const double total = double(totalSeconds);
    const double remaining = std::clamp(total - elapsedSeconds, 0.0, std::max(total, 0.0));
    if (remaining <= 0)
        return SingleSentenceCountdownFire{};
    const double shown = std::round(remaining * 10) / 10;
    if (current && std::abs(*current - shown) < 0.09)
        return SingleSentenceCountdownHold{};
    return SingleSentenceCountdownUpdate{shown};
}

SingleSentenceCountdownTimer::SingleSentenceCountdownTimer(Clock &clock, Callbacks callbacks)
    : m_clock(clock)
    , m_callbacks(std::move(callbacks))
{}

void SingleSentenceCountdownTimer::schedule(int seconds, Action pause, FireAction onFire,
                                            Position target)
{
    m_timer.reset();
    clearPendingSeek();
    if (pause) {
        m_loopInitiatedPause = true;
        pause();
    }
    if (seconds <= 0) {
        m_startedAt.reset();
        m_totalSeconds.reset();
        m_callbacks.onRemainingSecondsChanged(std::nullopt);
        m_callbacks.onCountdownStopped();
        if (onFire)
            onFire(target);
        return;
    }
    m_pendingSeekTarget = target;
    m_pendingSeek = std::move(onFire);
    m_totalSeconds = seconds;
    m_startedAt = m_clock.monotonic();
    m_callbacks.onRemainingSecondsChanged(double(seconds));
    armTimer();
    m_callbacks.onCountdownStarted();
}

bool SingleSentenceCountdownTimer::resumeNow()
{
    if (!m_startedAt || !m_pendingSeekTarget || !m_pendingSeek)
        return false;
    const Position target = *m_pendingSeekTarget;
    const FireAction action = m_pendingSeek;
    cancel(true);
    action(target);
    return true;
}

void SingleSentenceCountdownTimer::cancel(bool clearRemaining)
{
    m_timer.reset();
    m_startedAt.reset();
    clearPendingSeek();
    m_callbacks.onCountdownStopped();
    if (clearRemaining && !m_callbacks.isClosed() && m_callbacks.readRemainingSeconds())
        m_callbacks.onRemainingSecondsChanged(std::nullopt);
}

void SingleSentenceCountdownTimer::resync()
{
    if (!m_startedAt)
        return;
    armTimer();
    onTick(m_timerId);
}

bool SingleSentenceCountdownTimer::consumeLoopInitiatedPause()
{
    const bool mine = m_loopInitiatedPause;
    m_loopInitiatedPause = false;
    return mine;
}

void SingleSentenceCountdownTimer::armTimer()
{
    m_timer.reset();
    const quint64 id = ++m_timerId;
    m_timer = m_clock.schedulePeriodic(kTick, [this, id] { onTick(id); });
}

void SingleSentenceCountdownTimer::cancelTimer(quint64 timerId)
{
    if (timerId == m_timerId)
        m_timer.reset();
}

void SingleSentenceCountdownTimer::onTick(quint64 timerId)
{
    if (m_callbacks.isClosed()) {
        cancelTimer(timerId);
        return;
    }
    if (!m_startedAt || !m_totalSeconds || !m_pendingSeekTarget || !m_pendingSeek) {
        cancelTimer(timerId);
        return;
    }
    const auto elapsed = m_clock.monotonic() - *m_startedAt;
    const qint64 elapsedMs =
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 1000;
    const SingleSentenceCountdownTick tick = decideSingleSentenceCountdownTick(
        m_callbacks.readRemainingSeconds(), *m_totalSeconds, double(elapsedMs) / 1000.0);
    if (std::holds_alternative<SingleSentenceCountdownFire>(tick)) {
        cancelTimer(timerId);
        m_startedAt.reset();
        const Position target = *m_pendingSeekTarget;
        const FireAction action = m_pendingSeek;
        clearPendingSeek();
        m_callbacks.onRemainingSecondsChanged(std::nullopt);
        action(target);
        return;
    }
    if (const auto *update = std::get_if<SingleSentenceCountdownUpdate>(&tick))
        m_callbacks.onRemainingSecondsChanged(update->remainingSeconds);
}

void SingleSentenceCountdownTimer::clearPendingSeek()
{
    m_pendingSeekTarget.reset();
    m_pendingSeek = nullptr;
    m_totalSeconds.reset();
}

} // namespace velmo
