#include "shared/models/transcript/listen_media_item.h"

#include "core/utils/record_hash.h"

namespace velmo {

// The extras hold QVariants, which have no hash; equal items have as many extras.
size_t qHash(const ListenMediaItem &record, size_t seed) noexcept
{
    return hashValues(seed, record.id, record.title, record.artist, record.duration, record.artUri,
                      record.playable, record.extras.size());
}

} // namespace velmo
