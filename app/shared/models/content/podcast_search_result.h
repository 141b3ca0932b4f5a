#pragma once

// One page of the podcast directory search. A result carries the names and meanings of the
// directory's own podcast results; its defaulted texts are empty, never null.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>

namespace velmo {

struct PodcastResult
{
    qint64 trackId = 0;
    QString trackName;
    QString artistName;
    // Small (100 px) and large (600 px) artwork; the tile shows a placeholder when empty.
    QString artworkUrl100;
    QString artworkUrl600;
    // The podcast's RSS feed.
    QString feedUrl;
    qint64 trackCount = 0;
    QString primaryGenreName;
    QString collectionViewUrl;
    // The date text as sent, not read as a date.
    QString releaseDate;

    bool operator==(const PodcastResult &) const = default;
    static PodcastResult fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PodcastResult &record, size_t seed = 0) noexcept;

struct PodcastSearchResponse
{
    // In the server's order.
    QList<PodcastResult> podcasts;
    bool hasMore = false;
    qint64 total = 0;

    bool operator==(const PodcastSearchResponse &) const = default;
    static PodcastSearchResponse fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PodcastSearchResponse &record, size_t seed = 0) noexcept;

} // namespace velmo
