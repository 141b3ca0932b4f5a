#pragma once

// How player screens ask for a seek.

#include "features/player/playback_runtime/playback_runtime_types.h"

#include <variant>

namespace velmo {

// Seek to a sentence from the sentence controls.
struct PlaybackSeekSentenceIntent
{
    int sentenceIndex = 0;
    RuntimeDuration position{}; // the sentence begin
    // In single-sentence mode, move the loop to this sentence first.
    bool retargetSingleSentenceLoop = false;
    // End the manual seek as soon as the media seek returns.
    bool endManualSeekAfterSeek = false;
    bool playAfterSeek = false;
    PlaybackRuntimeCommandReason reason = PlaybackRuntimeCommandReason::manualSeek;

    bool operator==(const PlaybackSeekSentenceIntent &) const = default;
};

size_t qHash(const PlaybackSeekSentenceIntent &record, size_t seed = 0) noexcept;

// Seek to a position, from the progress bar.
struct PlaybackSeekPositionIntent
{
    RuntimeDuration position{};
    PlaybackRuntimeCommandReason reason = PlaybackRuntimeCommandReason::progressDrag;

    bool operator==(const PlaybackSeekPositionIntent &) const = default;
};

size_t qHash(const PlaybackSeekPositionIntent &record, size_t seed = 0) noexcept;

using PlaybackUiIntent = std::variant<PlaybackSeekSentenceIntent, PlaybackSeekPositionIntent>;

} // namespace velmo
