#pragma once

// A podcast feed as the import screens show it: the feed's title and description and its items,
// each with the audio enclosure and the iTunes duration where the feed gives them. The podcast
// preview of the server fills it, and so do the feed readers of the import flow.

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

// The item's audio attachment.
struct RssEnclosure
{
    QString url;

    bool operator==(const RssEnclosure &) const = default;
};
size_t qHash(const RssEnclosure &record, size_t seed = 0) noexcept;

// The iTunes block of an item.
struct RssItunes
{
    // Whole seconds.
    qint64 durationSeconds = 0;

    bool operator==(const RssItunes &) const = default;
};
size_t qHash(const RssItunes &record, size_t seed = 0) noexcept;

struct RssFeedItem
{
    QString title;
    std::optional<QString> guid;
    // The publication date as the feed writes it.
    std::optional<QString> pubDate;
    std::optional<RssEnclosure> enclosure;
    std::optional<RssItunes> itunes;

    bool operator==(const RssFeedItem &) const = default;
};
size_t qHash(const RssFeedItem &record, size_t seed = 0) noexcept;

struct RssFeed
{
    QString title;
    std::optional<QString> description;
    // In the feed's order.
    QList<RssFeedItem> items;

    bool operator==(const RssFeed &) const = default;
};
size_t qHash(const RssFeed &record, size_t seed = 0) noexcept;

// An iTunes duration text in seconds: the parts between ":" are seconds, minutes and hours from
// the right, parts beyond those are ignored and a part that is not a whole number counts 0
// ("1:02:03" is 3723, "95" is 95, "4:xx" is 240).
qint64 itunesDurationSeconds(QStringView text);

} // namespace velmo
