#pragma once

// What the player and its screens tell the playback runtime. `monotonicMs` is the caller's
// monotonic stopwatch in milliseconds when the event was made, absent when the caller has no
// clock at hand; `sourceEventId` is copied into the metadata of the commands the event causes.

#include "features/player/playback_runtime/playback_runtime_types.h"

namespace velmo {

struct PlaybackRuntimeLoopConfigChanged
{
    RuntimeLoopPolicy policy;

    bool operator==(const PlaybackRuntimeLoopConfigChanged &) const = default;
};

size_t qHash(const PlaybackRuntimeLoopConfigChanged &record, size_t seed = 0) noexcept;

// The media reached its end.
struct PlaybackRuntimeCompleted
{
    bool operator==(const PlaybackRuntimeCompleted &) const = default;
};

size_t qHash(const PlaybackRuntimeCompleted &record, size_t seed = 0) noexcept;

struct PlaybackRuntimePlayingChanged
{
    bool isPlaying = false;

    bool operator==(const PlaybackRuntimePlayingChanged &) const = default;
};

size_t qHash(const PlaybackRuntimePlayingChanged &record, size_t seed = 0) noexcept;

struct PlaybackRuntimePositionChanged
{
    RuntimeDuration position{};
    std::optional<qint64> monotonicMs;

    bool operator==(const PlaybackRuntimePositionChanged &) const = default;
};

size_t qHash(const PlaybackRuntimePositionChanged &record, size_t seed = 0) noexcept;

struct PlaybackRuntimeManualSeekStarted
{
    std::optional<RuntimeDuration> targetPosition;
    std::optional<int> targetSentenceIndex;
    PlaybackRuntimeCommandReason reason = PlaybackRuntimeCommandReason::manualSeek;
    std::optional<QString> sourceEventId;

    bool operator==(const PlaybackRuntimeManualSeekStarted &) const = default;
};

size_t qHash(const PlaybackRuntimeManualSeekStarted &record, size_t seed = 0) noexcept;

struct PlaybackRuntimeManualSeekEnded
{
    std::optional<qint64> monotonicMs;

    bool operator==(const PlaybackRuntimeManualSeekEnded &) const = default;
};

size_t qHash(const PlaybackRuntimeManualSeekEnded &record, size_t seed = 0) noexcept;

struct PlaybackRuntimeManualSeekCancelled
{
    bool operator==(const PlaybackRuntimeManualSeekCancelled &) const = default;
};

size_t qHash(const PlaybackRuntimeManualSeekCancelled &record, size_t seed = 0) noexcept;

// The end of a range started earlier, reported with the occurrence id it was started with.
struct PlaybackRuntimeRangeEnded
{
    PlaybackRuntimeRange range;
    QString occurrenceId;
    PlaybackRuntimeCompletionSource source = PlaybackRuntimeCompletionSource::positionBoundary;
    std::optional<QString> sourceEventId;

    bool operator==(const PlaybackRuntimeRangeEnded &) const = default;
};

size_t qHash(const PlaybackRuntimeRangeEnded &record, size_t seed = 0) noexcept;

// Play a (word) range once.
struct PlaybackRuntimeStartTransientRange
{
    PlaybackRuntimeRange range;
    RuntimeDuration begin{};
    std::optional<QString> sourceEventId;

    bool operator==(const PlaybackRuntimeStartTransientRange &) const = default;
};

size_t qHash(const PlaybackRuntimeStartTransientRange &record, size_t seed = 0) noexcept;

// A practice player positions and plays a sentence itself and reports its end as a range end.
struct PlaybackRuntimeStartSentenceRange
{
    int sentenceIndex = 0;
    RuntimeDuration begin{};
    RuntimeDuration end{};
    std::optional<QString> sourceEventId;

    bool operator==(const PlaybackRuntimeStartSentenceRange &) const = default;
};

size_t qHash(const PlaybackRuntimeStartSentenceRange &record, size_t seed = 0) noexcept;

struct PlaybackRuntimeTapSentence
{
    int sentenceIndex = 0;
    RuntimeDuration begin{};
    std::optional<QString> sourceEventId;

    bool operator==(const PlaybackRuntimeTapSentence &) const = default;
};

size_t qHash(const PlaybackRuntimeTapSentence &record, size_t seed = 0) noexcept;

using PlaybackRuntimeEvent =
    std::variant<PlaybackRuntimeLoopConfigChanged, PlaybackRuntimeCompleted,
                 PlaybackRuntimePlayingChanged, PlaybackRuntimePositionChanged,
                 PlaybackRuntimeManualSeekStarted, PlaybackRuntimeManualSeekEnded,
                 PlaybackRuntimeManualSeekCancelled, PlaybackRuntimeRangeEnded,
                 PlaybackRuntimeStartTransientRange, PlaybackRuntimeStartSentenceRange,
                 PlaybackRuntimeTapSentence>;

QString toString(const PlaybackRuntimeEvent &event);

} // namespace velmo
