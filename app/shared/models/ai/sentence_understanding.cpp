#include "shared/models/ai/sentence_understanding.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<SentenceUnderstandingEventType> &sentenceUnderstandingEventTypeCodec()
{
    using Type = SentenceUnderstandingEventType;
    static const json::EnumCodec<Type> codec(
        "SentenceUnderstandingEventType",
        {
            {Type::markNotUnderstood, "markNotUnderstood", "mark_not_understood"},
            {Type::unmarkNotUnderstood, "unmarkNotUnderstood", "unmark_not_understood"},
            {Type::aiHelpOpened, "aiHelpOpened", "ai_help_opened"},
            {Type::aiHelpReplayed, "aiHelpReplayed", "ai_help_replayed"},
            {Type::aiHelpCompleted, "aiHelpCompleted", "ai_help_completed"},
            {Type::markUnderstoodAfterHelp, "markUnderstoodAfterHelp",
             "mark_understood_after_help"},
        });
    return codec;
}

const json::EnumCodec<SentenceUnderstandingSource> &sentenceUnderstandingSourceCodec()
{
    using Source = SentenceUnderstandingSource;
    static const json::EnumCodec<Source> codec(
        "SentenceUnderstandingSource",
        {
            {Source::hiddenSubtitle, "hiddenSubtitle", "hidden_subtitle"},
            {Source::dorvekBlindListening, "dorvekBlindListening", "dorvek_blind_listening"},
        });
    return codec;
}

SentenceUnderstandingStateRecord
SentenceUnderstandingStateRecord::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentenceUnderstandingStateRecord");
    SentenceUnderstandingStateRecord record;
    record.id = in.required<qint64>("id");
    record.userId = in.required<QString>("userId");
    record.transcriptId = in.required<qint64>("transcriptId");
    record.sentenceId = in.required<qint64>("sentenceId");
    record.transcriptSegmentId = in.optional<qint64>("transcriptSegmentId");
    record.isNotUnderstood = in.valueOr<bool>("isNotUnderstood", false);
    record.firstMarkedAt = in.optional<DateTime>("firstMarkedAt");
    record.lastMarkedAt = in.optional<DateTime>("lastMarkedAt");
    record.lastUnmarkedAt = in.optional<DateTime>("lastUnmarkedAt");
    record.markCount = in.valueOr<qint64>("markCount", 0);
    record.unmarkCount = in.valueOr<qint64>("unmarkCount", 0);
    record.aiHelpOpenCount = in.valueOr<qint64>("aiHelpOpenCount", 0);
    record.lastEventId = in.optional<qint64>("lastEventId");
    record.updatedAt = in.optional<DateTime>("updatedAt");
    return record;
}

json::Object SentenceUnderstandingStateRecord::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("userId", userId)
        .set("transcriptId", transcriptId)
        .set("sentenceId", sentenceId)
        .set("transcriptSegmentId", transcriptSegmentId)
        .set("isNotUnderstood", isNotUnderstood)
        .set("firstMarkedAt", firstMarkedAt)
        .set("lastMarkedAt", lastMarkedAt)
        .set("lastUnmarkedAt", lastUnmarkedAt)
        .set("markCount", markCount)
        .set("unmarkCount", unmarkCount)
        .set("aiHelpOpenCount", aiHelpOpenCount)
        .set("lastEventId", lastEventId)
        .set("updatedAt", updatedAt);
    return out.take();
}

QString SentenceUnderstandingStateRecord::toString() const
{
    return RecordText("SentenceUnderstandingStateRecord")
        .field("id", id)
        .field("userId", userId)
        .field("transcriptId", transcriptId)
        .field("sentenceId", sentenceId)
        .field("transcriptSegmentId", transcriptSegmentId)
        .field("isNotUnderstood", isNotUnderstood)
        .field("firstMarkedAt", firstMarkedAt)
        .field("lastMarkedAt", lastMarkedAt)
        .field("lastUnmarkedAt", lastUnmarkedAt)
        .field("markCount", markCount)
        .field("unmarkCount", unmarkCount)
        .field("aiHelpOpenCount", aiHelpOpenCount)
        .field("lastEventId", lastEventId)
        .field("updatedAt", updatedAt)
        .take();
}

VELMO_RECORD_HASH(SentenceUnderstandingStateRecord)

} // namespace velmo
