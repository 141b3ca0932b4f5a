#pragma once

// The description of one media item the user asks to have transcribed, and of the local media
// file the transcription job prepares from it. Plain values: equality, hashing and a text form.

#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"
#include "shared/models/config/media_type.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/models/transcript/transcription_range.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

// What the transcription needs of the YouTube client's record of a video.
struct YouTubeVideoSummary
{
    QString id;
    std::optional<QString> title;
    // Whole seconds.
    qint64 duration = 0;
    // The medium-resolution thumbnail's address.
    std::optional<QString> mediumThumbnailUrl;

    bool operator==(const YouTubeVideoSummary &) const = default;
    QString toString() const;
};

size_t qHash(const YouTubeVideoSummary &record, size_t seed = 0) noexcept;

struct MediaSourceParams
{
    // The address or local path; for YouTube media the video id.
    QString mediaUrl;
    MediaType mediaType = MediaType::unknown;
    std::optional<QString> name;
    // Whole seconds.
    qint64 duration = 0;
    std::optional<TranscriptionRange> transcriptionRange;
    std::optional<YouTubeVideoSummary> youtubeVideo;
    std::optional<LinkImportResponse> linkImport;
    std::optional<BaiduNetdiskImportResponse> baiduNetdiskImport;
    std::optional<QString> collectionId;
    // The content source of an episode.
    std::optional<qint64> contentId;
    std::optional<qint64> episodeId;
    std::optional<QString> opusUrl;
    QStringList languageHints;
    std::optional<QString> thumbnailUrl;

    // False for YouTube media and for media of a cloud-drive or link import; otherwise true
    // unless both `contentId` and `episodeId` are given (an episode is not a local file).
    bool isLocalFile() const;
    // `thumbnailUrl` when not empty, else the YouTube record's medium thumbnail when not empty,
    // else for YouTube media the video's "hqdefault" image on the YouTube image host.
    std::optional<QString> initialThumbnailUrl() const;

    MediaSourceParams withTranscriptionRange(std::optional<TranscriptionRange> range) const;

    bool operator==(const MediaSourceParams &) const = default;
    QString toString() const;
};

size_t qHash(const MediaSourceParams &record, size_t seed = 0) noexcept;

struct MediaSourceResult
{
    // The prepared media file.
    QString filePath;
    std::optional<QString> thumbnailPath;
    // Seconds; 0 where the preparation does not know it.
    double duration = 0;
    // The file must still be converted to Opus before upload.
    bool needsConversion = false;

    MediaSourceResult withThumbnailPath(std::optional<QString> path) const;

    bool operator==(const MediaSourceResult &) const = default;
    QString toString() const;
};

size_t qHash(const MediaSourceResult &record, size_t seed = 0) noexcept;

} // namespace velmo
