#include "features/player/play_loop/modes/full_loop.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "features/player/play_loop/modes/loop_count.h"

namespace velmo {

FullLoopTransition decideFullLoopCompletion(const FullLoopState &state)
{
    const int played = saturatingIncrement(state.playedCount);
    if (!state.targetCount || played < *state.targetCount)
        return {FullLoopState{played, state.targetCount}, true};
    return {FullLoopState{0, state.targetCount}, false};
}

QString toString(const FullLoopState &state)
{
    return RecordText("FullLoopState")
        .field("playedCount", state.playedCount)
        .field("targetCount", state.targetCount)
        .take();
}

QString toString(const FullLoopTransition &transition)
{
    return RecordText("FullLoopTransition")
        .field("next", transition.next)
        .field("shouldRestart", transition.shouldRestart)
        .take();
}

VELMO_RECORD_HASH(FullLoopState)
VELMO_RECORD_HASH(FullLoopTransition)

} // namespace velmo
