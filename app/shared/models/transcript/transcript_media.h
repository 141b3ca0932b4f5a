#pragma once

// The media behind one transcript: where it came from, where its stored copies are, whether an
// upload is still open, how long it is (whole seconds). Texts are kept exactly as the server sent
// them, empty strings included; storage keys become addresses where they are used.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace velmo {

struct TranscriptMedia
{
    qint64 id = 0;
    DateTime createdAt;
    DateTime updatedAt;
    std::optional<qint64> bilibiliPageIndex;
    std::optional<QString> linkUrl;
    std::optional<QString> linkMediaUrl;
    std::optional<QString> type;
    std::optional<QString> runId;
    std::optional<QString> cover;
    std::optional<QString> audio;
    std::optional<QString> video;
    std::optional<QString> opus;
    std::optional<QString> filePath;
    std::optional<QString> localFilePath;
    std::optional<QString> uploadId;
    std::optional<QString> status;
    std::optional<QString> youtubeVideoId;
    std::optional<QString> bilibiliVideoId;
    std::optional<QString> applePodcastUrl;
    std::optional<qint64> baiduNetdiskFileId;
    std::optional<qint64> duration;
    std::optional<qint64> audioDuration;
    std::optional<qint64> videoDuration;
    std::optional<QString> linkPlatform;
    bool serverManaged = false;

    bool operator==(const TranscriptMedia &) const = default;
    static TranscriptMedia fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptMedia &record, size_t seed = 0) noexcept;

} // namespace velmo
