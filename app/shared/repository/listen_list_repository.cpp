#include "shared/repository/listen_list_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

namespace {

json::Value integerOrNull(const std::optional<qint64> &value)
{
    return value ? json::Value(*value) : json::Value(nullptr);
}

} // namespace

QCoro::Task<std::optional<ListenList>> ListenListRepository::getById(QString listId) const
{
    const auto result = co_await client().get<std::optional<ListenList>>(
        path(u"/detail/") + encodePathSegment(listId), parse::recordOrNothing<ListenList>());
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<std::optional<ListenList>> ListenListRepository::savePlaybackProgress(
    qint64 listId, std::optional<qint64> lastPlayedTranscriptId,
    std::optional<qint64> lastPlayedPosition, std::optional<qint64> lastPlayedDuration) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(json::Object{
        {"lastPlayedTranscriptId", integerOrNull(lastPlayedTranscriptId)},
        {"lastPlayedPosition", integerOrNull(lastPlayedPosition)},
        {"lastPlayedDuration", integerOrNull(lastPlayedDuration)},
    });
    const auto result = co_await client().patch<std::optional<ListenList>>(
        path(u"/") + QString::number(listId), parse::recordOrNothing<ListenList>(),
        std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

} // namespace velmo
