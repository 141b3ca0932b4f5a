#include "shared/repository/review_repository.h"

#include "core/json/json_writer.h"

#include <QStringList>

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace review_repository_detail {

// Today's queue as read, with whether the echoed scope confirms sentence tags.
struct TodayQueueAnswer
{
    ReviewTodayQueue queue;
    bool sentenceTags = false;
};

TodayQueueAnswer todayQueueFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "ReviewTodayQueue");
    TodayQueueAnswer answer;
    answer.queue.dueItems = in.required<QList<ReviewItem>>("dueItems");
    answer.queue.newItems = in.required<QList<ReviewItem>>("newItems");
    answer.queue.summary = in.required<ReviewQueueSummary>("summary");
    answer.queue.scope = in.optional<ReviewScope>("scope");
    answer.queue.scopeOptions = in.optional<ReviewScopeOptions>("scopeOptions");
    if (answer.queue.scope) {
        const json::Value *flag =
            data.get_object().at("scope").get_object().if_contains("sentenceTags");
        answer.sentenceTags = flag && flag->is_bool() && flag->get_bool();
    }
    return answer;
}

QueryParameters calendarQuery()
{
    return QueryParameters{{"calendarMode", "recorded"}, {"includeSentences", "1"}};
}

template<typename T>
QString joined(const QList<T> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const T &value : values) {
        if constexpr (std::is_same_v<T, QString>)
            texts.append(value);
        else if constexpr (std::is_same_v<T, ReviewItemType>)
            texts.append(reviewItemTypeCodec().encode(value));
        else
            texts.append(QString::number(value));
    }
    return texts.join(u',');
}

} // namespace review_repository_detail

namespace review_detail = review_repository_detail;

QueryParameters ReviewRepository::scopeQuery(const ReviewScope &scope)
{
    QueryParameters query;
    const auto set = [&query](const char *key, const QString &value) {
        query[key] = json::toValue(value);
    };
    set("scopeVersion", QStringLiteral("1"));
    set("languages", review_detail::joined(scope.languages));
    set("tagIds", review_detail::joined(scope.tagIds));
    if (!scope.itemTypes.isEmpty())
        set("itemTypes", review_detail::joined(scope.itemTypes));
    if (scope.tagMatch == ReviewTagMatch::all)
        set("tagMatch", QStringLiteral("all"));
    if (!scope.excludedTagIds.isEmpty())
        set("excludedTagIds", review_detail::joined(scope.excludedTagIds));
    if (scope.untagged)
        set("untagged", reviewUntaggedCodec().encode(*scope.untagged));
    if (!scope.levels.isEmpty())
        set("levels", review_detail::joined(scope.levels));
    if (!scope.excludedLevels.isEmpty())
        set("excludedLevels", review_detail::joined(scope.excludedLevels));
    if (!scope.examTags.isEmpty())
        set("examTags", review_detail::joined(scope.examTags));
    if (scope.examTagMatch == ReviewTagMatch::all)
        set("examTagMatch", QStringLiteral("all"));
    if (!scope.excludedExamTags.isEmpty())
        set("excludedExamTags", review_detail::joined(scope.excludedExamTags));
    if (scope.hasTagConditions())
        set("sentenceTags", QStringLiteral("1"));
    return query;
}

QCoro::Task<ReviewStats> ReviewRepository::getStats() const
{
    GetOptions options;
    options.queryParameters = review_detail::calendarQuery();
    const ApiResult<ReviewStats> result = co_await client().get<ReviewStats>(
        path(u"/stats"), parse::record<ReviewStats>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get review stats"));
}

QCoro::Task<ReviewProfile> ReviewRepository::getProfile() const
{
    const ApiResult<ReviewProfile> result =
        co_await client().get<ReviewProfile>(path(u"/profile"), parse::record<ReviewProfile>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get profile"));
}

QCoro::Task<ReviewTodayQueue> ReviewRepository::getTodayQueue(ReviewScope scope) const
{
    GetOptions options;
    options.queryParameters = review_detail::calendarQuery();
    for (const auto &member : scopeQuery(scope))
        options.queryParameters[member.key()] = member.value();
    const ApiResult<review_detail::TodayQueueAnswer> result =
        co_await client().get<review_detail::TodayQueueAnswer>(
            path(u"/items/today"), &review_detail::todayQueueFromData, std::move(options));
    const review_detail::TodayQueueAnswer answer =
        dataOrThrowMessage(result, QStringLiteral("Failed to get today queue"));
    const bool scopeConfirmed = answer.queue.scope && *answer.queue.scope == scope &&
                                (!scope.hasTagConditions() || answer.sentenceTags);
    if (!scopeConfirmed)
        throw PlainException(QStringLiteral("REVIEW_SCOPE_UNSUPPORTED"));
    co_return answer.queue;
}

} // namespace velmo
