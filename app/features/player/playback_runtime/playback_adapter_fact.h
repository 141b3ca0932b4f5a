#pragma once

// What a media adapter subscription reports, and its translation into runtime events.

#include "features/player/playback_runtime/playback_runtime_event.h"

#include <optional>
#include <variant>

namespace velmo {

struct PlaybackAdapterPositionChanged
{
    RuntimeDuration position{};

    bool operator==(const PlaybackAdapterPositionChanged &) const = default;
};

size_t qHash(const PlaybackAdapterPositionChanged &record, size_t seed = 0) noexcept;

struct PlaybackAdapterPlayingChanged
{
    bool isPlaying = false;

    bool operator==(const PlaybackAdapterPlayingChanged &) const = default;
};

size_t qHash(const PlaybackAdapterPlayingChanged &record, size_t seed = 0) noexcept;

struct PlaybackAdapterCompletedChanged
{
    bool completed = false;

    bool operator==(const PlaybackAdapterCompletedChanged &) const = default;
};

size_t qHash(const PlaybackAdapterCompletedChanged &record, size_t seed = 0) noexcept;

using PlaybackAdapterFact =
    std::variant<PlaybackAdapterPositionChanged, PlaybackAdapterPlayingChanged,
                 PlaybackAdapterCompletedChanged>;

// The event for a fact, or nothing when the fact asks nothing (completion cleared). Positions
// carry no clock reading; the dispatcher adds its own before reducing.
std::optional<PlaybackRuntimeEvent>
playbackRuntimeEventFromAdapterFact(const PlaybackAdapterFact &fact);

} // namespace velmo
