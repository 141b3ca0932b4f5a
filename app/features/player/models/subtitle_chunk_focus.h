#pragma once

// Which words of a sentence the chunk outline marks at a position: the first chunk (a run of
// words sharing a chunk id) that is cleanly timed and contains the position, else the single
// word that contains it.

#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <chrono>

namespace velmo {

// Ascending word indexes; empty when disabled or when no word contains the position. Words whose
// times are not finite, begin before 0 or end at or before their begin are not timed.
QList<int> subtitleChunkFocusIndices(bool enabled, std::chrono::microseconds position,
                                     const QList<Word> &words);

} // namespace velmo
