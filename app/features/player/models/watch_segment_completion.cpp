#include "features/player/models/watch_segment_completion.h"

#include "core/utils/record_hash.h"

namespace velmo {

VELMO_RECORD_HASH(WatchSegmentCompletion)

} // namespace velmo
