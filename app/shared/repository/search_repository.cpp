#include "shared/repository/search_repository.h"

#include "core/json/json_writer.h"

namespace velmo {

QCoro::Task<SearchResponse> SearchRepository::search(QString query, QString type) const
{
    GetOptions options;
    options.queryParameters["query"] = json::toValue(query);
    options.queryParameters["type"] = json::toValue(type);
    options.queryParameters["limit"] = kSearchLimit;
    options.queryParameters["offset"] = 0;
    const ApiResult<SearchResponse> result = co_await client().get<SearchResponse>(
        path(), parse::record<SearchResponse>(), std::move(options));
    co_return dataOrThrowMessage(result);
}

QCoro::Task<PodcastSearchResponse> SearchRepository::searchPodcast(QString query,
                                                                   qint64 offset) const
{
    GetOptions options;
    options.queryParameters["query"] = json::toValue(query);
    options.queryParameters["limit"] = kPodcastPageSize;
    options.queryParameters["offset"] = offset;
    const ApiResult<PodcastSearchResponse> result = co_await client().get<PodcastSearchResponse>(
        path(u"/podcast"), parse::record<PodcastSearchResponse>(), std::move(options));
    co_return dataOrThrowMessage(result);
}

} // namespace velmo
