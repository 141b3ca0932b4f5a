#include "shared/models/transcript/transcription_range.h"

#include "core/utils/record_text.h"
#include "shared/models/data_format_exception.h"

#include "core/utils/record_hash.h"
#include <algorithm>

namespace velmo {

TranscriptionRange TranscriptionRange::fitToMediaDuration(qint64 totalMs) const
{
    // A range may end up to one second past the media's end; the end is then cut.
    constexpr qint64 kEndTolerance = 1000;
    if (startMs < 0 || startMs >= totalMs || endMs <= startMs || endMs - kEndTolerance > totalMs)
        throw DataFormatException(QStringLiteral("Invalid transcription range"));
    return {startMs, std::clamp(endMs, startMs + 1, totalMs)};
}

TranscriptionRange TranscriptionRange::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptionRange");
    return {in.required<qint64>("startMs"), in.required<qint64>("endMs")};
}

json::Object TranscriptionRange::toJson() const
{
    json::ObjectWriter out;
    out.set("startMs", startMs).set("endMs", endMs);
    return out.take();
}

QString TranscriptionRange::toString() const
{
    return RecordText("TranscriptionRange").field("startMs", startMs).field("endMs", endMs).take();
}

VELMO_RECORD_HASH(TranscriptionRange)
VELMO_RECORD_HASH(TranscriptionRangeSelection)

} // namespace velmo
