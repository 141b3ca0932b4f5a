#include "features/player/models/hidden_content_range.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

QString HiddenContentRange::toString() const
{
    return RecordText("HiddenContentRange")
        .field("id", id)
        .field("begin", begin)
        .field("end", end)
        .take();
}

VELMO_RECORD_HASH(HiddenContentRange)

} // namespace velmo
