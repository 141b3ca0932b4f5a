#include "shared/models/youtube/yt.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

json::Object YtVideoInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("title", title)
        .set("description", description)
        .set("thumbnailUrl", thumbnailUrl)
        .set("publishedAt", publishedAt)
        .set("duration", duration)
        .set("videoUrl", videoUrl)
        .set("viewCount", viewCount);
    return out.take();
}

QString YtVideoInfo::toString() const
{
    return RecordText("YtVideoInfo")
        .field("id", id)
        .field("title", title)
        .field("description", description)
        .field("thumbnailUrl", thumbnailUrl)
        .field("publishedAt", publishedAt)
        .field("duration", duration)
        .field("videoUrl", videoUrl)
        .field("viewCount", viewCount)
        .take();
}

json::Object YtPlaylistInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("title", title)
        .set("description", description)
        .set("thumbnailUrl", thumbnailUrl)
        .set("videoCount", videoCount);
    return out.take();
}

QString YtPlaylistInfo::toString() const
{
    return RecordText("YtPlaylistInfo")
        .field("id", id)
        .field("title", title)
        .field("description", description)
        .field("thumbnailUrl", thumbnailUrl)
        .field("videoCount", videoCount)
        .take();
}

json::Object YtChannelInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("title", title)
        .set("description", description)
        .set("thumbnailUrl", thumbnailUrl)
        .set("publishedAt", publishedAt)
        .set("subscriberCount", subscriberCount);
    return out.take();
}

QString YtChannelInfo::toString() const
{
    return RecordText("YtChannelInfo")
        .field("id", id)
        .field("title", title)
        .field("description", description)
        .field("thumbnailUrl", thumbnailUrl)
        .field("publishedAt", publishedAt)
        .field("subscriberCount", subscriberCount)
        .take();
}

YouTubeSubscription YouTubeSubscription::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "YouTubeSubscription");
    YouTubeSubscription subscription;
    subscription.channelId = in.required<QString>("channelId");
    subscription.channelTitle = in.required<QString>("channelTitle");
    subscription.channelThumbnailUrl = in.required<QString>("channelThumbnailUrl");
    subscription.publishedAt = in.required<QString>("publishedAt");
    subscription.description = in.required<QString>("description");
    return subscription;
}

json::Object YouTubeSubscription::toJson() const
{
    json::ObjectWriter out;
    out.set("channelId", channelId)
        .set("channelTitle", channelTitle)
        .set("channelThumbnailUrl", channelThumbnailUrl)
        .set("publishedAt", publishedAt)
        .set("description", description);
    return out.take();
}

QString YouTubeSubscription::toString() const
{
    return RecordText("YouTubeSubscription")
        .field("channelId", channelId)
        .field("channelTitle", channelTitle)
        .field("channelThumbnailUrl", channelThumbnailUrl)
        .field("publishedAt", publishedAt)
        .field("description", description)
        .take();
}

VELMO_RECORD_HASH(YtVideoInfo)
VELMO_RECORD_HASH(YtPlaylistInfo)
VELMO_RECORD_HASH(YtChannelInfo)
VELMO_RECORD_HASH(YouTubeSubscription)

} // namespace velmo
