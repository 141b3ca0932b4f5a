#include "features/player/models/loop_defaults_snapshot.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

QString LoopDefaultsSnapshot::toString() const
{
    return RecordText("LoopDefaultsSnapshot")
        .field("playLoopMode", playLoopModeCodec().encode(playLoopMode))
        .field("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .field("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .field("fullLoopTargetCount", fullLoopTargetCount)
        .take();
}

VELMO_RECORD_HASH(LoopDefaultsSnapshot)

} // namespace velmo
