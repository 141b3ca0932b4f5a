#pragma once

// The playback runtime: a pure reducer between what the media reports and what the player does
// next. Callers always adopt `decision.state`, then carry out `decision.commands` in order.
//
//     PlaybackRuntimeDecision decision = reducePlaybackRuntime(m_runtime, event);
//     m_runtime = decision.state;
//     if (!decision.ignored)
//         execute(decision.commands);

#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_types.h"

namespace velmo {

// Reads no clock, no storage and nothing global; never fails.
PlaybackRuntimeDecision reducePlaybackRuntime(const PlaybackRuntimeState &state,
                                              const PlaybackRuntimeEvent &event);

// The policy with all progress removed (played counts, the single-sentence loop's sentence), so
// that two policies of the same configuration compare equal.
RuntimeLoopPolicy normalizedRuntimeLoopConfig(const RuntimeLoopPolicy &policy);

// `next` carrying the progress of `previous` when both are of the same kind; `next` otherwise.
RuntimeLoopPolicy runtimeLoopPolicyWithProgressFrom(const RuntimeLoopPolicy &next,
                                                    const RuntimeLoopPolicy &previous);

} // namespace velmo
