#include "features/player/services/content_block_skip.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace ContentBlockSkip {

namespace {

qint64 wholeMilliseconds(Position position)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
}

// Halves away from zero.
qint64 roundedMilliseconds(double milliseconds)
{
    return std::llround(milliseconds);
}

bool inRange(const HiddenContentRange &range, double milliseconds)
{
    return range.begin <= milliseconds && milliseconds < range.end;
}

// Joins neighbouring ranges across gaps in which no sentence begins. The sentences are walked
// once with the gaps, so the work is linear in ranges plus sentences.
QList<HiddenContentRange> absorbEmptyGaps(const QList<HiddenContentRange> &ranges,
                                          const QList<Sentence> &sentences)
{
    const double firstBegin = sentences.constFirst().beginTime;
    const double lastBegin = sentences.constLast().beginTime;
    QList<HiddenContentRange> result;
    result.reserve(ranges.size());
    HiddenContentRange current = ranges.constFirst();
    qsizetype cursor = 0;
    for (qsizetype i = 1; i < ranges.size(); ++i) {
        const HiddenContentRange &next = ranges.at(i);
        const double gapBegin = current.end;
        const double gapEnd = next.begin;
        bool holdsSentence = gapBegin <= firstBegin || gapEnd > lastBegin;
        if (!holdsSentence) {
            while (cursor < sentences.size() && sentences.at(cursor).beginTime < gapBegin)
                ++cursor;
            holdsSentence = cursor < sentences.size() && sentences.at(cursor).beginTime < gapEnd;
        }
        if (holdsSentence) {
            result.append(current);
            current = next;
        } else {
            current.end = std::max(current.end, next.end);
        }
    }
    result.append(current);
    return result;
}

} // namespace

QList<HiddenContentRange> mergeHiddenRanges(const QList<TranscriptContentBlock> &blocks,
                                            const QList<Sentence> &sentences)
{
    QList<HiddenContentRange> ranges;
    std::optional<HiddenContentRange> open;
    for (const TranscriptContentBlock &block : blocks) {
        if (!block.hidden)
            continue;
        if (!open) {
            open = HiddenContentRange{block.id, block.beginTime, block.endTime};
        } else if (block.beginTime > open->end) {
            ranges.append(*open);
            open = HiddenContentRange{block.id, block.beginTime, block.endTime};
        } else if (block.endTime > open->end) {
            open->end = block.endTime;
        }
    }
    if (open)
        ranges.append(*open);
    if (sentences.isEmpty() || ranges.size() < 2)
        return ranges;
    return absorbEmptyGaps(ranges, sentences);
}

std::optional<HiddenContentRange> rangeContaining(const QList<HiddenContentRange> &ranges,
                                                  Position position)
{
    const double ms = static_cast<double>(wholeMilliseconds(position));
    for (const HiddenContentRange &range : ranges) {
        if (inRange(range, ms))
            return range;
    }
    return std::nullopt;
}

bool isSentenceHidden(const QList<HiddenContentRange> &ranges, const Sentence &sentence)
{
    const double begin = static_cast<double>(roundedMilliseconds(sentence.beginTime));
    return std::any_of(ranges.cbegin(), ranges.cend(),
                       [begin](const HiddenContentRange &range) { return inRange(range, begin); });
}

std::optional<int> playableSentenceIndexAfterRange(const QList<HiddenContentRange> &ranges,
                                                   const HiddenContentRange &range,
                                                   const QList<Sentence> &sentences)
{
    const auto it = std::find_if(sentences.cbegin(), sentences.cend(),
                                 [&range](const Sentence &s) { return s.beginTime >= range.end; });
    if (it == sentences.cend() || isSentenceHidden(ranges, *it))
        return std::nullopt;
    return static_cast<int>(it - sentences.cbegin());
}

std::optional<Position> resolve(const QList<HiddenContentRange> &ranges, Position position,
                                const QList<Sentence> &sentences)
{
    const std::optional<HiddenContentRange> range = rangeContaining(ranges, position);
    if (!range)
        return std::nullopt;
    if (!sentences.isEmpty()) {
        if (const std::optional<int> index =
                playableSentenceIndexAfterRange(ranges, *range, sentences)) {
            return std::chrono::milliseconds(roundedMilliseconds(sentences.at(*index).beginTime));
        }
    }
    return std::chrono::milliseconds(roundedMilliseconds(range->end)) + kLandingPastRangeEnd;
}

std::optional<int> nextPlayableSentenceIndex(int step, int fromIndex,
                                             const QList<HiddenContentRange> &ranges,
                                             const QList<Sentence> &sentences)
{
    if (step == 0)
        return std::nullopt;
    for (qint64 index = qint64(fromIndex) + step; index >= 0 && index < sentences.size();
         index += step) {
        if (!isSentenceHidden(ranges, sentences.at(index)))
            return static_cast<int>(index);
    }
    return std::nullopt;
}

QList<QPair<double, double>> normalizedTrackSegments(const QList<HiddenContentRange> &ranges,
                                                     double trackStart, double trackEnd)
{
    QList<QPair<double, double>> segments;
    const double length = trackEnd - trackStart;
    if (!(length > 0) || !std::isfinite(length) || ranges.isEmpty())
        return segments;
    for (const HiddenContentRange &range : ranges) {
        const double begin = std::max(range.begin, trackStart);
        const double end = std::min(range.end, trackEnd);
        if (!(begin < end))
            continue;
        segments.append({std::clamp((begin - trackStart) / length, 0.0, 1.0),
                         std::clamp((end - trackStart) / length, 0.0, 1.0)});
    }
    return segments;
}

} // namespace ContentBlockSkip

const ContentBlockLayout &ContentBlockLayout::empty()
{
    static const ContentBlockLayout layout;
    return layout;
}

ContentBlockLayout ContentBlockLayout::resolve(const QList<TranscriptContentBlock> &blocks,
                                               const QList<Sentence> &sentences)
{
    if (blocks.isEmpty() || sentences.isEmpty())
        return empty();
    ContentBlockLayout layout;
    layout.m_blocks = blocks;
    layout.m_blockIndexes.reserve(sentences.size());
    qsizetype cursor = -1;
    for (const Sentence &sentence : sentences) {
        while (cursor + 1 < blocks.size()) {
            const TranscriptContentBlock &next = blocks.at(cursor + 1);
            const bool startsBefore = next.beginTime < sentence.beginTime;
            const bool startsWith =
                next.beginTime == sentence.beginTime && next.beginSentenceId <= sentence.id;
            if (!startsBefore && !startsWith)
                break;
            ++cursor;
        }
        layout.m_blockIndexes.append(static_cast<int>(cursor));
    }
    return layout;
}

std::optional<TranscriptContentBlock> ContentBlockLayout::blockAt(int sentenceIndex) const
{
    if (sentenceIndex < 0 || sentenceIndex >= m_blockIndexes.size())
        return std::nullopt;
    const int block = m_blockIndexes.at(sentenceIndex);
    if (block < 0)
        return std::nullopt;
    return m_blocks.at(block);
}

bool ContentBlockLayout::isHiddenAt(int sentenceIndex) const
{
    const std::optional<TranscriptContentBlock> block = blockAt(sentenceIndex);
    return block && block->hidden;
}

} // namespace velmo
