#pragma once

// How a transcript is divided by voice (speakers) and by learning unit (segments). Segment
// times are milliseconds on the sentences' time line.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/transcript/practice.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

struct TranscriptSpeaker
{
    qint64 id = 0;
    qint64 sentenceCount = 0;
    std::optional<QString> name;

    bool operator==(const TranscriptSpeaker &) const = default;
    static TranscriptSpeaker fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptSpeaker &record, size_t seed = 0) noexcept;

struct TranscriptSegment
{
    qint64 id = 0;
    double beginTime = 0;
    double endTime = 0;
    qint64 beginSentenceId = 0;
    qint64 endSentenceId = 0;
    bool learned = false;
    qint64 count = 0;
    std::optional<PracticeProgress> practiceProgress;
    std::optional<QList<VocabularyWords>> vocabularyWords;

    // Segment mode plays the sentences that begin in [beginTime, endTime).
    bool containsTime(double milliseconds) const
    {
        return milliseconds >= beginTime && milliseconds < endTime;
    }
    // Learned, counted, with vocabulary cards, or with a practice step that is not idle.
    bool hasPracticeHistory() const;

    bool operator==(const TranscriptSegment &) const = default;
    static TranscriptSegment fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptSegment &record, size_t seed = 0) noexcept;

} // namespace velmo
