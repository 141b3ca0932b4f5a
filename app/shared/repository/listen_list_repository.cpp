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

QCoro::Task<QList<ListenList>> ListenListRepository::list() const
{
    const auto result =
        co_await client().get<QList<ListenList>>(path(u"/list"), parse::list<ListenList>());
    if (result.isFailure())
        co_return QList<ListenList>();
    co_return result.data();
}

QCoro::Task<std::optional<ListenList>> ListenListRepository::create(QString name) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"name", json::toValue(name)}});
    const auto result = co_await client().post<ListenList>(
        path(u"/create"), parse::record<ListenList>(), std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<std::optional<ListenList>> ListenListRepository::update(qint64 listId,
                                                                    QString name) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"name", json::toValue(name)}});
    const auto result = co_await client().patch<ListenList>(
        path(u"/") + QString::number(listId), parse::record<ListenList>(), std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<void> ListenListRepository::remove(qint64 listId) const
{
    const auto result = co_await client().deleteResource<json::Object>(
        path(u"/") + QString::number(listId), parse::rawObject());
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to delete listen list"));
}

QCoro::Task<void> ListenListRepository::setTranscripts(qint64 listId,
                                                       QList<qint64> transcriptIds) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"transcriptIds", repository_parse::integerArray(transcriptIds)}});
    const auto result = co_await client().post<json::Value>(
        path(u"/") + QString::number(listId) + QStringLiteral("/set-transcripts"),
        repository_parse::ignored(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to set transcripts"));
}

QCoro::Task<void> ListenListRepository::reorderTranscripts(qint64 listId,
                                                           QList<qint64> transcriptIds) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"transcriptIds", repository_parse::integerArray(transcriptIds)}});
    const auto result = co_await client().post<json::Value>(
        path(u"/") + QString::number(listId) + QStringLiteral("/reorder-transcripts"),
        repository_parse::ignored(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to reorder transcripts"));
}

} // namespace velmo
