#pragma once

// The pure rules of the media session's content: where a session opens and resumes, and how
// fetched, replaced and filtered sentences combine with the loaded ones.

#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QSet>

#include <chrono>
#include <optional>

namespace velmo {

// Sentence order: begin time ascending, then id.
bool sentenceBefore(const Sentence &a, const Sentence &b);

// The loaded sentences joined with the fetched ones, in sentence order, the first of each id kept.
QList<Sentence> mergeSentences(const QList<Sentence> &loaded, const QList<Sentence> &fetched);

// Drops the removed ids, adds the replacements, sorts and keeps the first of each id.
QList<Sentence> replaceSentences(const QList<Sentence> &list, const QSet<qint64> &removedIds,
                                 const QList<Sentence> &replacements);

// The transcript's own sentences that overlap [startMs, endMs], edges included, in stored order.
QList<Sentence> sentencesInWindow(const QList<Sentence> &sentences, qint64 startMs, qint64 endMs);

// Whether a loaded sentence holds the position (begin at or before it, end after it), or has the
// id when one is given.
bool sentencesHoldTarget(const QList<Sentence> &sentences, std::chrono::microseconds position,
                         std::optional<qint64> sentenceId);

// Where a session opens when the transcript covers only a range of the media: the range's start
// when it starts past 0, the transcript has no play progress and nothing is stored locally.
std::optional<std::chrono::milliseconds>
initialRangePosition(const Transcript &transcript, std::optional<qint64> localLastPosition);

// The resume position in whole seconds: 0 without a transcript or for a stored 0; else the play
// progress, else the stored position, else the range's start.
qint64 resumePositionSeconds(const Transcript *transcript, std::optional<qint64> localLastPosition);

} // namespace velmo
