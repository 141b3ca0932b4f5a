#pragma once

// One answer of the content search over sources and transcripts. Each hit keeps its own JSON
// object as it arrived; the search page reads "id", "name", "language" and the cover from it.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"

#include <QList>
#include <QString>
#include <cstddef>

namespace velmo {

struct SearchResultItem
{
    // "content-source" for a content source; every other kind is a transcript.
    QString type;
    // The hit's object as sent, compared deeply (keys in any order, lists in order).
    json::SharedObject data;

    bool operator==(const SearchResultItem &) const = default;
    static SearchResultItem fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SearchResultItem &record, size_t seed = 0) noexcept;

struct SearchResponse
{
    // In the server's order.
    QList<SearchResultItem> results;
    qint64 totalContentSources = 0;
    qint64 totalTranscripts = 0;

    bool operator==(const SearchResponse &) const = default;
    static SearchResponse fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SearchResponse &record, size_t seed = 0) noexcept;

} // namespace velmo
