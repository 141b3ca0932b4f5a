#pragma once

// The discovery catalogue under the prefix "/discover": the discovery home, the episodes everyone
// is listening to, the categories and the recommended sources. Every call throws PlainException
// with the failure's message, or the fallback named, a success without data included.

#include "core/api_client/repository_frame.h"
#include "shared/models/content_source.h"
#include "shared/models/discovery/discover.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

class DiscoverRepository : public Repository
{
public:
    static constexpr qint64 kPageSize = 10;

    explicit DiscoverRepository(ApiClient &client, QString prefix = QStringLiteral("/discover"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/browse with `language` and `limit` 10; "Failed to get discover browse".
    QCoro::Task<DiscoverBrowse> getBrowse(QString languageCode) const;
    // GET <prefix>/everyone-listening with `language` and `limit` 10; "Failed to get everyone
    // listening".
    QCoro::Task<QList<ContentEpisode>> getEveryoneListeningEpisodes(QString languageCode) const;
    // GET <prefix>/categories; "Failed to get categories".
    QCoro::Task<QList<Category>> getCategories() const;
    // GET <prefix>/recommended; "Failed to get recommended content sources".
    QCoro::Task<QList<ContentSource>> getRecommendedContentSources() const;
};

} // namespace velmo
