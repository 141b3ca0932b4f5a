#pragma once

// The server's spaced-review area under the prefix "/review": the statistics, the profile and
// today's queue under a review scope, and the encoding of a scope into query parameters.

#include "core/api_client/repository_frame.h"
#include "shared/models/review/review_profile.h"
#include "shared/models/review/review_scope.h"

#include <qcoro/qcorotask.h>

namespace velmo {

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
};

} // namespace velmo
