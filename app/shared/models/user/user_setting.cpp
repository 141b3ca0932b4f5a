#include "shared/models/user/user_setting.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <algorithm>

namespace velmo {

BookTtsLocalVoicePreference BookTtsLocalVoicePreference::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookTtsLocalVoicePreference");
    BookTtsLocalVoicePreference preference;
    preference.voiceId = in.required<QString>("voiceId");
    preference.modelId = in.optional<QString>("modelId");
    return preference;
}

json::Object BookTtsLocalVoicePreference::toJson() const
{
    json::ObjectWriter out;
    out.set("voiceId", voiceId).set("modelId", modelId);
    return out.take();
}

QString BookTtsLocalVoicePreference::toString() const
{
    return RecordText("BookTtsLocalVoicePreference")
        .field("voiceId", voiceId)
        .field("modelId", modelId)
        .take();
}

BookTtsPreferences BookTtsPreferences::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookTtsPreferences");
    BookTtsPreferences preferences;
    preferences.readerUsePagedMode = in.optional<bool>("readerUsePagedMode");
    preferences.readerShowTranslation = in.optional<bool>("readerShowTranslation");
    preferences.ttsSpeed = in.optional<double>("ttsSpeed");
    preferences.ttsLanguageByTranscript = in.valueOr<StringMap>("ttsLanguageByTranscript", {});
    preferences.localVoiceByLanguage =
        in.valueOr<KeyedMap<BookTtsLocalVoicePreference>>("localVoiceByLanguage", {});
    return preferences;
}

json::Object BookTtsPreferences::toJson() const
{
    json::ObjectWriter out;
    out.set("readerUsePagedMode", readerUsePagedMode)
        .set("readerShowTranslation", readerShowTranslation)
        .set("ttsSpeed", ttsSpeed)
        .set("ttsLanguageByTranscript", ttsLanguageByTranscript)
        .set("localVoiceByLanguage", localVoiceByLanguage);
    return out.take();
}

QString BookTtsPreferences::toString() const
{
    return RecordText("BookTtsPreferences")
        .field("readerUsePagedMode", readerUsePagedMode)
        .field("readerShowTranslation", readerShowTranslation)
        .field("ttsSpeed", ttsSpeed)
        .field("ttsLanguageByTranscript", ttsLanguageByTranscript)
        .field("localVoiceByLanguage", localVoiceByLanguage)
        .take();
}

LearningDefaults LearningDefaults::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LearningDefaults");
    LearningDefaults defaults;
    defaults.playLoopMode = in.optional<QString>("playLoopMode");
    defaults.singleSentenceLoopTargetCount = in.optional<qint64>("singleSentenceLoopTargetCount");
    defaults.singleSentenceLoopIntervalSeconds =
        in.optional<qint64>("singleSentenceLoopIntervalSeconds");
    defaults.fullLoopTargetCount = in.optional<qint64>("fullLoopTargetCount");
    defaults.showSubtitle = in.optional<bool>("showSubtitle");
    defaults.translateDisplayMode = in.optional<QString>("translateDisplayMode");
    defaults.subtitleDisplayMode = in.optional<QString>("subtitleDisplayMode");
    defaults.autoPlayWordPronunciation = in.optional<bool>("autoPlayWordPronunciation");
    defaults.skipHiddenContent = in.optional<bool>("skipHiddenContent");
    defaults.sentenceHighlightMode = in.optional<QString>("sentenceHighlightMode");
    defaults.japaneseChunkFocus = in.optional<bool>("japaneseChunkFocus");
    defaults.subtitleHighlightColor = in.optional<QString>("subtitleHighlightColor");
    defaults.subtitleHighlightCustomColor = in.optional<QString>("subtitleHighlightCustomColor");
    defaults.presentKeys.reserve(static_cast<qsizetype>(in.object().size()));
    for (const auto &member : in.object())
        defaults.presentKeys.insert(json::toQString(member.key()));
    return defaults;
}

