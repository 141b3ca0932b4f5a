#include "features/player/cubit/media_source_params.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

// The host of YouTube's video images.
constexpr char kYouTubeImageHost[] = "https://i.ytimg.com";

} // namespace

QString YouTubeVideoSummary::toString() const
{
    return RecordText("YouTubeVideoSummary")
        .field("id", id)
        .field("title", title)
        .field("duration", duration)
        .field("mediumThumbnailUrl", mediumThumbnailUrl)
        .take();
}

bool MediaSourceParams::isLocalFile() const
{
    if (mediaType == MediaType::youtube || baiduNetdiskImport || linkImport)
        return false;
    return !(contentId && episodeId);
}

std::optional<QString> MediaSourceParams::initialThumbnailUrl() const
{
    if (thumbnailUrl && !thumbnailUrl->isEmpty())
        return thumbnailUrl;
    if (youtubeVideo && youtubeVideo->mediumThumbnailUrl &&
        !youtubeVideo->mediumThumbnailUrl->isEmpty())
        return youtubeVideo->mediumThumbnailUrl;
    const QString videoId = mediaUrl.trimmed();
    if (mediaType == MediaType::youtube && !videoId.isEmpty())
        return QLatin1String(kYouTubeImageHost) + QStringLiteral("/vi/") + videoId +
               QStringLiteral("/hqdefault.jpg");
    return std::nullopt;
}

MediaSourceParams
MediaSourceParams::withTranscriptionRange(std::optional<TranscriptionRange> range) const
{
    MediaSourceParams copy = *this;
    copy.transcriptionRange = std::move(range);
    return copy;
}

QString MediaSourceParams::toString() const
{
    return RecordText("MediaSourceParams")
        .field("mediaUrl", mediaUrl)
        .field("mediaType", mediaTypeName(mediaType))
        .field("name", name)
        .field("duration", duration)
        .field("transcriptionRange", transcriptionRange)
        .field("youtubeVideo", youtubeVideo)
        .field("linkImport", linkImport)
        .field("baiduNetdiskImport", baiduNetdiskImport)
        .field("collectionId", collectionId)
        .field("contentId", contentId)
        .field("episodeId", episodeId)
        .field("opusUrl", opusUrl)
        .field("languageHints", QList<QString>(languageHints))
        .field("thumbnailUrl", thumbnailUrl)
        .take();
}

MediaSourceResult MediaSourceResult::withThumbnailPath(std::optional<QString> path) const
{
    MediaSourceResult copy = *this;
    copy.thumbnailPath = std::move(path);
    return copy;
}

QString MediaSourceResult::toString() const
{
    return RecordText("MediaSourceResult")
        .field("filePath", filePath)
        .field("thumbnailPath", thumbnailPath)
        .field("duration", duration)
        .field("needsConversion", needsConversion)
        .take();
}

VELMO_RECORD_HASH(YouTubeVideoSummary)
VELMO_RECORD_HASH(MediaSourceParams)
VELMO_RECORD_HASH(MediaSourceResult)

} // namespace velmo
