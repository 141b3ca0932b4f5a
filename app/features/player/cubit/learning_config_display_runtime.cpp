#include "features/player/cubit/learning_config_display_runtime.h"

#include "features/player/cubit/learning_config_core.h"

namespace velmo {

namespace {

QCoro::Task<void> sendRate(TPlayerAdapter *adapter, double speed)
{
    co_await PlayerControlBoundary::runControlAction(
        *adapter, [adapter, speed] { return adapter->setRate(speed); }, false);
}

} // namespace

void LearningConfigDisplayRuntime::_applyPlaySpeedToCurrentAdapter(double speed)
{
    TPlayerAdapter *adapter = m_core.playLoopSession().adapter();
    if (!adapter)
        return;
    m_core.runDetached(sendRate(adapter, speed), QStringLiteral("play speed"));
}

void LearningConfigDisplayRuntime::_resetWatchPlayback()
{
    ++m_core.watchPlaybackGeneration;
    m_core.watchLastPosition.reset();
    m_core.watchPlaybackObserved = false;
}

} // namespace velmo
