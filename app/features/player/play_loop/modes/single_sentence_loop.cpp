#include "features/player/play_loop/modes/single_sentence_loop.h"

#include "features/player/playback_runtime/runtime_text.h"

namespace velmo {

SingleSentenceLoopTransition decideSingleSentenceLoopEnd(const SingleSentenceLoopState &state,
                                                         int sentenceCount)
{
    if (!state.targetCount)
        return {state, false, SingleSentenceLoopRepeat{}};
    const int index = state.sentenceIndex;
    const int played = state.playedCount + 1;
    if (played < *state.targetCount)
        return {{index, played, state.targetCount}, true, SingleSentenceLoopRepeat{}};
    const int following = index + 1;
    if (following < 0 || following >= sentenceCount)
        return {{index, 0, state.targetCount}, true, SingleSentenceLoopStop{}};
    return {{following, 0, state.targetCount}, true, SingleSentenceLoopAdvance{}};
}

QString toString(const SingleSentenceLoopState &state)
{
    return runtime_text::RecordText(QLatin1String("SingleSentenceLoopState("))
        .field(QLatin1String("sentenceIndex"), state.sentenceIndex)
        .field(QLatin1String("playedCount"), state.playedCount)
        .field(QLatin1String("targetCount"), state.targetCount)
        .finish();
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
    return runtime_text::RecordText(QLatin1String("SingleSentenceLoopTransition("))
        .field(QLatin1String("next"), toString(transition.next))
        .field(QLatin1String("persistState"), transition.persistState)
        .field(QLatin1String("action"), toString(transition.action))
        .finish();
}

} // namespace velmo
