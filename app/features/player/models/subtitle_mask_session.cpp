#include "features/player/models/subtitle_mask_session.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<SubtitleMaskMode> &subtitleMaskModeCodec()
{
    static const json::EnumCodec<SubtitleMaskMode> codec(
        "SubtitleMaskMode", {
                                {SubtitleMaskMode::normal, "normal", "normal"},
                                {SubtitleMaskMode::fullscreen, "fullscreen", "fullscreen"},
                            });
    return codec;
}

bool SubtitleMaskSession::visible() const
{
    if (!transcriptId || !isVideo || !hasSentences || !initialized)
        return false;
    return enabled;
}

const std::optional<QList<SubtitleMask>> &SubtitleMaskSession::masksOf(SubtitleMaskMode of) const
{
    return of == SubtitleMaskMode::fullscreen ? fullscreenMasks : normalMasks;
}

QString SubtitleMaskSession::toString() const
{
    return RecordText("SubtitleMaskSession")
        .field("transcriptId", transcriptId)
        .field("isVideo", isVideo)
        .field("hasSentences", hasSentences)
        .field("enabled", enabled)
        .field("mode", mode, subtitleMaskModeCodec())
        .field("normalMasks", normalMasks)
        .field("fullscreenMasks", fullscreenMasks)
        .field("initialized", initialized)
        .field("editing", editing)
        .field("activeIndex", activeIndex)
        .take();
}

VELMO_RECORD_HASH(SubtitleMaskSession)

} // namespace velmo
