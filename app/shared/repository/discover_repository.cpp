#include "shared/repository/discover_repository.h"

namespace velmo {

namespace {

GetOptions languagePage(const QString &languageCode)
{
    GetOptions options;
    options.queryParameters["language"] = json::toValue(languageCode);
    options.queryParameters["limit"] = DiscoverRepository::kPageSize;
    return options;
}

} // namespace

QCoro::Task<DiscoverBrowse> DiscoverRepository::getBrowse(QString languageCode) const
{
    const auto result = co_await client().get<DiscoverBrowse>(
        path(u"/browse"), parse::record<DiscoverBrowse>(), languagePage(languageCode));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get discover browse"));
}

QCoro::Task<QList<ContentEpisode>>
DiscoverRepository::getEveryoneListeningEpisodes(QString languageCode) const
{
    const auto result = co_await client().get<QList<ContentEpisode>>(
        path(u"/everyone-listening"), parse::list<ContentEpisode>(), languagePage(languageCode));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get everyone listening"));
}

QCoro::Task<QList<Category>> DiscoverRepository::getCategories() const
{
    const auto result =
        co_await client().get<QList<Category>>(path(u"/categories"), parse::list<Category>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get categories"));
}

QCoro::Task<QList<ContentSource>> DiscoverRepository::getRecommendedContentSources() const
{
    const auto result = co_await client().get<QList<ContentSource>>(path(u"/recommended"),
                                                                    parse::list<ContentSource>());
    co_return dataOrThrowMessage(result,
                                 QStringLiteral("Failed to get recommended content sources"));
}

} // namespace velmo
