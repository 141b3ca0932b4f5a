#pragma once

// The discovery catalogue of one learning language: topics, one shelf of sources per topic, the
// newest sources and a flat grid of further sources (`DiscoverBrowse`), and the categories,
// which are the languages offered for discovery with names per interface language. Every list
// reads as empty when its key is missing or null.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/string_map.h"
#include "shared/models/content_source.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

namespace velmo {

struct DiscoverBrowseShelf
{
    ContentTag topic;
    // In the server's order.
    QList<ContentSource> sources;

    bool operator==(const DiscoverBrowseShelf &) const = default;
    static DiscoverBrowseShelf fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const DiscoverBrowseShelf &record, size_t seed = 0) noexcept;

// A default-constructed value is the empty answer: no lists, no error text.
struct DiscoverBrowse
{
    QList<ContentTag> topics;
    QList<DiscoverBrowseShelf> shelves;
    // Topics whose shelf the server failed to fill.
    QList<ContentTag> failedTopics;
    QList<ContentSource> newArrivals;
    // Why the new arrivals failed to load.
    std::optional<QString> newArrivalsError;
    QList<ContentSource> flatSources;

    bool operator==(const DiscoverBrowse &) const = default;
    static DiscoverBrowse fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const DiscoverBrowse &record, size_t seed = 0) noexcept;

struct Category
{
    // Matched against the language configurations as a language code.
    QString code;
    // The category's name per interface language code ("zh", "en", ...).
    StringMap translations;

    bool operator==(const Category &) const = default;
    static Category fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Category &record, size_t seed = 0) noexcept;

} // namespace velmo
