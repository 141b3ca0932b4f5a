#pragma once

// The page a player route shows, decided from the route's arguments: one of nine variants, each
// compared field by field, with a text form "PlayerRenderState.<name>(<field>: <value>, ...)".

#include "core/utils/string_map.h"
#include "shared/models/content_source.h"
#include "shared/models/transcript/transcript.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace velmo {

struct PlayerRenderInitialState
{
    bool operator==(const PlayerRenderInitialState &) const = default;
    QString toString() const;
};

struct PlayerRenderLoadingState
{
    bool operator==(const PlayerRenderLoadingState &) const = default;
    QString toString() const;
};

struct PlayerRenderEpisodePlayerState
{
    ContentSource contentSource;
    ContentEpisode episode;
    QString mediaUrl;
    bool isVideo = false;

    bool operator==(const PlayerRenderEpisodePlayerState &) const = default;
    QString toString() const;
};

struct PlayerRenderTranscriptPlayerState
{
    Transcript transcript;
    QString mediaUrl;
    bool isVideo = false;
    std::optional<StringMap> mediaHeaders;

    bool operator==(const PlayerRenderTranscriptPlayerState &) const = default;
    QString toString() const;
};

// The file is compared by identity: two handles of one path are two states.
struct PlayerRenderFilePlayerState
{
    std::shared_ptr<const QFile> file;

    bool operator==(const PlayerRenderFilePlayerState &) const = default;
    QString toString() const;
};

struct PlayerRenderLinkPlayerState
{
    QString link;
    std::optional<QString> linkTitle;
    std::optional<Transcript> transcript;
    std::optional<qint64> contentSourceId;
    std::optional<qint64> contentEpisodeId;

    bool operator==(const PlayerRenderLinkPlayerState &) const = default;
    QString toString() const;
};

struct PlayerRenderYouTubePlayerState
{
    QString videoId;
    std::optional<ContentSource> contentSource;
    std::optional<ContentEpisode> episode;
    std::optional<Transcript> transcript;

    bool operator==(const PlayerRenderYouTubePlayerState &) const = default;
    QString toString() const;
};

struct PlayerRenderBaiduNetdiskPlayerState
{
    QString fsId;
    std::optional<Transcript> transcript;
    std::optional<qint64> contentSourceId;
    std::optional<qint64> contentEpisodeId;

    bool operator==(const PlayerRenderBaiduNetdiskPlayerState &) const = default;
    QString toString() const;
};

// `error` is an upper-case code, or a failed transcript's own error text.
struct PlayerRenderErrorState
{
    QString error;
    std::optional<Transcript> transcript;

    bool operator==(const PlayerRenderErrorState &) const = default;
    QString toString() const;
};

size_t qHash(const PlayerRenderInitialState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderLoadingState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderEpisodePlayerState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderTranscriptPlayerState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderFilePlayerState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderLinkPlayerState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderYouTubePlayerState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderBaiduNetdiskPlayerState &record, size_t seed = 0) noexcept;
size_t qHash(const PlayerRenderErrorState &record, size_t seed = 0) noexcept;

using PlayerRenderState =
    std::variant<PlayerRenderInitialState, PlayerRenderLoadingState, PlayerRenderEpisodePlayerState,
                 PlayerRenderTranscriptPlayerState, PlayerRenderFilePlayerState,
                 PlayerRenderLinkPlayerState, PlayerRenderYouTubePlayerState,
                 PlayerRenderBaiduNetdiskPlayerState, PlayerRenderErrorState>;

QString toString(const PlayerRenderState &state);

} // namespace velmo
