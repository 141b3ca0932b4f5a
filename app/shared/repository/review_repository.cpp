#include "shared/repository/review_repository.h"

#include "core/utils/record_hash.h"

#include "core/json/json_writer.h"
#include "shared/repository/repository_parse.h"

#include <QStringList>

namespace velmo {

VELMO_RECORD_HASH(EnglishDefinitionCompletion)

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace review_repository_detail {

// Today's queue as read, with whether the echoed scope confirms sentence tags.
struct TodayQueueAnswer
{
    ReviewTodayQueue queue;
    bool sentenceTags = false;
};

// Whether the echoed scope object confirms sentence tags (only JSON true does).
bool confirmsSentenceTags(const json::Value &data)
{
    const json::Value *flag =
        data.get_object().at("scope").get_object().if_contains("sentenceTags");
    return flag && flag->is_bool() && flag->get_bool();
}

TodayQueueAnswer todayQueueFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "ReviewTodayQueue");
    TodayQueueAnswer answer;
    answer.queue.dueItems = in.required<QList<ReviewItem>>("dueItems");
    answer.queue.newItems = in.required<QList<ReviewItem>>("newItems");
    answer.queue.summary = in.required<ReviewQueueSummary>("summary");
    answer.queue.scope = in.optional<ReviewScope>("scope");
    answer.queue.scopeOptions = in.optional<ReviewScopeOptions>("scopeOptions");
    if (answer.queue.scope)
        answer.sentenceTags = confirmsSentenceTags(data);
    return answer;
}

// A free batch as read, with the scope the server echoed.
struct FreeQueueAnswer
{
    QList<ReviewItem> items;
    std::optional<ReviewScope> scope;
    bool sentenceTags = false;
};

FreeQueueAnswer freeQueueFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "ReviewFreeQueue");
    FreeQueueAnswer answer;
    answer.items = in.required<QList<ReviewItem>>("items");
    answer.scope = in.optional<ReviewScope>("scope");
    if (answer.scope)
        answer.sentenceTags = confirmsSentenceTags(data);
    return answer;
}

// The server honoured the requested scope: it echoes it unchanged and, for tag conditions,
// confirms that sentences were filtered by tag too.
bool scopeHonoured(const ReviewScope &requested, const std::optional<ReviewScope> &echoed,
                   bool sentenceTags)
{
    return echoed && *echoed == requested && (!requested.hasTagConditions() || sentenceTags);
}

std::optional<EnglishDefinitionCompletion> englishDefinitionFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "EnglishDefinitionCompletion");
    EnglishDefinitionCompletion completion;
    completion.word = in.required<QString>("word");
    completion.sentence = in.required<QString>("sentence");
    completion.definition = in.required<QString>("definition");
    return completion;
}

QString itemPath(const ReviewRepository &repository, qint64 itemId, QStringView piece = {})
{
    return repository.path(u"/items/") + QString::number(itemId) + piece;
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
    if (!review_detail::scopeHonoured(scope, answer.queue.scope, answer.sentenceTags))
        throw PlainException(QStringLiteral("REVIEW_SCOPE_UNSUPPORTED"));
    co_return answer.queue;
}

QCoro::Task<bool> ReviewRepository::reportStudyTime() const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"seconds", 5}});
    const ApiResult<json::Value> result = co_await client().post<json::Value>(
        path(u"/study-time"), repository_parse::ignored(), std::move(options));
    co_return result.isSuccess();
}

QCoro::Task<ReviewItem> ReviewRepository::getItem(qint64 itemId) const
{
    const ApiResult<ReviewItem> result = co_await client().get<ReviewItem>(
        review_detail::itemPath(*this, itemId), parse::record<ReviewItem>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get review item"));
}

QCoro::Task<ReviewResult> ReviewRepository::submitReview(qint64 itemId, QString rating,
                                                         std::optional<QString> mode) const
{
    json::ObjectWriter body;
    body.set("rating", rating).setIfPresent("mode", mode);
    PostOptions options;
    options.data = repository_parse::jsonBody(body.take());
    const ApiResult<ReviewResult> result =
        co_await client().post<ReviewResult>(review_detail::itemPath(*this, itemId, u"/review"),
                                             parse::record<ReviewResult>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to submit review"));
}

QCoro::Task<ReviewExercise> ReviewRepository::getExercise(qint64 itemId) const
{
    const ApiResult<ReviewExercise> result = co_await client().post<ReviewExercise>(
        review_detail::itemPath(*this, itemId, u"/exercises"), parse::record<ReviewExercise>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to generate exercise"));
}

QCoro::Task<std::optional<EnglishDefinitionCompletion>>
ReviewRepository::completeEnglishDefinition(qint64 itemId) const
{
    const auto result = co_await client().post<std::optional<EnglishDefinitionCompletion>>(
        review_detail::itemPath(*this, itemId, u"/english-definition"),
        &review_detail::englishDefinitionFromData);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to complete definition"));
}

QCoro::Task<QList<ReviewItem>> ReviewRepository::getFreeQueue(ReviewFreeConfig config,
                                                              ReviewScope scope) const
{
    QStringList kinds;
    for (const ReviewFreeKind kind : config.kinds)
        kinds.append(reviewFreeKindWireText(kind));
    GetOptions options;
    options.queryParameters["count"] = json::toValue(QString::number(config.count));
    options.queryParameters["kinds"] = json::toValue(kinds.join(u','));
    for (const auto &member : scopeQuery(scope))
        options.queryParameters[member.key()] = member.value();
    const ApiResult<review_detail::FreeQueueAnswer> result =
        co_await client().get<review_detail::FreeQueueAnswer>(
            path(u"/items/free"), &review_detail::freeQueueFromData, std::move(options));
    review_detail::FreeQueueAnswer answer =
        dataOrThrowMessage(result, QStringLiteral("REVIEW_FREE_UNAVAILABLE"));
    if (!review_detail::scopeHonoured(scope, answer.scope, answer.sentenceTags))
        throw PlainException(QStringLiteral("REVIEW_SCOPE_UNSUPPORTED"));
    co_return answer.items;
}

QCoro::Task<ReviewProfile> ReviewRepository::updateProfile(ProfileChanges changes) const
{
    json::ObjectWriter body;
    body.setIfPresent("dailyNewLimit", changes.dailyNewLimit)
        .setIfPresent("dailyReviewLimit", changes.dailyReviewLimit);
    if (changes.sentenceCardFront)
        body.set("sentenceCardFront", *changes.sentenceCardFront, reviewSentenceCardFrontCodec());
    if (changes.wordCardFront)
        body.set("wordCardFront", *changes.wordCardFront, reviewWordCardFrontCodec());
    body.setIfPresent("autoPlayAudio", changes.autoPlayAudio);
    PatchOptions options;
    options.data = repository_parse::jsonBody(body.take());
    const ApiResult<ReviewProfile> result = co_await client().patch<ReviewProfile>(
        path(u"/profile"), parse::record<ReviewProfile>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to update profile"));
}

} // namespace velmo
