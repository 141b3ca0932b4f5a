#include "shared/models/transcript/speaker_segment.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranscriptSpeaker TranscriptSpeaker::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptSpeaker");
    TranscriptSpeaker speaker;
    speaker.id = in.required<qint64>("id");
    speaker.sentenceCount = in.valueOr<qint64>("sentenceCount", 0);
    speaker.name = in.optional<QString>("name");
    return speaker;
}

json::Object TranscriptSpeaker::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id).set("sentenceCount", sentenceCount).set("name", name);
    return out.take();
}

QString TranscriptSpeaker::toString() const
{
    return RecordText("TranscriptSpeaker")
        .field("id", id)
        .field("sentenceCount", sentenceCount)
        .field("name", name)
        .take();
}

bool TranscriptSegment::hasPracticeHistory() const
{
    return learned || count > 0 || (vocabularyWords && !vocabularyWords->isEmpty()) ||
           (practiceProgress && practiceProgress->hasStepHistory());
}

TranscriptSegment TranscriptSegment::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptSegment");
    TranscriptSegment segment;
    segment.id = in.required<qint64>("id");
    segment.beginTime = in.required<double>("beginTime");
    segment.endTime = in.required<double>("endTime");
    segment.beginSentenceId = in.required<qint64>("beginSentenceId");
    segment.endSentenceId = in.required<qint64>("endSentenceId");
    segment.learned = in.required<bool>("learned");
    segment.count = in.required<qint64>("count");
    segment.practiceProgress = in.optional<PracticeProgress>("practiceProgress");
    segment.vocabularyWords = in.optional<QList<VocabularyWords>>("vocabularyWords");
    return segment;
}

json::Object TranscriptSegment::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("beginTime", beginTime)
        .set("endTime", endTime)
        .set("beginSentenceId", beginSentenceId)
        .set("endSentenceId", endSentenceId)
        .set("learned", learned)
        .set("count", count)
        .set("practiceProgress", practiceProgress)
        .set("vocabularyWords", vocabularyWords);
    return out.take();
}

QString TranscriptSegment::toString() const
{
    return RecordText("TranscriptSegment")
        .field("id", id)
        .field("beginTime", beginTime)
        .field("endTime", endTime)
        .field("beginSentenceId", beginSentenceId)
        .field("endSentenceId", endSentenceId)
        .field("learned", learned)
        .field("count", count)
        .field("practiceProgress", practiceProgress)
        .field("vocabularyWords", vocabularyWords)
        .take();
}

VELMO_RECORD_HASH(TranscriptSpeaker)
VELMO_RECORD_HASH(TranscriptSegment)

} // namespace velmo
