#pragma once

// Which context the playback runtime runs in for the practice tab and step: the practice
// sentence and completed steps play one sentence at a time, everything else is the transcript.

#include "features/player/models/learning_config_state.h"
#include "features/player/playback_runtime/playback_runtime_types.h"
#include "shared/models/transcript/practice.h"

#include <optional>

namespace velmo {

// transcript outside the practice tab; sentencePractice for the sentence and completed steps;
// with no step, sentencePractice only when `treatUnknownPracticeStepAsSentencePractice`.
PlaybackRuntimeContext
playbackRuntimeContextForPracticeStep(bool isPracticeTabActive,
                                      std::optional<PracticeProgressStep> practiceStep,
                                      bool treatUnknownPracticeStepAsSentencePractice);

bool isSentencePracticePlaybackContextForPracticeStep(
    bool isPracticeTabActive, std::optional<PracticeProgressStep> practiceStep,
    bool treatUnknownPracticeStepAsSentencePractice = true);

// The two above on the record's practice tab and step, an unknown step counting as sentence
// practice.
PlaybackRuntimeContext playbackRuntimeContextForLearningState(const LearningConfigState &state);
bool isSentencePracticePlaybackContext(const LearningConfigState &state);

} // namespace velmo
