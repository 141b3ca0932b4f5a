#include "shared/models/transcript/practice_resume.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

PracticeResumeCursor PracticeResumeCursor::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PracticeResumeCursor");
    PracticeResumeCursor cursor;
    cursor.practiceActive = in.valueOr<bool>("practiceActive", false);
    cursor.segmentId = in.optional<qint64>("segmentId");
    cursor.step = practiceProgressStepCodec().tryDecodeValue(in.find("step"));
    cursor.positionMs = in.optional<qint64>("positionMs");
    cursor.vocabularyId = in.optional<qint64>("vocabularyId");
    cursor.sentenceId = in.optional<qint64>("sentenceId");
    return cursor;
}

json::Object PracticeResumeCursor::toJson() const
{
    json::ObjectWriter out;
    out.set("practiceActive", practiceActive)
        .set("segmentId", segmentId)
        .set("step", step, practiceProgressStepCodec())
        .set("positionMs", positionMs)
        .set("vocabularyId", vocabularyId)
        .set("sentenceId", sentenceId);
    return out.take();
}

QString PracticeResumeCursor::toString() const
{
    return RecordText("PracticeResumeCursor")
        .field("practiceActive", practiceActive)
        .field("segmentId", segmentId)
        .field("step", step, practiceProgressStepCodec())
        .field("positionMs", positionMs)
        .field("vocabularyId", vocabularyId)
        .field("sentenceId", sentenceId)
        .take();
}

VELMO_RECORD_HASH(PracticeResumeCursor)

} // namespace velmo
