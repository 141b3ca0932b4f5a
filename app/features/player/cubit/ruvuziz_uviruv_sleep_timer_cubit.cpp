#include "features/player/cubit/ruvuziz_uviruv_sleep_timer_cubit.h"

#include "core/utils/record_hash.h"

#include <exception>
#include <variant>

namespace velmo {

VELMO_RECORD_HASH(RuvuzizUviruvSleepTimerState)

namespace detail {

// The pause the sleep timer asks of the media session when it runs out.
PlayerControlBoundary::Action sleepTimerPauseAction(RuvuzizUviruvCubit *session)
{
    return [session] { return session->pause(); };
}

} // namespace detail

namespace {

QString durationText(const std::optional<std::chrono::milliseconds> &value)
{
    return value ? QString::number(value->count()) + QStringLiteral("ms") : QStringLiteral("null");
}

bool isRangeLoop(PlayLoopMode mode)
{
    return mode != PlayLoopMode::none && mode != PlayLoopMode::full;
}

} // namespace

QString valueName(RuvuzizUviruvSleepTimerMode mode)
{
    switch (mode) {
    case RuvuzizUviruvSleepTimerMode::off:
        return QStringLiteral("off");
    case RuvuzizUviruvSleepTimerMode::duration:
        return QStringLiteral("duration");
    case RuvuzizUviruvSleepTimerMode::endOfTrack:
        return QStringLiteral("endOfTrack");
    }
    return QStringLiteral("off");
}

QString RuvuzizUviruvSleepTimerState::toString() const
{
    return QStringLiteral("RuvuzizUviruvSleepTimerState(mode: ") + valueName(mode) +
           QStringLiteral(", duration: ") + durationText(duration) +
           QStringLiteral(", remaining: ") + durationText(remaining) + QLatin1Char(')');
}

RuvuzizUviruvSleepTimerCubit::RuvuzizUviruvSleepTimerCubit(RuvuzizUviruvCubit &ruvuzizUviruvCubit,
                                                           LearningConfigCubit &learningConfigCubit,
                                                           Clock &clock, QObject *parent)
    : Cubit<RuvuzizUviruvSleepTimerState>(RuvuzizUviruvSleepTimerState{}, parent)
    , m_session(ruvuzizUviruvCubit)
    , m_learning(learningConfigCubit)
    , m_clock(clock)
    , m_lastPlayLoopMode(learningConfigCubit.state().playLoopMode)
{
    m_sessionSubscription = connect(&m_session, &CubitBase::stateChanged, this,
                                    &RuvuzizUviruvSleepTimerCubit::onSessionState);
    m_stopSubscription =
        connect(&m_learning, &LearningConfigCubit::stoppedAtMediaEnd, this, [this] {
            if (state().mode == RuvuzizUviruvSleepTimerMode::endOfTrack)
                elapse();
        });
    m_loopModeSubscription = connect(&m_learning, &CubitBase::stateChanged, this,
                                     &RuvuzizUviruvSleepTimerCubit::onLearningState);
}

RuvuzizUviruvSleepTimerCubit::~RuvuzizUviruvSleepTimerCubit()
{
    if (!isClosed())
        close();
}

void RuvuzizUviruvSleepTimerCubit::publish(RuvuzizUviruvSleepTimerState next)
{
    const bool endOfTrack = next.mode == RuvuzizUviruvSleepTimerMode::endOfTrack;
    emitState(std::move(next));
    m_learning.setStopAtMediaEnd(endOfTrack);
}

void RuvuzizUviruvSleepTimerCubit::cancelTimer()
{
    m_timer.reset();
    m_deadline.reset();
}

void RuvuzizUviruvSleepTimerCubit::setSleepTimerDuration(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0) {
        clearSleepTimer();
        return;
    }
    cancelTimer();
    m_deadline = m_clock.monotonic() + duration;
    m_timer = m_clock.schedule(duration, [this] { elapse(); });
    publish({RuvuzizUviruvSleepTimerMode::duration, duration, duration});
}

void RuvuzizUviruvSleepTimerCubit::setSleepTimerToCurrentTrackEnd(bool enabled)
{
    if (enabled && isRangeLoop(m_learning.state().playLoopMode))
        return;
    cancelTimer();
    publish({enabled ? RuvuzizUviruvSleepTimerMode::endOfTrack : RuvuzizUviruvSleepTimerMode::off,
             std::nullopt, std::nullopt});
}

void RuvuzizUviruvSleepTimerCubit::clearSleepTimer()
{
    cancelTimer();
    if (state().mode != RuvuzizUviruvSleepTimerMode::off)
        publish({});
}

std::optional<std::chrono::milliseconds> RuvuzizUviruvSleepTimerCubit::currentRemaining() const
{
    if (state().mode != RuvuzizUviruvSleepTimerMode::duration)
        return std::nullopt;
    if (!m_deadline)
        return state().remaining;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*m_deadline - m_clock.monotonic());
    return left.count() < 0 ? std::chrono::milliseconds(0) : left;
}

QCoro::Task<void> RuvuzizUviruvSleepTimerCubit::elapse()
{
    cancelTimer();
    if (state().mode != RuvuzizUviruvSleepTimerMode::off)
        publish({});
    m_learning.cancelPendingLoopResume();
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await m_session.runControlAction(detail::sleepTimerPauseAction(&m_session), false);
    } catch (const std::exception &error) {
        if (alive && !isClosed())
            addError(QStringLiteral("sleep timer pause: ") + QString::fromUtf8(error.what()));
    }
}

void RuvuzizUviruvSleepTimerCubit::onSessionState()
{
    const RuvuzizUviruvState &session = m_session.state();
    if (std::holds_alternative<RuvuzizUviruvInitialState>(session) ||
        std::holds_alternative<RuvuzizUviruvLoadingState>(session)) {
        clearSleepTimer();
    }
}

void RuvuzizUviruvSleepTimerCubit::onLearningState()
{
    const PlayLoopMode mode = m_learning.state().playLoopMode;
    if (mode == m_lastPlayLoopMode)
        return;
    m_lastPlayLoopMode = mode;
    if (state().mode == RuvuzizUviruvSleepTimerMode::endOfTrack && isRangeLoop(mode)) {
        publish({});
        Q_EMIT endOfTrackAutoCancelled();
    }
}

void RuvuzizUviruvSleepTimerCubit::close()
{
    if (isClosed())
        return;
    cancelTimer();
    disconnect(m_sessionSubscription);
    disconnect(m_stopSubscription);
    disconnect(m_loopModeSubscription);
    Cubit<RuvuzizUviruvSleepTimerState>::close();
}

} // namespace velmo
