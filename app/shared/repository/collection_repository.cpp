#include "shared/repository/collection_repository.h"

#include "shared/models/transcript/transcript.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<QList<Collection>> CollectionRepository::list() const
{
    const auto result =
        co_await client().get<QList<Collection>>(path(u"/list"), parse::list<Collection>());
    if (result.isFailure())
        co_return QList<Collection>();
    co_return result.data();
}

QCoro::Task<std::optional<Collection>> CollectionRepository::create(QString name) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"name", json::toValue(name)}});
    const auto result = co_await client().post<Collection>(
        path(u"/create"), parse::record<Collection>(), std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<std::optional<Collection>>
CollectionRepository::update(qint64 id, std::optional<QString> name) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"name", name ? json::toValue(*name) : json::Value(nullptr)}});
    const auto result = co_await client().patch<Collection>(
        path(u"/") + QString::number(id), parse::record<Collection>(), std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

} // namespace velmo
