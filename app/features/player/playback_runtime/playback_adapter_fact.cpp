#include "features/player/playback_runtime/playback_adapter_fact.h"

namespace velmo {

std::optional<PlaybackRuntimeEvent>
playbackRuntimeEventFromAdapterFact(const PlaybackAdapterFact &fact)
{
    if (const auto *position = std::get_if<PlaybackAdapterPositionChanged>(&fact))
        return PlaybackRuntimePositionChanged{position->position, std::nullopt};
    if (const auto *playing = std::get_if<PlaybackAdapterPlayingChanged>(&fact))
        return PlaybackRuntimePlayingChanged{playing->isPlaying};
    if (std::get<PlaybackAdapterCompletedChanged>(fact).completed)
        return PlaybackRuntimeCompleted{};
    return std::nullopt;
}

} // namespace velmo
