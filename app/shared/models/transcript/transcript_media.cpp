#include "shared/models/transcript/transcript_media.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranscriptMedia TranscriptMedia::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptMedia");
    TranscriptMedia media;
    media.id = in.required<qint64>("id");
    media.createdAt = in.required<DateTime>("createdAt");
    media.updatedAt = in.required<DateTime>("updatedAt");
    media.bilibiliPageIndex = in.optional<qint64>("bilibiliPageIndex");
    media.linkUrl = in.optional<QString>("linkUrl");
    media.linkMediaUrl = in.optional<QString>("linkMediaUrl");
    media.type = in.optional<QString>("type");
    media.runId = in.optional<QString>("runId");
    media.cover = in.optional<QString>("cover");
    media.audio = in.optional<QString>("audio");
    media.video = in.optional<QString>("video");
    media.opus = in.optional<QString>("opus");
    media.filePath = in.optional<QString>("filePath");
    media.localFilePath = in.optional<QString>("localFilePath");
    media.uploadId = in.optional<QString>("uploadId");
    media.status = in.optional<QString>("status");
    media.youtubeVideoId = in.optional<QString>("youtubeVideoId");
    media.bilibiliVideoId = in.optional<QString>("bilibiliVideoId");
    media.applePodcastUrl = in.optional<QString>("applePodcastUrl");
    media.baiduNetdiskFileId = in.optional<qint64>("baiduNetdiskFileId");
    media.duration = in.optional<qint64>("duration");
    media.audioDuration = in.optional<qint64>("audioDuration");
    media.videoDuration = in.optional<qint64>("videoDuration");
    media.linkPlatform = in.optional<QString>("linkPlatform");
    media.serverManaged = in.valueOr<bool>("serverManaged", false);
    return media;
}

json::Object TranscriptMedia::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("bilibiliPageIndex", bilibiliPageIndex)
        .set("linkUrl", linkUrl)
        .set("linkMediaUrl", linkMediaUrl)
        .set("type", type)
        .set("runId", runId)
        .set("cover", cover)
        .set("audio", audio)
        .set("video", video)
        .set("opus", opus)
        .set("filePath", filePath)
        .set("localFilePath", localFilePath)
        .set("uploadId", uploadId)
        .set("status", status)
        .set("youtubeVideoId", youtubeVideoId)
        .set("bilibiliVideoId", bilibiliVideoId)
        .set("applePodcastUrl", applePodcastUrl)
        .set("baiduNetdiskFileId", baiduNetdiskFileId)
        .set("duration", duration)
        .set("audioDuration", audioDuration)
        .set("videoDuration", videoDuration)
        .set("linkPlatform", linkPlatform)
        .set("serverManaged", serverManaged);
    return out.take();
}

QString TranscriptMedia::toString() const
{
    return RecordText("TranscriptMedia")
        .field("id", id)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("bilibiliPageIndex", bilibiliPageIndex)
        .field("linkUrl", linkUrl)
        .field("linkMediaUrl", linkMediaUrl)
        .field("type", type)
        .field("runId", runId)
        .field("cover", cover)
        .field("audio", audio)
        .field("video", video)
        .field("opus", opus)
        .field("filePath", filePath)
        .field("localFilePath", localFilePath)
        .field("uploadId", uploadId)
        .field("status", status)
        .field("youtubeVideoId", youtubeVideoId)
        .field("bilibiliVideoId", bilibiliVideoId)
        .field("applePodcastUrl", applePodcastUrl)
        .field("baiduNetdiskFileId", baiduNetdiskFileId)
        .field("duration", duration)
        .field("audioDuration", audioDuration)
        .field("videoDuration", videoDuration)
        .field("linkPlatform", linkPlatform)
        .field("serverManaged", serverManaged)
        .take();
}

VELMO_RECORD_HASH(TranscriptMedia)

} // namespace velmo
