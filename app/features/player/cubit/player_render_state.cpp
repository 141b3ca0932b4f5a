#include "features/player/cubit/player_render_state.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

QString PlayerRenderInitialState::toString() const
{
    return RecordText("PlayerRenderState.initial").take();
}

QString PlayerRenderLoadingState::toString() const
{
    return RecordText("PlayerRenderState.loading").take();
}

QString PlayerRenderEpisodePlayerState::toString() const
{
    return RecordText("PlayerRenderState.episodePlayer")
        .field("contentSource", contentSource)
        .field("episode", episode)
        .field("mediaUrl", mediaUrl)
        .field("isVideo", isVideo)
        .take();
}

QString PlayerRenderTranscriptPlayerState::toString() const
{
    return RecordText("PlayerRenderState.transcriptPlayer")
        .field("transcript", transcript)
        .field("mediaUrl", mediaUrl)
        .field("isVideo", isVideo)
        .field("mediaHeaders", mediaHeaders)
        .take();
}

QString PlayerRenderFilePlayerState::toString() const
{
    return RecordText("PlayerRenderState.filePlayer")
        .field("file", file ? QStringLiteral("File: '") + file->fileName() + QLatin1Char('\'')
                            : QStringLiteral("null"))
        .take();
}

QString PlayerRenderLinkPlayerState::toString() const
{
    return RecordText("PlayerRenderState.linkPlayer")
        .field("link", link)
        .field("linkTitle", linkTitle)
        .field("transcript", transcript)
        .field("contentSourceId", contentSourceId)
        .field("contentEpisodeId", contentEpisodeId)
        .take();
}

QString PlayerRenderYouTubePlayerState::toString() const
{
    return RecordText("PlayerRenderState.youtubePlayer")
        .field("videoId", videoId)
        .field("contentSource", contentSource)
        .field("episode", episode)
        .field("transcript", transcript)
        .take();
}

QString PlayerRenderBaiduNetdiskPlayerState::toString() const
{
    return RecordText("PlayerRenderState.baiduNetdiskPlayer")
        .field("fsId", fsId)
        .field("transcript", transcript)
        .field("contentSourceId", contentSourceId)
        .field("contentEpisodeId", contentEpisodeId)
        .take();
}

QString PlayerRenderErrorState::toString() const
{
    return RecordText("PlayerRenderState.error")
        .field("error", error)
        .field("transcript", transcript)
        .take();
}

size_t qHash(const PlayerRenderInitialState &, size_t seed) noexcept
{
    return seed;
}

size_t qHash(const PlayerRenderLoadingState &, size_t seed) noexcept
{
    return ::qHash(1, seed);
}

size_t qHash(const PlayerRenderFilePlayerState &record, size_t seed) noexcept
{
    return ::qHash(reinterpret_cast<quintptr>(record.file.get()), seed);
}

VELMO_RECORD_HASH(PlayerRenderEpisodePlayerState)
VELMO_RECORD_HASH(PlayerRenderTranscriptPlayerState)
VELMO_RECORD_HASH(PlayerRenderLinkPlayerState)
VELMO_RECORD_HASH(PlayerRenderYouTubePlayerState)
VELMO_RECORD_HASH(PlayerRenderBaiduNetdiskPlayerState)
VELMO_RECORD_HASH(PlayerRenderErrorState)

QString toString(const PlayerRenderState &state)
{
    return std::visit([](const auto &variant) { return variant.toString(); }, state);
}

} // namespace velmo
