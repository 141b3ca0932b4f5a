#pragma once

// The answer to a link import: the media's title and kind, its playable addresses and the
// request headers they need, and an optional versioned descriptor of candidates. The candidate
// lists come out validated, filtered of headers that must not be replayed, and without
// duplicates. The text forms mask the values of credential-like headers.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/string_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

struct PlaybackCandidate
{
    static QString playbackPurpose() { return QStringLiteral("playback"); }
    static QString transcriptionPurpose() { return QStringLiteral("transcription"); }

    QString url;
    QString purpose = playbackPurpose();
    std::optional<StringMap> headers;
    // ISO 8601 text as received; never parsed here.
    std::optional<QString> expiresAt;

    bool operator==(const PlaybackCandidate &) const = default;
    static PlaybackCandidate fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PlaybackCandidate &record, size_t seed = 0) noexcept;

struct PlaybackDescriptor
{
    // Only version 1 is understood.
    qint64 version = 1;
    qint64 policyVersion = 1;
    bool refreshable = false;
    // In the server's order of preference.
    QList<PlaybackCandidate> candidates;

    bool operator==(const PlaybackDescriptor &) const = default;
    static PlaybackDescriptor fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const PlaybackDescriptor &record, size_t seed = 0) noexcept;

struct LinkImportResponse
{
    QString platform;
    QString sourceUrl;
    QString mediaUrl;
    QString title;
    // "video" or "audio".
    QString mediaType;
    bool serverManaged = false;
    std::optional<qint64> pageIndex;
    std::optional<QString> cover;
    std::optional<QString> lowMediaUrl;
    std::optional<QString> description;
    // Seconds.
    std::optional<double> duration;
    std::optional<QString> videoId;
    QStringList backupUrls;
    std::optional<StringMap> mediaHeaders;
    std::optional<PlaybackDescriptor> playback;

    // The addresses to play, best first: the descriptor's valid playback candidates, else
    // `mediaUrl` and `backupUrls` with `mediaHeaders`, through the same validation.
    QList<PlaybackCandidate> playbackCandidates() const;
    // The addresses to download for transcription: the descriptor's valid transcription
    // candidates, else `lowMediaUrl` and `mediaUrl`.
    QList<PlaybackCandidate> transcriptionCandidates() const;
    // Whether fresh addresses can be obtained when these fail or expire.
    bool isPlaybackRefreshable() const;

    bool operator==(const LinkImportResponse &) const = default;
    static LinkImportResponse fromJson(const json::Value &value);
    // Twelve keys: `backupUrls`, `mediaHeaders` and `playback` stay on this device, so request
    // headers and candidate addresses never travel back to the server.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LinkImportResponse &record, size_t seed = 0) noexcept;

// The headers that may be replayed with a media request, in their order: trimmed, at most 32,
// names up to 64 and values up to 4,096 UTF-16 units, 16,384 in all, no line breaks, none of
// the connection or credential headers a client must set itself. Null when none is left.
std::optional<StringMap> safePlaybackHeaders(const std::optional<StringMap> &headers);

} // namespace velmo
