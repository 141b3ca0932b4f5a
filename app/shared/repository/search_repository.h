#pragma once

// The server's content search and podcast search under the prefix "/search".

#include "core/api_client/repository_frame.h"
#include "shared/models/content/podcast_search_result.h"
#include "shared/models/content/search_result.h"

#include <qcoro/qcorotask.h>

namespace velmo {

class SearchRepository : public Repository
{
public:
    static constexpr qint64 kSearchLimit = 20;
    static constexpr qint64 kPodcastPageSize = 10;

    explicit SearchRepository(ApiClient &client, QString prefix = QStringLiteral("/search"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix> with `query`, `type`, `limit` 20 and `offset` 0: the first results. Throws
    // PlainException with the failure's message.
    QCoro::Task<SearchResponse> search(QString query, QString type) const;
    // GET <prefix>/podcast with `query`, `limit` 10 and `offset`: one page of podcast shows.
    // Throws with the failure's message.
    QCoro::Task<PodcastSearchResponse> searchPodcast(QString query, qint64 offset) const;
};

} // namespace velmo
