#include "shared/repository/play_stats_repository.h"

#include "core/utils/record_hash.h"
#include <optional>

namespace velmo {

namespace {

std::optional<json::Object> statsObject(const json::Value &data)
{
    return json::FromJson<json::Object>::read(data, "data");
}

ApiParse<std::optional<json::Object>> objectOrNothing()
{
    return &statsObject;
}

json::Value batchAnswer(const json::Value &data)
{
    return data;
}

json::Object dataOrEmpty(const ApiResult<std::optional<json::Object>> &result,
                         const QString &message)
{
    if (result.isFailure())
        throw PlainException(message);
    return result.data().value_or(json::Object());
}

} // namespace

QCoro::Task<void> PlaySentenceRepository::addPlaySentenceBatch(QList<PlayedSentence> items) const
{
    if (items.isEmpty())
        co_return;
    json::Array list;
    list.reserve(static_cast<size_t>(items.size()));
    for (const PlayedSentence &item : items) {
        json::Object entry;
        entry["sentenceId"] = json::toValue(item.sentenceId);
        entry["transcriptId"] = json::toValue(item.transcriptId);
        list.push_back(json::Value(std::move(entry)));
    }
    json::Object body;
    body["items"] = json::Value(std::move(list));
    PostOptions options;
    options.data = RequestBody::fromJson(json::Value(std::move(body)));
    const ApiResult<json::Value> result =
        co_await client().post<json::Value>(path(u"/batch"), &batchAnswer, std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to batch add play sentences"));
}

QCoro::Task<QList<SentencePlayCount>>
PlaySentenceRepository::getPlayCounts(qint64 transcriptId) const
{
    const auto result = co_await client().get<QList<SentencePlayCount>>(
        path(u"/transcript/") + QString::number(transcriptId), parse::list<SentencePlayCount>());
    co_return dataOrThrowMessage(result);
}

QCoro::Task<json::Object> PlayStatsRepository::fetchOverview() const
{
    const auto result =
        co_await client().get<std::optional<json::Object>>(path(u"/overview"), objectOrNothing());
    co_return dataOrEmpty(result, QStringLiteral("Failed to fetch play stats overview"));
}

QCoro::Task<json::Object> PlayStatsRepository::fetchMonthly(QDate day) const
{
    GetOptions options;
    options.queryParameters["month"] = json::toValue(day.toString(QStringLiteral("yyyy-MM")));
    const auto result = co_await client().get<std::optional<json::Object>>(
        path(u"/monthly"), objectOrNothing(), std::move(options));
    co_return dataOrEmpty(result, QStringLiteral("Failed to fetch play stats monthly"));
}

QCoro::Task<json::Object> PlayStatsRepository::makeUpSign(QDate day) const
{
    json::Object body;
    body["date"] = json::toValue(day.toString(QStringLiteral("yyyy-MM-dd")));
    PostOptions options;
    options.data = RequestBody::fromJson(json::Value(std::move(body)));
    const auto result = co_await client().post<std::optional<json::Object>>(
        path(u"/make-up-sign"), objectOrNothing(), std::move(options));
    if (const ApiFailure *failure = result.failureValue())
        throw PlainException(failure->message);
    co_return result.data().value_or(json::Object());
}

VELMO_RECORD_HASH(PlayedSentence)

} // namespace velmo
