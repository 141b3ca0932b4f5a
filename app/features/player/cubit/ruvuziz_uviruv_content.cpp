#include "features/player/cubit/ruvuziz_uviruv_content.h"

#include <QHash>

#include <algorithm>

namespace velmo {

namespace {

QList<Sentence> sortedFirstOfEachId(QList<Sentence> list)
{
    std::stable_sort(list.begin(), list.end(), sentenceBefore);
    QSet<qint64> seen;
    seen.reserve(list.size());
    QList<Sentence> result;
    result.reserve(list.size());
    for (Sentence &sentence : list) {
        if (!seen.contains(sentence.id)) {
            seen.insert(sentence.id);
            result.append(std::move(sentence));
        }
    }
    return result;
}

} // namespace

bool sentenceBefore(const Sentence &a, const Sentence &b)
{
    if (a.beginTime != b.beginTime)
        return a.beginTime < b.beginTime;
    return a.id < b.id;
}

QList<Sentence> mergeSentences(const QList<Sentence> &loaded, const QList<Sentence> &fetched)
{
    // Both lists are already in order as a rule: merge them instead of sorting the whole join.
    if (std::is_sorted(loaded.begin(), loaded.end(), sentenceBefore) &&
        std::is_sorted(fetched.begin(), fetched.end(), sentenceBefore)) {
        QList<Sentence> joined;
        joined.reserve(loaded.size() + fetched.size());
        std::merge(loaded.begin(), loaded.end(), fetched.begin(), fetched.end(),
                   std::back_inserter(joined), sentenceBefore);
        QSet<qint64> seen;
        seen.reserve(joined.size());
        QList<Sentence> result;
        result.reserve(joined.size());
        for (const Sentence &sentence : std::as_const(joined)) {
            if (!seen.contains(sentence.id)) {
                seen.insert(sentence.id);
                result.append(sentence);
            }
        }
        return result;
    }
    return sortedFirstOfEachId(loaded + fetched);
}

QList<Sentence> replaceSentences(const QList<Sentence> &list, const QSet<qint64> &removedIds,
                                 const QList<Sentence> &replacements)
{
    QList<Sentence> kept;
    kept.reserve(list.size() + replacements.size());
    for (const Sentence &sentence : list) {
        if (!removedIds.contains(sentence.id))
            kept.append(sentence);
    }
    kept.append(replacements);
    return sortedFirstOfEachId(std::move(kept));
}

QList<Sentence> sentencesInWindow(const QList<Sentence> &sentences, qint64 startMs, qint64 endMs)
{
    QList<Sentence> result;
    for (const Sentence &sentence : sentences) {
        if (sentence.endTime >= double(startMs) && sentence.beginTime <= double(endMs))
            result.append(sentence);
    }
    return result;
}

bool sentencesHoldTarget(const QList<Sentence> &sentences, std::chrono::microseconds position,
                         std::optional<qint64> sentenceId)
{
    const double positionMs = double(position.count() / 1000);
    return std::any_of(sentences.begin(), sentences.end(), [&](const Sentence &sentence) {
        if (sentenceId)
            return sentence.id == *sentenceId;
        return sentence.beginTime <= positionMs && sentence.endTime > positionMs;
    });
}

std::optional<std::chrono::milliseconds>
initialRangePosition(const Transcript &transcript, std::optional<qint64> localLastPosition)
{
    if (!transcript.transcriptionRange || transcript.transcriptionRange->startMs < 1 ||
        transcript.playProgress || localLastPosition)
        return std::nullopt;
    return std::chrono::milliseconds(transcript.transcriptionRange->startMs);
}

qint64 resumePositionSeconds(const Transcript *transcript, std::optional<qint64> localLastPosition)
{
    if (!transcript || localLastPosition == 0)
        return 0;
    if (transcript->playProgress)
        return transcript->playProgress->position;
    if (localLastPosition)
        return *localLastPosition;
    return transcript->transcriptionRange ? transcript->transcriptionRange->startMs / 1000 : 0;
}

} // namespace velmo
