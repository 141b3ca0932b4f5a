#include "features/player/playback_runtime/playback_ui_intent.h"

#include "core/utils/record_hash.h"

namespace velmo {

VELMO_RECORD_HASH(PlaybackSeekSentenceIntent)
VELMO_RECORD_HASH(PlaybackSeekPositionIntent)

} // namespace velmo
