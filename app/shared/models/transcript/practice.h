#pragma once

// What the server keeps about one user's learning in one transcript: the four-step practice of a
// segment, its vocabulary cards, and the listening (and book reading) progress.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

enum class PracticeProgressStep {
    vocabularyReview,
    watchWithoutSubtitle,
    watchWithSubtitle,
    sentencePractice,
    completed
};
enum class PracticeProgressStatus { idle, completed, skipped };
enum class MasteryStatus { mastered, unmastered, skipped };

const json::EnumCodec<PracticeProgressStep> &practiceProgressStepCodec();
const json::EnumCodec<PracticeProgressStatus> &practiceProgressStatusCodec();
const json::EnumCodec<MasteryStatus> &masteryStatusCodec();

// A step is done when it was completed or skipped.
inline bool isStepDone(PracticeProgressStatus status)
{
    return status != PracticeProgressStatus::idle;
}

// The state of the four practice steps of one transcript segment. An unknown `currentStep`
// name reads as sentence practice; an unknown status name fails the read.
struct PracticeProgress
{
    qint64 transcriptSegmentId = 0;
    PracticeProgressStep currentStep = PracticeProgressStep::vocabularyReview;
    PracticeProgressStatus vocabularyReviewStatus = PracticeProgressStatus::idle;
    PracticeProgressStatus watchWithoutSubtitleStatus = PracticeProgressStatus::idle;
    PracticeProgressStatus watchWithSubtitleStatus = PracticeProgressStatus::idle;
    PracticeProgressStatus sentencePracticeStatus = PracticeProgressStatus::idle;
    std::optional<DateTime> completedAt;
    std::optional<DateTime> skippedAt;
    std::optional<DateTime> startedAt;

    // The current step is `completed`, or all four steps are done.
    bool isComplete() const;
    // Any of the four steps is not idle.
    bool hasStepHistory() const;

    bool operator==(const PracticeProgress &) const = default;
    static PracticeProgress fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PracticeProgress &record, size_t seed = 0) noexcept;

// One vocabulary card of a segment.
struct VocabularyWords
{
    QString word;
    QString definition;
    std::optional<qint64> id;
    std::optional<QString> phonetic;
    std::optional<QString> americanPhonetic;
    std::optional<QString> britishPhonetic;
    std::optional<QString> romaji;
    std::optional<QString> koreanRomanization;
    std::optional<QString> thaiRomanization;
    std::optional<QString> example;
    std::optional<QStringList> translation;
    std::optional<QString> partOfSpeech;
    MasteryStatus masteryStatus = MasteryStatus::unmastered;

    bool operator==(const VocabularyWords &) const = default;
    static VocabularyWords fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const VocabularyWords &record, size_t seed = 0) noexcept;

// How far the user listened (position in whole seconds) and, for a book, read.
struct PlayProgress
{
    bool completed = false;
    qint64 position = 0;
    DateTime lastPlayedAt;
    DateTime createdAt;
    DateTime updatedAt;
    std::optional<qint64> bookOutlineId;
    std::optional<qint64> bookSentenceIndex;
    std::optional<QString> bookLocalChapterHref;
    std::optional<qint64> bookLocalChapterIndex;
    std::optional<QString> bookLocalBlockKey;
    std::optional<qint64> bookLocalBlockIndex;
    std::optional<qint64> bookLocalPageIndex;
    std::optional<double> bookLocalScrollOffset;
    std::optional<double> bookProgress;

    bool operator==(const PlayProgress &) const = default;
    static PlayProgress fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PlayProgress &record, size_t seed = 0) noexcept;

} // namespace velmo
