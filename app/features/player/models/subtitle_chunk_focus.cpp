#include "features/player/models/subtitle_chunk_focus.h"

#include <cmath>
#include <optional>

namespace velmo {

namespace {

bool isTimed(const Word &word)
{
    return std::isfinite(word.beginTime) && std::isfinite(word.endTime) && word.beginTime >= 0 &&
           word.beginTime < word.endTime;
}

bool runQualifies(const QList<Word> &words, qsizetype first, qsizetype last, double t)
{
    if (!words.at(first).chunkId)
        return false;
    for (qsizetype i = first; i <= last; ++i) {
        if (!isTimed(words.at(i)))
            return false;
        if (i > first && !(words.at(i).beginTime >= words.at(i - 1).endTime))
            return false;
    }
    const double begin = words.at(first).beginTime;
    const double end = words.at(last).endTime;
    if (first > 0 && !(words.at(first - 1).endTime <= begin))
        return false;
    if (last + 1 < words.size() && !(end <= words.at(last + 1).beginTime))
        return false;
    return begin <= t && t < end;
}

} // namespace

QList<int> subtitleChunkFocusIndices(bool enabled, std::chrono::microseconds position,
                                     const QList<Word> &words)
{
    if (!enabled)
        return {};
    const double t = std::chrono::duration<double, std::milli>(position).count();

    std::optional<qsizetype> fallback;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word &word = words.at(i);
        if (!isTimed(word) || !(word.beginTime <= t && t < word.endTime))
            continue;
        if (!fallback || word.beginTime < words.at(*fallback).beginTime)
            fallback = i;
    }

    qsizetype first = 0;
    while (first < words.size()) {
        qsizetype last = first;
        if (const std::optional<qint64> chunk = words.at(first).chunkId) {
            while (last + 1 < words.size() && words.at(last + 1).chunkId == chunk)
                ++last;
        }
        if (runQualifies(words, first, last, t)) {
            QList<int> indexes;
            for (qsizetype i = first; i <= last; ++i)
                indexes.append(static_cast<int>(i));
            return indexes;
        }
        first = last + 1;
    }
    if (fallback)
        return {static_cast<int>(*fallback)};
    return {};
}

} // namespace velmo
