#include "shared/models/youtube/youtube_audio_selection.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

json::Object YoutubeAudioCandidateMetadata::toJson() const
{
    json::ObjectWriter out;
    out.set("candidateId", candidateId)
        .set("tag", tag)
        .set("kind", kind)
        .set("trackLanguage", trackLanguage)
        .set("container", container)
        .set("bytes", bytes);
    return out.take();
}

YoutubeAudioSelectionResult YoutubeAudioSelectionResult::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "YoutubeAudioSelectionResult");
    static_cast<void>(in.required<qint64>("policyVersion"));
    YoutubeAudioSelectionResult result;
    result.candidateIds = in.required<QStringList>("candidateIds");
    return result;
}

QString YoutubeAudioSelectionResult::toString() const
{
    return RecordText("YoutubeAudioSelectionResult").field("candidateIds", candidateIds).take();
}

VELMO_RECORD_HASH(YoutubeAudioSelectionResult)

} // namespace velmo
