#include "shared/models/practice/retelling_voice.h"

#include "core/utils/white_space.h"

namespace velmo {

namespace {

QString trimmedVoiceText(const json::ObjectReader &in, std::string_view key, const QString &fallback)
{
    return trimWhiteSpace(in.valueOr<QString>(key, fallback));
}

bool isChineseInterface(const QString &languageCode)
{
    return languageCode == QLatin1String("zh");
}

} // namespace

QString RetellingCoachVoice::labelForLanguage(const QString &languageCode) const
{
    return isChineseInterface(languageCode) ? labelZh : label;
}

QString RetellingCoachVoice::traitForLanguage(const QString &languageCode) const
{
    return isChineseInterface(languageCode) ? traitZh : trait;
}

RetellingCoachVoice RetellingCoachVoice::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RetellingCoachVoice");
    RetellingCoachVoice voice;
    voice.voiceId = trimmedVoiceText(in, "voiceId", QString());
    voice.gender = trimmedVoiceText(in, "gender", QStringLiteral("female"));
    voice.labelZh = trimmedVoiceText(in, "labelZh", QString());
    voice.label = trimmedVoiceText(in, "label", QString());
    voice.traitZh = trimmedVoiceText(in, "traitZh", QString());
    voice.trait = trimmedVoiceText(in, "trait", QString());
    if (const std::optional<QString> cover = in.optional<QString>("coverUrl"))
        voice.coverUrl = trimWhiteSpace(*cover);
    return voice;
}

RetellingVoiceCatalog RetellingVoiceCatalog::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RetellingVoiceCatalog");
    RetellingVoiceCatalog catalog;
    if (const json::Value *voices = in.find("voices")) {
        if (!voices->is_array())
            json::throwTypeError("voices", "list", *voices);
        for (const json::Value &entry : voices->get_array()) {
            if (!entry.is_object())
                continue;
            RetellingCoachVoice voice = RetellingCoachVoice::fromJson(entry);
            if (!voice.voiceId.isEmpty())
                catalog.voices.append(std::move(voice));
        }
    }
    // The catalog's own default must be text, though the application keeps its own default.
    (void)in.optional<QString>("defaultVoiceId");
    return catalog;
}

QString resolveRetellingCoachVoiceId(const std::optional<QString> &voiceId, const QList<RetellingCoachVoice> &voices,
                                     const QString &defaultVoiceId)
{
    if (!voiceId || voiceId->isEmpty())
        return defaultVoiceId;
    if (voices.isEmpty())
        return *voiceId;
    for (const RetellingCoachVoice &voice : voices) {
        if (voice.voiceId == *voiceId)
            return *voiceId;
    }
    return defaultVoiceId;
}

} // namespace velmo
