#include "shared/models/transcript/sentence_play_count.h"

#include "core/utils/record_text.h"

namespace velmo {

SentencePlayCount SentencePlayCount::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SentencePlayCount");
    SentencePlayCount count;
    count.sentenceId = in.required<qint64>("sentenceId");
    count.playCount = in.valueOr<qint64>("playCount", 0);
    return count;
}

QString SentencePlayCount::toString() const
{
    return RecordText("SentencePlayCount")
        .field("sentenceId", sentenceId)
        .field("playCount", playCount)
        .take();
}

} // namespace velmo
