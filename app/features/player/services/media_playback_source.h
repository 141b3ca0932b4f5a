#pragma once

// A media source a player can open, how sources are told apart, and the container extension of
// an address. A source is identified by its address and its request headers: two sources with
// the same address but other headers are two sources.

#include "core/utils/string_map.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace velmo {

// Where a source came from.
enum class MediaPlaybackSourceKind {
    // An audio address: the media's audio, the link's media address or the Opus file.
    remoteAudio,
    // A readable file on this machine.
    localFile,
    // A short-video or server-managed platform address, freshly resolved.
    volatileLinkVideo,
    // The video object on the CDN.
    cloudVideo,
};

// "remoteAudio", "localFile", "volatileLinkVideo", "cloudVideo".
QString mediaPlaybackSourceKindName(MediaPlaybackSourceKind kind);

struct MediaPlaybackSource
{
    // What the engine opens: an absolute address or a local file path.
    QString url;
    bool isVideo = false;
    MediaPlaybackSourceKind kind = MediaPlaybackSourceKind::remoteAudio;
    // Request headers the engine sends with `url`; only volatile sources carry them.
    std::optional<StringMap> headers;

    bool operator==(const MediaPlaybackSource &) const = default;
    QString toString() const;
};

size_t qHash(const MediaPlaybackSource &record, size_t seed = 0) noexcept;

// The trimmed address, a line break, then one line per header: the key trimmed and lower-cased,
// ":" and the value trimmed, ordered by the lower-cased key (keys equal but for case by their
// exact text), joined by line breaks. Nothing follows the line break without headers.
QString mediaPlaybackSourceIdentity(const QString &url, const std::optional<StringMap> &headers);

// The lower-case extension of an address or path: the text is cut at its first "?" and then at
// its first "#", trimmed and lower-cased; the extension is what follows the last dot of the last
// "/" or "\" segment. None without a dot, or when the dot is the segment's first or last
// character.
std::optional<QString> playbackContainerExtension(const QString &url);

// An episode offers nothing that could be downloaded or played.
class UnsupportedSourceException : public std::exception
{
public:
    explicit UnsupportedSourceException(QString message)
        : m_message(std::move(message))
        , m_what(toString().toUtf8())
    {}
    const QString &message() const { return m_message; }
    // "UnsupportedSourceException: " and the message.
    QString toString() const { return QStringLiteral("UnsupportedSourceException: ") + m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace velmo
