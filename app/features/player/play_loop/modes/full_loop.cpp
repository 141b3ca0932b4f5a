#include "features/player/play_loop/modes/full_loop.h"

#include "features/player/playback_runtime/runtime_text.h"

namespace velmo {

FullLoopTransition decideFullLoopCompletion(const FullLoopState &state)
{
    const int played = state.playedCount + 1;
    if (!state.targetCount || played < *state.targetCount)
        return {FullLoopState{played, state.targetCount}, true};
    return {FullLoopState{0, state.targetCount}, false};
}

QString toString(const FullLoopState &state)
{
    return runtime_text::RecordText(QLatin1String("FullLoopState("))
        .field(QLatin1String("playedCount"), state.playedCount)
        .field(QLatin1String("targetCount"), state.targetCount)
        .finish();
}

QString toString(const FullLoopTransition &transition)
{
    return runtime_text::RecordText(QLatin1String("FullLoopTransition("))
        .field(QLatin1String("next"), toString(transition.next))
        .field(QLatin1String("shouldRestart"), transition.shouldRestart)
        .finish();
}

} // namespace velmo
