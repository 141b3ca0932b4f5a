#pragma once

// Videos, playlists and channels as the client gathers them from the YouTube Data API before it
// hands a playlist or channel to the server (built in code and written, never read), and the
// channels the signed-in YouTube user subscribes to.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"

#include <QString>
#include <optional>

namespace velmo {

struct YtVideoInfo
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    std::optional<DateTime> publishedAt;
    // Seconds, written as a real number.
    double duration = 0;
    // The watch page.
    QString videoUrl;
    std::optional<qint64> viewCount;

    bool operator==(const YtVideoInfo &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const YtVideoInfo &record, size_t seed = 0) noexcept;

struct YtPlaylistInfo
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    std::optional<qint64> videoCount;

    bool operator==(const YtPlaylistInfo &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const YtPlaylistInfo &record, size_t seed = 0) noexcept;

struct YtChannelInfo
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    // When the channel was created.
    std::optional<DateTime> publishedAt;
    std::optional<qint64> subscriberCount;

    bool operator==(const YtChannelInfo &) const = default;
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const YtChannelInfo &record, size_t seed = 0) noexcept;

// Every key must hold text; the sign-in flow fills missing values with the empty text.
struct YouTubeSubscription
{
    QString channelId;
    QString channelTitle;
    QString channelThumbnailUrl;
    // The date text of the subscription list, kept as text.
    QString publishedAt;
    QString description;

    bool operator==(const YouTubeSubscription &) const = default;
    static YouTubeSubscription fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const YouTubeSubscription &record, size_t seed = 0) noexcept;

} // namespace velmo
