#include "features/player/playback_runtime/playback_context_resolver.h"

namespace velmo {

PlaybackRuntimeContext
playbackRuntimeContextForPracticeStep(bool isPracticeTabActive,
                                      std::optional<PracticeProgressStep> practiceStep,
                                      bool treatUnknownPracticeStepAsSentencePractice)
{
    if (!isPracticeTabActive)
        return PlaybackRuntimeContext::transcript;
    if (!practiceStep) {
        return treatUnknownPracticeStepAsSentencePractice ? PlaybackRuntimeContext::sentencePractice
                                                          : PlaybackRuntimeContext::transcript;
    }
    switch (*practiceStep) {
    case PracticeProgressStep::sentencePractice:
    case PracticeProgressStep::completed:
        return PlaybackRuntimeContext::sentencePractice;
    case PracticeProgressStep::vocabularyReview:
    case PracticeProgressStep::watchWithoutSubtitle:
    case PracticeProgressStep::watchWithSubtitle:
        break;
    }
    return PlaybackRuntimeContext::transcript;
}

bool isSentencePracticePlaybackContextForPracticeStep(
    bool isPracticeTabActive, std::optional<PracticeProgressStep> practiceStep,
    bool treatUnknownPracticeStepAsSentencePractice)
{
    return playbackRuntimeContextForPracticeStep(isPracticeTabActive, practiceStep,
                                                 treatUnknownPracticeStepAsSentencePractice) ==
           PlaybackRuntimeContext::sentencePractice;
}

PlaybackRuntimeContext playbackRuntimeContextForLearningState(const LearningConfigState &state)
{
    return playbackRuntimeContextForPracticeStep(state.isPracticeTabActive, state.practiceStep,
                                                 true);
}

bool isSentencePracticePlaybackContext(const LearningConfigState &state)
{
    return playbackRuntimeContextForLearningState(state) ==
           PlaybackRuntimeContext::sentencePractice;
}

} // namespace velmo
