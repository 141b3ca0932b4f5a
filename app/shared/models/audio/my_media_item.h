#pragma once

// One item of the background audio queue as the application keeps it: what the media session's
// queue entry says of it, plus the transcript, collection or YouTube video it plays and how far
// it was played. The background audio holder stores its queue as these.

#include "core/json/json.h"
#include "core/services/audio_handler.h"

#include <QString>

#include <chrono>
#include <optional>

namespace velmo {

struct MyMediaItem
{
    QString id;
    QString title;
    std::optional<QString> album;
    std::optional<QString> artist;
    std::optional<QString> genre;
    // Stored in whole microseconds.
    std::optional<std::chrono::microseconds> duration;
    std::optional<QString> artUri;
    std::optional<QString> youtubeVideoId;
    std::optional<QString> collectionId;
    std::optional<QString> transcriptId;
    // Milliseconds of the item already played.
    std::optional<qint64> position;

    bool operator==(const MyMediaItem &) const = default;

    // "id" and "title" must be texts (json::TypeError otherwise); the numbers accept any JSON
    // number, cut toward zero.
    static MyMediaItem fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;

    // The media session's queue entry: the texts of the extras "youtubeVideoId", "collectionId"
    // and "transcriptId" and the whole number of "position" (each none when absent or of another
    // kind); album and genre stay none.
    static MyMediaItem fromHandlerItem(const AudioMediaItem &item);
    // The queue entry that stands for this item: playable, the art address parsed when present,
    // and the four extras above, null where the item has none.
    AudioMediaItem toHandlerItem() const;
};

size_t qHash(const MyMediaItem &record, size_t seed = 0) noexcept;

} // namespace velmo
