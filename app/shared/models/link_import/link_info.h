#pragma once

// What the server knows of a pasted link: its platform and kind of resource, whether the server
// fetches its media itself, and the YouTube video it names.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>

#include <optional>

namespace velmo {

struct LinkInfo
{
    // Empty when the server names none.
    QString platform;
    std::optional<QString> resourceType;
    bool serverManaged = false;
    std::optional<QString> youtubeVideoId;

    bool operator==(const LinkInfo &) const = default;
    // `platform` "" when absent or null; `serverManaged` true only for the JSON value true.
    static LinkInfo fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LinkInfo &record, size_t seed = 0) noexcept;

} // namespace velmo
