#include "shared/models/transcript/transcript_loop_snapshot.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranscriptLoopSnapshot TranscriptLoopSnapshot::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptLoopSnapshot");
    TranscriptLoopSnapshot snapshot;
    snapshot.playLoopMode = in.required<QString>("playLoopMode");
    snapshot.basePlayLoopMode = in.valueOr<QString>("basePlayLoopMode", QStringLiteral("none"));
    snapshot.currentSentenceIndex = in.valueOr<qint64>("currentSentenceIndex", 0);
    snapshot.singleSentenceLoopPlayedCount = in.valueOr<qint64>("singleSentenceLoopPlayedCount", 0);
    snapshot.singleSentenceLoopTargetCount = in.optional<qint64>("singleSentenceLoopTargetCount");
    snapshot.singleSentenceLoopIntervalSeconds =
        in.valueOr<qint64>("singleSentenceLoopIntervalSeconds", 0);
    snapshot.singleSentenceIndex = in.optional<qint64>("singleSentenceIndex");
    snapshot.fullLoopTargetCount = in.optional<qint64>("fullLoopTargetCount");
    snapshot.fullLoopPlayedCount = in.valueOr<qint64>("fullLoopPlayedCount", 0);
    snapshot.abLoopBeginSentenceId = in.optional<qint64>("abLoopBeginSentenceId");
    snapshot.abLoopEndSentenceId = in.optional<qint64>("abLoopEndSentenceId");
    snapshot.abLoopBeginTimeMs = in.optional<double>("abLoopBeginTimeMs");
    snapshot.abLoopEndTimeMs = in.optional<double>("abLoopEndTimeMs");
    snapshot.abLoopTargetCount = in.optional<qint64>("abLoopTargetCount");
    snapshot.abLoopPlayedCount = in.valueOr<qint64>("abLoopPlayedCount", 0);
    snapshot.currentSegmentId = in.optional<qint64>("currentSegmentId");
    snapshot.isSegmentMode = in.valueOr<bool>("isSegmentMode", false);
    return snapshot;
}

json::Object TranscriptLoopSnapshot::toJson() const
{
    json::ObjectWriter out;
    out.set("playLoopMode", playLoopMode)
        .set("basePlayLoopMode", basePlayLoopMode)
        .set("currentSentenceIndex", currentSentenceIndex)
        .set("singleSentenceLoopPlayedCount", singleSentenceLoopPlayedCount)
        .set("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .set("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .set("singleSentenceIndex", singleSentenceIndex)
        .set("fullLoopTargetCount", fullLoopTargetCount)
        .set("fullLoopPlayedCount", fullLoopPlayedCount)
        .set("abLoopBeginSentenceId", abLoopBeginSentenceId)
        .set("abLoopEndSentenceId", abLoopEndSentenceId)
        .set("abLoopBeginTimeMs", abLoopBeginTimeMs)
        .set("abLoopEndTimeMs", abLoopEndTimeMs)
        .set("abLoopTargetCount", abLoopTargetCount)
        .set("abLoopPlayedCount", abLoopPlayedCount)
        .set("currentSegmentId", currentSegmentId)
        .set("isSegmentMode", isSegmentMode);
    return out.take();
}

QString TranscriptLoopSnapshot::toString() const
{
    return RecordText("TranscriptLoopSnapshot")
        .field("playLoopMode", playLoopMode)
        .field("basePlayLoopMode", basePlayLoopMode)
        .field("currentSentenceIndex", currentSentenceIndex)
        .field("singleSentenceLoopPlayedCount", singleSentenceLoopPlayedCount)
        .field("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .field("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .field("singleSentenceIndex", singleSentenceIndex)
        .field("fullLoopTargetCount", fullLoopTargetCount)
        .field("fullLoopPlayedCount", fullLoopPlayedCount)
        .field("abLoopBeginSentenceId", abLoopBeginSentenceId)
        .field("abLoopEndSentenceId", abLoopEndSentenceId)
        .field("abLoopBeginTimeMs", abLoopBeginTimeMs)
        .field("abLoopEndTimeMs", abLoopEndTimeMs)
        .field("abLoopTargetCount", abLoopTargetCount)
        .field("abLoopPlayedCount", abLoopPlayedCount)
        .field("currentSegmentId", currentSegmentId)
        .field("isSegmentMode", isSegmentMode)
        .take();
}

VELMO_RECORD_HASH(TranscriptLoopSnapshot)

} // namespace velmo
