#pragma once

// What the media session of a player route publishes: nothing yet, opening, open (with the
// adapter, the media type and the loaded content) or failed to open.

#include "core/player/adapter/t_player_adapter.h"
#include "shared/models/config/media_type.h"
#include "shared/models/transcript/content_block.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velmo {

struct RuvuzizUviruvInitialState
{
    bool operator==(const RuvuzizUviruvInitialState &) const = default;
};
size_t qHash(const RuvuzizUviruvInitialState &record, size_t seed = 0) noexcept;

struct RuvuzizUviruvLoadingState
{
    bool operator==(const RuvuzizUviruvLoadingState &) const = default;
};
size_t qHash(const RuvuzizUviruvLoadingState &record, size_t seed = 0) noexcept;

// The adapter is the one the screens present; the session owns it, the state only names it.
struct RuvuzizUviruvSuccessState
{
    TPlayerAdapter *adapter = nullptr;
    MediaType mediaType = MediaType::video;
    std::optional<Transcript> transcript;
    std::optional<QList<Sentence>> sentences;
    std::optional<QList<TranscriptSegment>> segments;
    std::optional<QList<TranscriptContentBlock>> contentBlocks;
    // Whole seconds; 0 = from the start.
    std::optional<qint64> lastPosition;
    bool isSwitchingAudio = false;

    bool operator==(const RuvuzizUviruvSuccessState &) const = default;
};
size_t qHash(const RuvuzizUviruvSuccessState &record, size_t seed = 0) noexcept;

// Any two error states are equal: the error is always "MEDIA_PLAYER_INIT_FAILED".
struct RuvuzizUviruvErrorState
{
    QString error;

    bool operator==(const RuvuzizUviruvErrorState &) const { return true; }
};
size_t qHash(const RuvuzizUviruvErrorState &record, size_t seed = 0) noexcept;

using RuvuzizUviruvState = std::variant<RuvuzizUviruvInitialState, RuvuzizUviruvLoadingState,
                                        RuvuzizUviruvSuccessState, RuvuzizUviruvErrorState>;

// The id of a success state's transcript that has not failed; sentence windows, segments and
// their listeners key on it.
std::optional<qint64> subtitleLearningTranscriptId(const RuvuzizUviruvState &state);

// The state's type name ("RuvuzizUviruvSuccessState") and its text form for logs.
QString stateTypeName(const RuvuzizUviruvState &state);
QString stateText(const RuvuzizUviruvState &state);

} // namespace velmo