json::Object LearningDefaults::toJson() const
{
    json::ObjectWriter out;
    out.set("playLoopMode", playLoopMode)
        .set("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .set("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .set("fullLoopTargetCount", fullLoopTargetCount)
        .set("showSubtitle", showSubtitle)
        .set("translateDisplayMode", translateDisplayMode)
        .set("subtitleDisplayMode", subtitleDisplayMode)
        .set("autoPlayWordPronunciation", autoPlayWordPronunciation)
        .set("skipHiddenContent", skipHiddenContent)
        .set("sentenceHighlightMode", sentenceHighlightMode)
        .set("japaneseChunkFocus", japaneseChunkFocus)
        .set("subtitleHighlightColor", subtitleHighlightColor)
        .set("subtitleHighlightCustomColor", subtitleHighlightCustomColor);
    return out.take();
}

QString LearningDefaults::toString() const
{
    QStringList keys(presentKeys.cbegin(), presentKeys.cend());
    std::sort(keys.begin(), keys.end());
    return RecordText("LearningDefaults")
        .field("playLoopMode", playLoopMode)
        .field("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .field("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .field("fullLoopTargetCount", fullLoopTargetCount)
        .field("showSubtitle", showSubtitle)
        .field("translateDisplayMode", translateDisplayMode)
        .field("subtitleDisplayMode", subtitleDisplayMode)
        .field("autoPlayWordPronunciation", autoPlayWordPronunciation)
        .field("skipHiddenContent", skipHiddenContent)
        .field("sentenceHighlightMode", sentenceHighlightMode)
        .field("japaneseChunkFocus", japaneseChunkFocus)
        .field("subtitleHighlightColor", subtitleHighlightColor)
        .field("subtitleHighlightCustomColor", subtitleHighlightCustomColor)
        .field("presentKeys", keys)
        .take();
}

UserSetting UserSetting::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "UserSetting");
    UserSetting setting;
    setting.nativeLanguage = in.valueOr<QString>("nativeLanguage", setting.nativeLanguage);
    setting.aiLanguage = in.valueOr<QString>("aiLanguage", setting.aiLanguage);
    setting.learningLanguageList = in.valueOr<QStringList>("learningLanguageList", {});
    setting.splitDuration = in.valueOr<qint64>("splitDuration", setting.splitDuration);
    setting.goal = in.valueOr<qint64>("goal", setting.goal);
    setting.ttsVoicePreferences = in.valueOr<StringMap>("ttsVoicePreferences", {});
    setting.bookTtsSource = in.optional<QString>("bookTtsSource");
    setting.bookTtsPreferences = in.valueOr<BookTtsPreferences>("bookTtsPreferences", {});
    setting.defaultTranscriptionLanguage = in.optional<QString>("defaultTranscriptionLanguage");
    setting.detectContentBlocks = in.optional<bool>("detectContentBlocks");
    setting.learningDefaults = in.optional<LearningDefaults>("learningDefaults");
    setting.aiPreferences = in.optional<AiPreferences>("aiPreferences");
    return setting;
}

json::Object UserSetting::toJson() const
{
    json::ObjectWriter out;
    out.set("nativeLanguage", nativeLanguage)
        .set("aiLanguage", aiLanguage)
        .set("learningLanguageList", learningLanguageList)
        .set("splitDuration", splitDuration)
        .set("goal", goal)
        .set("ttsVoicePreferences", ttsVoicePreferences)
        .set("bookTtsSource", bookTtsSource)
        .set("bookTtsPreferences", bookTtsPreferences)
        .set("defaultTranscriptionLanguage", defaultTranscriptionLanguage)
        .set("detectContentBlocks", detectContentBlocks)
        .set("learningDefaults", learningDefaults)
        .set("aiPreferences", aiPreferences);
    return out.take();
}

QString UserSetting::toString() const
{
    return RecordText("UserSetting")
        .field("nativeLanguage", nativeLanguage)
        .field("aiLanguage", aiLanguage)
        .field("learningLanguageList", learningLanguageList)
        .field("splitDuration", splitDuration)
        .field("goal", goal)
        .field("ttsVoicePreferences", ttsVoicePreferences)
        .field("bookTtsSource", bookTtsSource)
        .field("bookTtsPreferences", bookTtsPreferences)
        .field("defaultTranscriptionLanguage", defaultTranscriptionLanguage)
        .field("detectContentBlocks", detectContentBlocks)
        .field("learningDefaults", learningDefaults)
        .field("aiPreferences", aiPreferences)
        .take();
}

VELMO_RECORD_HASH(BookTtsLocalVoicePreference)
VELMO_RECORD_HASH(BookTtsPreferences)
VELMO_RECORD_HASH(LearningDefaults)
VELMO_RECORD_HASH(UserSetting)

} // namespace velmo
