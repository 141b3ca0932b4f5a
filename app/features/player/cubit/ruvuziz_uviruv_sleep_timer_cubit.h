#pragma once

// The player's sleep timer: playback stops after a chosen time, or at the end of the current
// media. One holder per player route; every state it publishes also switches the learning
// holder's stop at the media's end, which is on exactly in the end-of-track mode.

#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "features/player/cubit/learning_config_cubit.h"
#include "features/player/cubit/ruvuziz_uviruv_cubit.h"
#include "shared/cubit/cubit.h"

#include <QMetaObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace velmo {

enum class RuvuzizUviruvSleepTimerMode { off, duration, endOfTrack };

QString valueName(RuvuzizUviruvSleepTimerMode mode);

struct RuvuzizUviruvSleepTimerState
{
    RuvuzizUviruvSleepTimerMode mode = RuvuzizUviruvSleepTimerMode::off;
    // The chosen time of a duration timer.
    std::optional<std::chrono::milliseconds> duration;
    // The time left when the state was published (not updated while counting).
    std::optional<std::chrono::milliseconds> remaining;

    bool operator==(const RuvuzizUviruvSleepTimerState &) const = default;
    // "RuvuzizUviruvSleepTimerState(mode: duration, duration: 900000ms, remaining: ...)".
    QString toString() const;
};

size_t qHash(const RuvuzizUviruvSleepTimerState &record, size_t seed = 0) noexcept;

class RuvuzizUviruvSleepTimerCubit : public Cubit<RuvuzizUviruvSleepTimerState>
{
    Q_OBJECT
public:
    // All three outlive the holder.
    RuvuzizUviruvSleepTimerCubit(RuvuzizUviruvCubit &ruvuzizUviruvCubit,
                                 LearningConfigCubit &learningConfigCubit, Clock &clock,
                                 QObject *parent = nullptr);
    ~RuvuzizUviruvSleepTimerCubit() override;

    // A positive duration starts a timer; zero or less clears it.
    void setSleepTimerDuration(std::chrono::milliseconds duration);
    // Ignored when enabling while a sentence, A-B or segment loop runs.
    void setSleepTimerToCurrentTrackEnd(bool enabled);
    void clearSleepTimer();
    // The time left of a duration timer; none in the other modes.
    std::optional<std::chrono::milliseconds> currentRemaining() const;

    void close() override;

Q_SIGNALS:
    // The end-of-track timer turned itself off because a loop was switched on.
    void endOfTrackAutoCancelled();

private:
    void publish(RuvuzizUviruvSleepTimerState next);
    void cancelTimer();
    QCoro::Task<void> elapse();
    void onSessionState();
    void onLearningState();

    RuvuzizUviruvCubit &m_session;
    LearningConfigCubit &m_learning;
    Clock &m_clock;
    std::unique_ptr<ScheduledTimer> m_timer;
    std::optional<std::chrono::nanoseconds> m_deadline;
    PlayLoopMode m_lastPlayLoopMode;
    QMetaObject::Connection m_sessionSubscription;
    QMetaObject::Connection m_stopSubscription;
    QMetaObject::Connection m_loopModeSubscription;
    LifetimeGuard m_lifetime{"The sleep timer"};
};

} // namespace velmo
