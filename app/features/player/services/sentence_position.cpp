#include "features/player/services/sentence_position.h"

#include "core/utils/record_hash.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo {

namespace {

qint64 wholeMs(SentencePosition position)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
}

// A sentence time with its fraction dropped; a time that is no finite number sorts after every
// position, so such a sentence never covers one.
qint64 truncatedMs(double milliseconds)
{
    if (std::isnan(milliseconds))
        return std::numeric_limits<qint64>::max();
    if (milliseconds >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (milliseconds <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(milliseconds));
}

qint64 beginMs(const Sentence &sentence)
{
    return truncatedMs(sentence.beginTime);
}

qint64 endMs(const Sentence &sentence)
{
    return truncatedMs(sentence.endTime);
}

// The index of the last sentence beginning at or before ms, or -1.
qsizetype lastBeginningAtOrBefore(const QList<Sentence> &sentences, qint64 ms)
{
    const auto it =
        std::upper_bound(sentences.cbegin(), sentences.cend(), ms,
                         [](qint64 value, const Sentence &s) { return value < beginMs(s); });
    return (it - sentences.cbegin()) - 1;
}

// The lowest index up to last whose end lies after ms, or -1.
qsizetype earliestCovering(const QList<Sentence> &sentences, qsizetype last, qint64 ms)
{
    qsizetype found = -1;
    for (qsizetype i = last; i >= 0; --i) {
        if (endMs(sentences.at(i)) > ms)
            found = i;
    }
    return found;
}

qint64 largestEndMs(const QList<Sentence> &sentences)
{
    qint64 largest = std::numeric_limits<qint64>::min();
    for (const Sentence &s : sentences)
        largest = std::max(largest, endMs(s));
    return largest;
}

} // namespace

int SentencePositionResolver::currentSentenceIndex(const QList<Sentence> &sentences,
                                                   SentencePosition position,
                                                   std::optional<int> currentIndex) const
{
    if (sentences.isEmpty())
        return -1;
    const qint64 ms = wholeMs(position);
    if (currentIndex && *currentIndex >= 0 && *currentIndex < sentences.size()) {
        const Sentence &current = sentences.at(*currentIndex);
        if (beginMs(current) - kLeadInMs <= ms && ms < endMs(current))
            return *currentIndex;
    }
    const qsizetype last = lastBeginningAtOrBefore(sentences, ms);
    if (last < 0)
        return -1;
    return static_cast<int>(earliestCovering(sentences, last, ms));
}

std::optional<int> SentencePositionResolver::seekTargetSentenceIndex(
    const QList<Sentence> &sentences, SentencePosition position, bool clampOutside) const
{
    if (sentences.isEmpty())
        return std::nullopt;
    const qint64 ms = wholeMs(position);
    const int lastIndex = static_cast<int>(sentences.size() - 1);
    if (ms < beginMs(sentences.constFirst()))
        return clampOutside ? std::optional<int>(0) : std::nullopt;
    if (ms == beginMs(sentences.constFirst()))
        return 0;
    if (ms >= largestEndMs(sentences))
        return clampOutside ? std::optional<int>(lastIndex) : std::nullopt;
    const qsizetype last = lastBeginningAtOrBefore(sentences, ms);
    const qsizetype covering = earliestCovering(sentences, last, ms);
    return static_cast<int>(covering >= 0 ? covering : last);
}

std::optional<int>
SentencePositionResolver::progressDragTargetSentenceIndex(const QList<Sentence> &sentences,
                                                          SentencePosition position) const
{
    if (sentences.isEmpty())
        return std::nullopt;
    const qint64 ms = wholeMs(position);
    const qsizetype lastIndex = sentences.size() - 1;
    if (ms <= beginMs(sentences.constFirst()))
        return 0;
    if (ms >= largestEndMs(sentences))
        return static_cast<int>(lastIndex);
    const qsizetype last = lastBeginningAtOrBefore(sentences, ms);
    if (last < 0)
        return 0;
    const qsizetype covering = earliestCovering(sentences, last, ms);
    return static_cast<int>(covering >= 0 ? covering : std::min(last + 1, lastIndex));
}

bool SentenceTimeWindow::containsPosition(SentencePosition position, int index,
                                          const QList<Sentence> &sentences)
{
    if (index < 0 || index >= sentences.size())
        return false;
    const qint64 ms = wholeMs(position);
    const Sentence &sentence = sentences.at(index);
    return beginMs(sentence) - kLeadInMs <= ms && ms < endMs(sentence);
}

size_t qHash(const SegmentBoundaryTransition &transition, size_t seed) noexcept
{
    return hashValues(seed, transition.segmentId, transition.begin, transition.end,
                      transition.action);
}

bool SegmentBoundaryResolver::hasReachedEnd(const TranscriptSegment &segment,
                                            SentencePosition position) const
{
    const double ms = std::chrono::duration<double, std::milli>(position).count();
    return ms >= segment.endTime - kEndToleranceMs;
}

std::optional<SegmentBoundaryTransition> SegmentBoundaryResolver::resolveActiveSegmentBoundary(
    const std::optional<TranscriptSegment> &segment, bool isSegmentLoop, bool isSegmentMode,
    bool isSingleSentenceLoop, SentencePosition position, bool continueAfterBoundary) const
{
    if (!isSegmentMode || isSegmentLoop || isSingleSentenceLoop || !segment)
        return std::nullopt;
    if (!hasReachedEnd(*segment, position))
        return std::nullopt;
    return SegmentBoundaryTransition{
        segment->id, std::chrono::milliseconds(truncatedMs(segment->beginTime)),
        std::chrono::milliseconds(truncatedMs(segment->endTime)),
        continueAfterBoundary ? SegmentBoundaryAction::seekBeginAndContinue
                              : SegmentBoundaryAction::seekBeginAndPause};
}

} // namespace velmo
