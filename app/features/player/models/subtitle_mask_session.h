#pragma once

// The open transcript's masks over burnt-in video subtitles, with their editing state. The
// normal and the full-screen player keep lists of their own; `mode` says which one is in front.

#include "core/json/json_reader.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

const json::EnumCodec<SubtitleMaskMode> &subtitleMaskModeCodec();

struct SubtitleMaskSession
{
    std::optional<qint64> transcriptId;
    bool isVideo = false;
    bool hasSentences = false;
    bool enabled = false;
    SubtitleMaskMode mode = SubtitleMaskMode::normal;
    std::optional<QList<SubtitleMask>> normalMasks;
    std::optional<QList<SubtitleMask>> fullscreenMasks;
    bool initialized = false;
    bool editing = false;
    int activeIndex = 0;

    // Masks are shown only for a video transcript with sentences whose lists were taken from the
    // transcript, and then only when the user switched them on.
    bool visible() const;
    // The list of `mode`: the full-screen list or the normal one.
    const std::optional<QList<SubtitleMask>> &masksOf(SubtitleMaskMode of) const;

    bool operator==(const SubtitleMaskSession &) const = default;
    QString toString() const;
};

size_t qHash(const SubtitleMaskSession &session, size_t seed = 0) noexcept;

} // namespace velmo
