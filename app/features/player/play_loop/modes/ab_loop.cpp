#include "features/player/play_loop/modes/ab_loop.h"

#include "features/player/playback_runtime/runtime_text.h"

namespace velmo {

AbLoopTransition decideAbLoopReachedEnd(const AbLoopState &state)
{
    if (!state.targetCount)
        return {state, false, false};
    const int played = state.playedCount + 1;
    if (played < *state.targetCount)
        return {AbLoopState{played, state.targetCount}, true, false};
    return {AbLoopState{0, state.targetCount}, true, true};
}

QString toString(const AbLoopState &state)
{
    return runtime_text::RecordText(QLatin1String("AbLoopState("))
        .field(QLatin1String("playedCount"), state.playedCount)
        .field(QLatin1String("targetCount"), state.targetCount)
        .finish();
}

QString toString(const AbLoopTransition &transition)
{
    return runtime_text::RecordText(QLatin1String("AbLoopTransition("))
        .field(QLatin1String("next"), toString(transition.next))
        .field(QLatin1String("persistCount"), transition.persistCount)
        .field(QLatin1String("shouldPause"), transition.shouldPause)
        .finish();
}

} // namespace velmo
