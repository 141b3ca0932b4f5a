#pragma once

// One card of spaced review as the server schedules it, the intervals each grade would give, a
// generated multiple-choice exercise and the answer to a grade. The scheduling values are the
// server's and are kept exactly as received; the two payloads are kept whole, every key in
// them travelling unchanged.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"
#include "core/time/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

enum class ReviewItemType { word, phrase, sentence };
const json::EnumCodec<ReviewItemType> &reviewItemTypeCodec();

enum class ReviewSourceType {
    wordBookAdd,
    wordRepeatLookup,
    phraseCollect,
    sentenceCollect,
    dorvekDifficult,
    manualAddReview,
};
const json::EnumCodec<ReviewSourceType> &reviewSourceTypeCodec();

// An archived word-book word or phrase counts as mastered.
enum class ReviewItemStatus { active, suspended, archived };
const json::EnumCodec<ReviewItemStatus> &reviewItemStatusCodec();

enum class ReviewSchedulerState { isNew, learning, review, relearning };
const json::EnumCodec<ReviewSchedulerState> &reviewSchedulerStateCodec();

enum class ReviewExerciseType { cloze, definitionMatch, sentenceSelection };
const json::EnumCodec<ReviewExerciseType> &reviewExerciseTypeCodec();

// Minutes until the item would be due again after each grade.
struct ReviewPreviewIntervals
{
    qint64 again = 0;
    qint64 hard = 0;
    qint64 good = 0;

    bool operator==(const ReviewPreviewIntervals &) const = default;
    static ReviewPreviewIntervals fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewPreviewIntervals &record, size_t seed = 0) noexcept;

struct ReviewItem
{
    qint64 id = 0;
    QString userId;
    ReviewItemType itemType = ReviewItemType::word;
    QString lang;
    QString normalizedText;
    QString displayText;
    ReviewSourceType sourceType = ReviewSourceType::wordBookAdd;
    DateTime dueAt;
    DateTime createdAt;
    DateTime updatedAt;
    // The card's two sides as the server filled them ("pos" on the front; "translation",
    // "primaryMeaning", "sourceExamples", "sourceSentence" and the other source keys on the back).
    std::optional<json::SharedObject> frontPayload;
    std::optional<json::SharedObject> backPayload;
    // For a word-book item, the word-book entry.
    std::optional<qint64> sourceId;
    std::optional<DateTime> lastReviewedAt;
    ReviewItemStatus status = ReviewItemStatus::active;
    ReviewSchedulerState schedulerState = ReviewSchedulerState::isNew;
    qint64 reps = 0;
    qint64 lapses = 0;
    double difficulty = 0.0;
    double stability = 0.0;
    std::optional<ReviewPreviewIntervals> previewIntervals;

    // An archived word or phrase that came from the word book.
    bool isMasteredWord() const;

    bool operator==(const ReviewItem &) const = default;
    static ReviewItem fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewItem &record, size_t seed = 0) noexcept;

struct ReviewExercise
{
    ReviewExerciseType type = ReviewExerciseType::cloze;
    QString question;
    QStringList options;
    // Position of the right choice in `options`, from 0; "correct_index" on the wire.
    qint64 correctIndex = 0;
    QString explanation;

    bool operator==(const ReviewExercise &) const = default;
    static ReviewExercise fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewExercise &record, size_t seed = 0) noexcept;

struct ReviewResult
{
    ReviewItem item;
    // The server's texts, not read as a date-time or a scheduler state.
    QString nextDueAt;
    QString schedulerState;
    qint64 queueRemaining = 0;

    bool operator==(const ReviewResult &) const = default;
    static ReviewResult fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewResult &record, size_t seed = 0) noexcept;

} // namespace velmo
