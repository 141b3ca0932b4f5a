#include "features/player/play_loop/seek_transaction.h"

#include "features/player/playback_runtime/runtime_text.h"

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
    return runtime_text::RecordText(QLatin1String("ArrivalCondition.nearPosition("))
        .field(QLatin1String("target"), near.target)
        .field(QLatin1String("tolerance"), near.tolerance)
        .finish();
}

QString toString(const SeekTransaction &transaction)
{
    return runtime_text::RecordText(QLatin1String("SeekTransaction("))
        .field(QLatin1String("initiator"), QStringLiteral("manual"))
        .field(QLatin1String("arrival"), toString(transaction.arrival))
        .field(QLatin1String("requirePlaying"), transaction.requirePlaying)
        .finish();
}

} // namespace velmo
