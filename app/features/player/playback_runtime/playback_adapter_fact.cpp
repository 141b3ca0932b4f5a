#include "features/player/playback_runtime/playback_adapter_fact.h"
#include "core/utils/record_hash.h"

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

VELMO_RECORD_HASH(PlaybackAdapterPositionChanged)
VELMO_RECORD_HASH(PlaybackAdapterPlayingChanged)
VELMO_RECORD_HASH(PlaybackAdapterCompletedChanged)

} // namespace velmo
