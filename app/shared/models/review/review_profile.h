#pragma once

// The rest of spaced review around its items: the user's review settings, today's queue with
// its counts, the statistics, and the set-up of a free review session.

#include "shared/models/review/review.h"
#include "shared/models/review/review_scope.h"
#include "shared/models/user/user_word_status.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// What a sentence card shows before it is flipped.
enum class ReviewSentenceCardFront { audio, text, translation };
const json::EnumCodec<ReviewSentenceCardFront> &reviewSentenceCardFrontCodec();

// What a word or phrase card shows before it is flipped.
enum class ReviewWordCardFront { word, meaning };
const json::EnumCodec<ReviewWordCardFront> &reviewWordCardFrontCodec();

struct ReviewProfile
{
    qint64 dailyNewLimit = 20;
    qint64 dailyReviewLimit = 50;
    double desiredRetention = 0.9;
    QString schedulerVersion = QStringLiteral("fsrs-v6");
    // An unknown card front reads as the first value instead of failing.
    ReviewSentenceCardFront sentenceCardFront = ReviewSentenceCardFront::audio;
    ReviewWordCardFront wordCardFront = ReviewWordCardFront::word;
    bool autoPlayAudio = false;

    bool operator==(const ReviewProfile &) const = default;
    static ReviewProfile fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewProfile &record, size_t seed = 0) noexcept;

struct ReviewQueueSummary
{
    qint64 totalDue = 0;
    qint64 totalNew = 0;
    qint64 totalLearning = 0;
    qint64 completedToday = 0;
    qint64 newCompletedToday = 0;
    qint64 dailyNewLimit = 20;
    qint64 dailyReviewLimit = 50;

    bool operator==(const ReviewQueueSummary &) const = default;
    static ReviewQueueSummary fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewQueueSummary &record, size_t seed = 0) noexcept;

// Today's queue for one scope as the server sent it; the review repository assembles it from
// the answer's keys of the same names.
struct ReviewTodayQueue
{
    QList<ReviewItem> dueItems;
    QList<ReviewItem> newItems;
    ReviewQueueSummary summary;
    // The scope the server applied.
    std::optional<ReviewScope> scope;
    std::optional<ReviewScopeOptions> scopeOptions;

    bool operator==(const ReviewTodayQueue &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewTodayQueue &record, size_t seed = 0) noexcept;

struct ReviewWordProgress
{
    qint64 newCount = 0;
    qint64 strengthening = 0;
    qint64 mastered = 0;
    qint64 total = 0;

    bool operator==(const ReviewWordProgress &) const = default;
    static ReviewWordProgress fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewWordProgress &record, size_t seed = 0) noexcept;

struct ReviewStats
{
    qint64 todayDue = 0;
    qint64 todayCompleted = 0;
    qint64 weekCompleted = 0;
    qint64 streak = 0;
    std::optional<ReviewWordProgress> wordProgress;

    bool operator==(const ReviewStats &) const = default;
    static ReviewStats fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ReviewStats &record, size_t seed = 0) noexcept;

// The progress kinds a free review set can draw from.
enum class ReviewFreeKind { newCards, learning, familiar, mastered };
const json::EnumCodec<ReviewFreeKind> &reviewFreeKindCodec();
// "new", "learning", "familiar", "mastered": what the free-review request sends, joined by ",".
QString reviewFreeKindWireText(ReviewFreeKind kind);

// How many items one free set holds and which kinds it draws, in the order given. Sent as query
// parameters; it has no JSON form.
struct ReviewFreeConfig
{
    static constexpr qint64 kMinCount = 1;
    static constexpr qint64 kMaxCount = 200;

    qint64 count = 0;
    QList<ReviewFreeKind> kinds;

    // A set-up that follows the word book's mastery filter: `count` clamped to 1..200; all four
    // kinds without a filter, `mastered` alone for mastered words, the other three otherwise.
    static ReviewFreeConfig following(qint64 count, std::optional<UserWordStatus> status);

    bool operator==(const ReviewFreeConfig &) const = default;
    QString toString() const;
};

size_t qHash(const ReviewFreeConfig &record, size_t seed = 0) noexcept;

} // namespace velmo
