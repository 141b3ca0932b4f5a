#include "shared/models/content/podcast_search_result.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

PodcastResult PodcastResult::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PodcastResult");
    PodcastResult result;
    result.trackId = in.required<qint64>("trackId");
    result.trackName = in.required<QString>("trackName");
    result.artistName = in.required<QString>("artistName");
    result.artworkUrl100 = in.valueOr<QString>("artworkUrl100", QString());
    result.artworkUrl600 = in.valueOr<QString>("artworkUrl600", QString());
    result.feedUrl = in.required<QString>("feedUrl");
    result.trackCount = in.valueOr<qint64>("trackCount", 0);
    result.primaryGenreName = in.valueOr<QString>("primaryGenreName", QString());
    result.collectionViewUrl = in.valueOr<QString>("collectionViewUrl", QString());
    result.releaseDate = in.valueOr<QString>("releaseDate", QString());
    return result;
}

json::Object PodcastResult::toJson() const
{
    json::ObjectWriter out;
    out.set("trackId", trackId)
        .set("trackName", trackName)
        .set("artistName", artistName)
        .set("artworkUrl100", artworkUrl100)
        .set("artworkUrl600", artworkUrl600)
        .set("feedUrl", feedUrl)
        .set("trackCount", trackCount)
        .set("primaryGenreName", primaryGenreName)
        .set("collectionViewUrl", collectionViewUrl)
        .set("releaseDate", releaseDate);
    return out.take();
}

QString PodcastResult::toString() const
{
    return RecordText("PodcastResult")
        .field("trackId", trackId)
        .field("trackName", trackName)
        .field("artistName", artistName)
        .field("artworkUrl100", artworkUrl100)
        .field("artworkUrl600", artworkUrl600)
        .field("feedUrl", feedUrl)
        .field("trackCount", trackCount)
        .field("primaryGenreName", primaryGenreName)
        .field("collectionViewUrl", collectionViewUrl)
        .field("releaseDate", releaseDate)
        .take();
}

PodcastSearchResponse PodcastSearchResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PodcastSearchResponse");
    PodcastSearchResponse response;
    response.podcasts = in.required<QList<PodcastResult>>("podcasts");
    response.hasMore = in.valueOr<bool>("hasMore", false);
    response.total = in.valueOr<qint64>("total", 0);
    return response;
}

json::Object PodcastSearchResponse::toJson() const
{
    json::ObjectWriter out;
    out.set("podcasts", podcasts).set("hasMore", hasMore).set("total", total);
    return out.take();
}

QString PodcastSearchResponse::toString() const
{
    return RecordText("PodcastSearchResponse")
        .field("podcasts", podcasts)
        .field("hasMore", hasMore)
        .field("total", total)
        .take();
}

VELMO_RECORD_HASH(PodcastResult)
VELMO_RECORD_HASH(PodcastSearchResponse)

} // namespace velmo
