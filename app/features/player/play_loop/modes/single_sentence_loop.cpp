#include "features/player/play_loop/modes/single_sentence_loop.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "features/player/play_loop/modes/loop_count.h"

namespace velmo {

SingleSentenceLoopTransition decideSingleSentenceLoopEnd(const SingleSentenceLoopState &state,
                                                         int sentenceCount)
{
    if (!state.targetCount)
        return {state, false, SingleSentenceLoopRepeat{}};
    const int index = state.sentenceIndex;
    const int played = saturatingIncrement(state.playedCount);
    if (played < *state.targetCount)
        return {{index, played, state.targetCount}, true, SingleSentenceLoopRepeat{}};
    // An index at the largest int stays there, past every loaded sentence, and stops.
    const int following = saturatingIncrement(index);
    if (following < 0 || following >= sentenceCount)
        return {{index, 0, state.targetCount}, true, SingleSentenceLoopStop{}};
    return {{following, 0, state.targetCount}, true, SingleSentenceLoopAdvance{}};
}

QString toString(const SingleSentenceLoopState &state)
{
    return RecordText("SingleSentenceLoopState")
        .field("sentenceIndex", state.sentenceIndex)
        .field("playedCount", state.playedCount)
        .field("targetCount", state.targetCount)
        .take();
}

QString toString(const SingleSentenceLoopAction &action)
{
    if (std::holds_alternative<SingleSentenceLoopRepeat>(action))
        return QStringLiteral("SingleSentenceLoopAction.repeat()");
    if (std::holds_alternative<SingleSentenceLoopAdvance>(action))
        return QStringLiteral("SingleSentenceLoopAction.advance()");
    return QStringLiteral("SingleSentenceLoopAction.stop()");
}

QString toString(const SingleSentenceLoopTransition &transition)
{
    return RecordText("SingleSentenceLoopTransition")
        .field("next", transition.next)
        .field("persistState", transition.persistState)
        .field("action", transition.action)
        .take();
}

VELMO_RECORD_HASH(SingleSentenceLoopState)
VELMO_RECORD_HASH(SingleSentenceLoopRepeat)
VELMO_RECORD_HASH(SingleSentenceLoopAdvance)
VELMO_RECORD_HASH(SingleSentenceLoopStop)
VELMO_RECORD_HASH(SingleSentenceLoopTransition)

} // namespace velmo
