#include "features/player/services/segmented_sentence_cache.h"

namespace velmo {

bool SegmentedSentenceCache::Inputs::matches(const Inputs &other) const
{
    if (isSegmentMode != other.isSegmentMode || isAbLoop != other.isAbLoop ||
        abBeginSentenceId != other.abBeginSentenceId || abEndSentenceId != other.abEndSentenceId ||
        currentSegment != other.currentSegment)
        return false;
    // The same list object first; a copy with the same sentences is a hit as well.
    if (sentences.size() != other.sentences.size())
        return false;
    return sentences.constData() == other.sentences.constData() || sentences == other.sentences;
}

} // namespace velmo
