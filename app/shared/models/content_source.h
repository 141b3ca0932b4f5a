#pragma once

// A followed channel, feed, playlist or book (`ContentSource`) and one of its episodes
// (`ContentEpisode`), as far as transcripts use them. Each record keeps the object it was read
// from: members without a field here travel on unchanged, and `toJson` writes them back with the
// fields written over them in place.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"

#include <QString>

#include <optional>

namespace velmo {

enum class ContentSourceKind { official, userImported };
const json::EnumCodec<ContentSourceKind> &contentSourceKindCodec();

struct ContentSource
{
    qint64 id = 0;
    QString name;
    std::optional<QString> userId;
    // A name other than "official" or "user_imported" reads as none.
    std::optional<ContentSourceKind> sourceKind;
    json::SharedObject members;

    // No user id, or a blank one: a source of the system from before sources had a kind.
    bool isLegacySystemSource() const;
    // Official by kind; without a kind, a legacy system source.
    bool isOfficialManagedSource() const;

    // Equal when their JSON forms hold the same members.
    bool operator==(const ContentSource &other) const { return toJson() == other.toJson(); }
    static ContentSource fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

struct ContentEpisode
{
    qint64 id = 0;
    std::optional<QString> coverUrl;
    // May be a server path that begins with "/content-source/".
    std::optional<QString> audioUrl;
    std::optional<QString> videoUrl;
    std::optional<QString> originalAudioUrl;
    std::optional<QString> originalVideoUrl;
    std::optional<QString> opusUrl;
    // Seconds.
    std::optional<double> duration;
    std::optional<ContentSource> source;
    json::SharedObject members;

    bool operator==(const ContentEpisode &other) const { return toJson() == other.toJson(); }
    static ContentEpisode fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

} // namespace velmo
