#include "features/player/play_loop/modes/ab_loop.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "features/player/play_loop/modes/loop_count.h"

namespace velmo {

AbLoopTransition decideAbLoopReachedEnd(const AbLoopState &state)
{
    if (!state.targetCount)
        return {state, false, false};
    const int played = saturatingIncrement(state.playedCount);
    if (played < *state.targetCount)
        return {AbLoopState{played, state.targetCount}, true, false};
    return {AbLoopState{0, state.targetCount}, true, true};
}

QString toString(const AbLoopState &state)
{
    return RecordText("AbLoopState")
        .field("playedCount", state.playedCount)
        .field("targetCount", state.targetCount)
        .take();
}

QString toString(const AbLoopTransition &transition)
{
    return RecordText("AbLoopTransition")
        .field("next", transition.next)
        .field("persistCount", transition.persistCount)
        .field("shouldPause", transition.shouldPause)
        .take();
}

VELMO_RECORD_HASH(AbLoopState)
VELMO_RECORD_HASH(AbLoopTransition)

} // namespace velmo
