#include "shared/models/word/word_detail_stream_event.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

QString WordDetailStreamPartial::toString() const
{
    return RecordText("WordDetailStreamPartial").field("payload", payload).take();
}

QString WordDetailStreamDone::toString() const
{
    return RecordText("WordDetailStreamDone").field("payload", payload).take();
}

QString WordDetailStreamEvent::toString() const
{
    return std::visit([](const auto &event) { return event.toString(); }, value);
}

VELMO_RECORD_HASH(WordDetailStreamPartial)
VELMO_RECORD_HASH(WordDetailStreamDone)

size_t qHash(const WordDetailStreamEvent &record, size_t seed) noexcept
{
    return hashValue(record.value, seed);
}

} // namespace velmo
