#pragma once

// The server's spaced-review area under the prefix "/review": the statistics, the profile and
// today's queue under a review scope, the encoding of a scope into query parameters, one item
// (fetch, grade, exercise, English definition), free batches, the profile settings and study
// time. Failures throw PlainException with the server's message or the fixed text each operation
// names; a success without data fails too unless the operation says otherwise.

#include "core/api_client/repository_frame.h"
#include "shared/models/review/review.h"
#include "shared/models/review/review_profile.h"
#include "shared/models/review/review_scope.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The English definition the server completed for an item, with its example sentence.
struct EnglishDefinitionCompletion
{
    QString definition;
    QString sentence;
    QString word;

    bool operator==(const EnglishDefinitionCompletion &) const = default;
};
size_t qHash(const EnglishDefinitionCompletion &record, size_t seed = 0) noexcept;

class ReviewRepository : public Repository
{
public:
    explicit ReviewRepository(ApiClient &client, QString prefix = QStringLiteral("/review"))
        : Repository(std::move(prefix), client)
    {}

    // The query parameters of a scope, all texts, in this order: `scopeVersion` "1", `languages`
    // and `tagIds` (joined by ",", always present), then only when set: `itemTypes`, `tagMatch`
    // "all", `excludedTagIds`, `untagged`, `levels`, `excludedLevels`, `examTags`, `examTagMatch`
    // "all", `excludedExamTags`, and `sentenceTags` "1" for a scope with tag conditions.
    static QueryParameters scopeQuery(const ReviewScope &scope);

    // GET <prefix>/stats on the recorded calendar with sentences. Throws PlainException with the
    // failure's message, or "Failed to get review stats"; a success without data fails too.
    QCoro::Task<ReviewStats> getStats() const;
    // GET <prefix>/profile. Throws the failure's message, or "Failed to get profile".
    QCoro::Task<ReviewProfile> getProfile() const;
    // GET <prefix>/items/today on the recorded calendar with sentences, under the scope. Throws
    // the failure's message, or "Failed to get today queue"; throws "REVIEW_SCOPE_UNSUPPORTED"
    // unless the server echoes the requested scope, and for a scope with tag conditions also
    // confirms `sentenceTags`.
    QCoro::Task<ReviewTodayQueue> getTodayQueue(ReviewScope scope) const;

    // POST <prefix>/study-time with `seconds` 5, the period of the review's study-time reporter:
    // true when the server accepted it. Never throws; any failure gives false.
    QCoro::Task<bool> reportStudyTime() const;
    // GET <prefix>/items/<id>. Throws the failure's message, or "Failed to get review item".
    QCoro::Task<ReviewItem> getItem(qint64 itemId) const;
    // POST <prefix>/items/<id>/review with `rating` ("again", "hard", "good") and `mode` when
    // given ("free" in a free review). Throws the failure's message, or "Failed to submit review".
    QCoro::Task<ReviewResult> submitReview(qint64 itemId, QString rating,
                                           std::optional<QString> mode = std::nullopt) const;
    // POST <prefix>/items/<id>/exercises. Throws the failure's message, or "Failed to generate
    // exercise".
    QCoro::Task<ReviewExercise> getExercise(qint64 itemId) const;
    // POST <prefix>/items/<id>/english-definition: nothing for null data. Throws the failure's
    // message, or "Failed to complete definition".
    QCoro::Task<std::optional<EnglishDefinitionCompletion>>
    completeEnglishDefinition(qint64 itemId) const;
    // GET <prefix>/items/free with `count`, `kinds` (wire texts joined by ","), then the scope's
    // query. Throws the failure's message, or "REVIEW_FREE_UNAVAILABLE"; throws
    // "REVIEW_SCOPE_UNSUPPORTED" unless the server echoes the requested scope and, for a scope
    // with tag conditions, confirms `sentenceTags`.
    QCoro::Task<QList<ReviewItem>> getFreeQueue(ReviewFreeConfig config, ReviewScope scope) const;

    // The settings updateProfile changes; absent ones stay as they are.
    struct ProfileChanges
    {
        std::optional<qint64> dailyNewLimit;
        std::optional<qint64> dailyReviewLimit;
        std::optional<ReviewSentenceCardFront> sentenceCardFront;
        std::optional<ReviewWordCardFront> wordCardFront;
        std::optional<bool> autoPlayAudio;
    };
    // PATCH <prefix>/profile with the given settings only, in the order of ProfileChanges ({} for
    // none). Throws the failure's message, or "Failed to update profile".
    QCoro::Task<ReviewProfile> updateProfile(ProfileChanges changes) const;
};

} // namespace velmo
