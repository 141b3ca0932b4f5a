#pragma once

// Which sentence a position belongs to, whether a position lies in a sentence's window, and when
// segment mode has reached its segment's end. Sentence and segment times are compared with their
// fraction dropped, positions in whole milliseconds. Sentences are ordered by begin.

#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <chrono>
#include <optional>

namespace velmo {

using SentencePosition = std::chrono::microseconds;

class SentencePositionResolver
{
public:
    // The current sentence stays current from this long before its begin until its end.
    static constexpr qint64 kLeadInMs = 500;

    // The sentence being spoken, or -1 (an empty list, or a gap between sentences).
    int currentSentenceIndex(const QList<Sentence> &sentences, SentencePosition position,
                             std::optional<int> currentIndex) const;
    // The sentence a seek lands on; a seek into a gap selects the sentence before it. Outside
    // every sentence: the first or last with clampOutside, else nothing.
    std::optional<int> seekTargetSentenceIndex(const QList<Sentence> &sentences,
                                               SentencePosition position, bool clampOutside) const;
    // The sentence a progress-bar drag lands on; a drag into a gap selects the sentence after it.
    std::optional<int> progressDragTargetSentenceIndex(const QList<Sentence> &sentences,
                                                       SentencePosition position) const;
};

namespace SentenceTimeWindow {
inline constexpr qint64 kLeadInMs = 50;
// begin - 50 <= position < end, for an index within the list.
bool containsPosition(SentencePosition position, int index, const QList<Sentence> &sentences);
} // namespace SentenceTimeWindow

enum class SegmentBoundaryAction { seekBeginAndPause, seekBeginAndContinue };

struct SegmentBoundaryTransition
{
    qint64 segmentId = 0;
    std::chrono::milliseconds begin{0};
    std::chrono::milliseconds end{0};
    SegmentBoundaryAction action = SegmentBoundaryAction::seekBeginAndPause;

    bool operator==(const SegmentBoundaryTransition &) const = default;
};

size_t qHash(const SegmentBoundaryTransition &transition, size_t seed = 0) noexcept;

class SegmentBoundaryResolver
{
public:
    static constexpr double kEndToleranceMs = 50;

    bool hasReachedEnd(const TranscriptSegment &segment, SentencePosition position) const;
    // The segment's end in plain segment mode (the segment and single-sentence loops handle it
    // themselves): seek to its begin, then pause or, with continueAfterBoundary, keep playing.
    std::optional<SegmentBoundaryTransition>
    resolveActiveSegmentBoundary(const std::optional<TranscriptSegment> &segment,
                                 bool isSegmentLoop, bool isSegmentMode, bool isSingleSentenceLoop,
                                 SentencePosition position, bool continueAfterBoundary) const;
};

} // namespace velmo
