#include "features/player/play_loop/seek_transaction.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <cstdlib>

namespace velmo {

bool ArrivalNearPosition::isSatisfiedBy(RuntimeDuration position) const
{
    return std::llabs(wholeMilliseconds(position) - wholeMilliseconds(target)) <=
           wholeMilliseconds(tolerance);
}

bool ArrivalCondition::isSatisfiedBy(RuntimeDuration position) const
{
    return std::get<ArrivalNearPosition>(m_value).isSatisfiedBy(position);
}

QString toString(const ArrivalCondition &arrival)
{
    const ArrivalNearPosition &near = *arrival.as<ArrivalNearPosition>();
    return RecordText("ArrivalCondition.nearPosition")
        .field("target", near.target)
        .field("tolerance", near.tolerance)
        .take();
}

QString toString(const SeekTransaction &transaction)
{
    return RecordText("SeekTransaction")
        .field("initiator", QStringLiteral("manual"))
        .field("arrival", transaction.arrival)
        .field("requirePlaying", transaction.requirePlaying)
        .take();
}

VELMO_RECORD_HASH(ArrivalNearPosition)
size_t qHash(const ArrivalCondition &record, size_t seed) noexcept
{
    // The one kind of condition there is.
    return hashValue(*record.as<ArrivalNearPosition>(), seed);
}
VELMO_RECORD_HASH(SeekTransaction)

} // namespace velmo
