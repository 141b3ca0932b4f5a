#include "shared/models/book/book_audio.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

BookVoice BookVoice::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookVoice");
    BookVoice voice;
    voice.voiceId = in.required<QString>("voiceId");
    voice.gender = in.required<QString>("gender");
    voice.label = in.required<QString>("label");
    voice.labelZh = in.required<QString>("labelZh");
    voice.language = in.required<QString>("language");
    voice.isPreferred = in.required<bool>("isPreferred");
    voice.sampleAudio = in.optional<QString>("sampleAudio");
    voice.traits = in.optional<QStringList>("traits");
    return voice;
}

json::Object BookVoice::toJson() const
{
    json::ObjectWriter out;
    out.set("voiceId", voiceId)
        .set("gender", gender)
        .set("label", label)
        .set("labelZh", labelZh)
        .set("language", language)
        .set("isPreferred", isPreferred)
        .set("sampleAudio", sampleAudio)
        .set("traits", traits);
    return out.take();
}

QString BookVoice::toString() const
{
    return RecordText("BookVoice")
        .field("voiceId", voiceId)
        .field("gender", gender)
        .field("label", label)
        .field("labelZh", labelZh)
        .field("language", language)
        .field("isPreferred", isPreferred)
        .field("sampleAudio", sampleAudio)
        .field("traits", traits)
        .take();
}

// Field by field (see record_hash.h).
size_t qHash(const BookVoice &record, size_t seed) noexcept
{
    return hashValues(seed, record.voiceId, record.gender, record.label, record.labelZh,
                      record.language, record.isPreferred, record.sampleAudio, record.traits);
}

} // namespace velmo
