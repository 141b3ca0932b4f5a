#pragma once

// Hidden content: the merged time ranges of a transcript's hidden blocks, the range around a
// position, where playback lands after a range, the next sentence that is not hidden, and the
// hidden stretches of a progress track. Positions are compared in whole milliseconds; sentences
// and blocks are given in order of their begin.

#include "features/player/models/hidden_content_range.h"
#include "shared/models/transcript/content_block.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QPair>
#include <chrono>
#include <optional>

namespace velmo {

namespace ContentBlockSkip {

// A position in the media.
using Position = std::chrono::microseconds;

// Within this of a range's end, playback has left it.
inline constexpr std::chrono::milliseconds kLandingPastRangeEnd{50};

// Overlapping or touching hidden blocks merged in order. With sentences, neighbouring ranges are
// also joined across a gap in which no given sentence begins, unless the gap reaches outside the
// given sentences (they may be only the loaded part of the transcript).
QList<HiddenContentRange> mergeHiddenRanges(const QList<TranscriptContentBlock> &blocks,
                                            const QList<Sentence> &sentences = {});

// The first range with begin <= position < end.
std::optional<HiddenContentRange> rangeContaining(const QList<HiddenContentRange> &ranges,
                                                  Position position);

// Whether the sentence's begin, rounded to the millisecond, lies in a range.
bool isSentenceHidden(const QList<HiddenContentRange> &ranges, const Sentence &sentence);

// The first sentence beginning at or after the range's end, unless it is hidden itself.
std::optional<int> playableSentenceIndexAfterRange(const QList<HiddenContentRange> &ranges,
                                                   const HiddenContentRange &range,
                                                   const QList<Sentence> &sentences);

// Where playback inside a range lands: the begin of the playable sentence after it, else 50 ms
// past the range's end; nothing outside every range.
std::optional<Position> resolve(const QList<HiddenContentRange> &ranges, Position position,
                                const QList<Sentence> &sentences);

// From fromIndex + step (+1 or -1) on, the first sentence that is not hidden.
std::optional<int> nextPlayableSentenceIndex(int step, int fromIndex,
                                             const QList<HiddenContentRange> &ranges,
                                             const QList<Sentence> &sentences);

// The ranges cut to the track [trackStart, trackEnd] (milliseconds) as fractions of its length.
QList<QPair<double, double>> normalizedTrackSegments(const QList<HiddenContentRange> &ranges,
                                                     double trackStart, double trackEnd);

} // namespace ContentBlockSkip

// The block each sentence of a list belongs to: the last block begun before it (at the same
// time, when the block's first sentence id is not greater than the sentence's id).
class ContentBlockLayout
{
public:
    // No blocks and no sentences.
    static const ContentBlockLayout &empty();
    static ContentBlockLayout resolve(const QList<TranscriptContentBlock> &blocks,
                                      const QList<Sentence> &sentences);

    const QList<TranscriptContentBlock> &blocks() const { return m_blocks; }
    // Per sentence, the index of its block, or -1 before the first block.
    const QList<int> &blockIndexes() const { return m_blockIndexes; }

    std::optional<TranscriptContentBlock> blockAt(int sentenceIndex) const;
    bool isHiddenAt(int sentenceIndex) const;

private:
    QList<TranscriptContentBlock> m_blocks;
    QList<int> m_blockIndexes;
};

} // namespace velmo
