#include "features/app_config/app_config_state.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

AppConfigState AppConfigState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "AppConfigState");
    AppConfigState state;
    state.firstLaunch = in.valueOr<bool>("firstLaunch", true);
    state.visibleTips = in.valueOr<bool>("visibleTips", true);
    state.hasSeenTranscriptionGuide = in.valueOr<bool>("hasSeenTranscriptionGuide", false);
    state.privacyConsent = in.valueOr<bool>("privacyConsent", false);
    state.languageConfig =
        in.valueOr<QList<LanguageConfig>>("languageConfig", builtInLanguageConfigs());
    state.languageSelectConfig = in.valueOr<QList<LanguageSelectConfig>>(
        "languageSelectConfig", builtInLanguageSelectConfigs());
    state.recentTranscriptionLanguages =
        in.optional<RecentTranscriptionLanguages>("recentTranscriptionLanguages");
    state.recentLanguagesUserId = in.optional<QString>("recentLanguagesUserId");
    state.networkAvailable = true;
    state.collectionId = in.optional<QString>("collectionId");
    state.collectionName = in.optional<QString>("collectionName");
    state.starterEpisodeId = in.optional<qint64>("starterEpisodeId");
    state.starterEpisodeUserId = in.optional<QString>("starterEpisodeUserId");
    state.youtubeEnhanced = in.valueOr<bool>("youtubeEnhanced", false);
    state.autoScrollToLastPlayed = in.valueOr<bool>("autoScrollToLastPlayed", true);
    // Read tolerantly: a binding that cannot be read loses only its own entry.
    if (const json::Value *bindings = in.find("desktopShortcutBindings"))
        state.desktopShortcutBindings = desktopShortcutBindingsFromJson(*bindings);
    state.hideYoutubeSync = in.optional<bool>("hideYoutubeSync");
    state.hiddenLinkImportPlatforms = in.optional<QStringList>("hiddenLinkImportPlatforms");
    state.hiddenCloudBackupPlatforms = in.optional<QStringList>("hiddenCloudBackupPlatforms");
    state.enablePosthogLifecycleEvents = in.optional<bool>("enablePosthogLifecycleEvents");
    state.enablePosthogScreenEvents = in.optional<bool>("enablePosthogScreenEvents");
    state.enablePosthogRageclickEvents = in.optional<bool>("enablePosthogRageclickEvents");
    state.disableMediaKitAndroidAudiotrack = in.optional<bool>("disableMediaKitAndroidAudiotrack");
    state.expressionCatalog = in.optional<ExpressionCatalog>("expressionCatalog");
    return state;
}

json::Object AppConfigState::toJson() const
{
    json::ObjectWriter out;
    out.set("firstLaunch", firstLaunch)
        .set("visibleTips", visibleTips)
        .set("hasSeenTranscriptionGuide", hasSeenTranscriptionGuide)
        .set("privacyConsent", privacyConsent)
        .set("languageConfig", languageConfig)
        .set("languageSelectConfig", languageSelectConfig)
        .set("recentTranscriptionLanguages", recentTranscriptionLanguages)
        .set("recentLanguagesUserId", recentLanguagesUserId)
        .set("collectionId", collectionId)
        .set("collectionName", collectionName)
        .set("starterEpisodeId", starterEpisodeId)
        .set("starterEpisodeUserId", starterEpisodeUserId)
        .set("youtubeEnhanced", youtubeEnhanced)
        .set("autoScrollToLastPlayed", autoScrollToLastPlayed)
        .set("desktopShortcutBindings", desktopShortcutBindingsToJson(desktopShortcutBindings))
        .set("hideYoutubeSync", hideYoutubeSync)
        .set("hiddenLinkImportPlatforms", hiddenLinkImportPlatforms)
        .set("hiddenCloudBackupPlatforms", hiddenCloudBackupPlatforms)
        .set("enablePosthogLifecycleEvents", enablePosthogLifecycleEvents)
        .set("enablePosthogScreenEvents", enablePosthogScreenEvents)
        .set("enablePosthogRageclickEvents", enablePosthogRageclickEvents)
        .set("disableMediaKitAndroidAudiotrack", disableMediaKitAndroidAudiotrack)
        .set("expressionCatalog", expressionCatalog);
    return out.take();
}

QString AppConfigState::toString() const
{
    return RecordText("AppConfigState")
        .field("firstLaunch", firstLaunch)
        .field("visibleTips", visibleTips)
        .field("hasSeenTranscriptionGuide", hasSeenTranscriptionGuide)
        .field("privacyConsent", privacyConsent)
        .field("languageConfig", languageConfig)
        .field("languageSelectConfig", languageSelectConfig)
        .field("recentTranscriptionLanguages", recentTranscriptionLanguages)
        .field("recentLanguagesUserId", recentLanguagesUserId)
        .field("networkAvailable", networkAvailable)
        .field("collectionId", collectionId)
        .field("collectionName", collectionName)
        .field("starterEpisodeId", starterEpisodeId)
        .field("starterEpisodeUserId", starterEpisodeUserId)
        .field("youtubeEnhanced", youtubeEnhanced)
        .field("autoScrollToLastPlayed", autoScrollToLastPlayed)
        .field("desktopShortcutBindings", desktopShortcutBindings)
        .field("hideYoutubeSync", hideYoutubeSync)
        .field("hiddenLinkImportPlatforms", hiddenLinkImportPlatforms)
        .field("hiddenCloudBackupPlatforms", hiddenCloudBackupPlatforms)
        .field("enablePosthogLifecycleEvents", enablePosthogLifecycleEvents)
        .field("enablePosthogScreenEvents", enablePosthogScreenEvents)
        .field("enablePosthogRageclickEvents", enablePosthogRageclickEvents)
        .field("disableMediaKitAndroidAudiotrack", disableMediaKitAndroidAudiotrack)
        .field("expressionCatalog", expressionCatalog)
        .take();
}

size_t qHash(const AppConfigState &record, size_t seed) noexcept
{
    // Written out: the reflection cannot count the optional text lists.
    return hashValues(
        seed, record.firstLaunch, record.visibleTips, record.hasSeenTranscriptionGuide,
        record.privacyConsent, record.languageConfig, record.languageSelectConfig,
        record.recentTranscriptionLanguages, record.recentLanguagesUserId, record.networkAvailable,
        record.collectionId, record.collectionName, record.starterEpisodeId,
        record.starterEpisodeUserId, record.youtubeEnhanced, record.autoScrollToLastPlayed,
        record.desktopShortcutBindings, record.hideYoutubeSync, record.hiddenLinkImportPlatforms,
        record.hiddenCloudBackupPlatforms, record.enablePosthogLifecycleEvents,
        record.enablePosthogScreenEvents, record.enablePosthogRageclickEvents,
        record.disableMediaKitAndroidAudiotrack, record.expressionCatalog);
}

namespace {

// The text before the first "-" or "_", whichever comes first.
QString baseOfCode(const QString &code)
{
    qsizetype cut = code.size();
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code.at(i) == u'-' || code.at(i) == u'_') {
            cut = i;
            break;
        }
    }
    return code.left(cut);
}

// A learnable language's own base: before the first "_", else before the first "-", else the
// whole code.
QString languageBase(const QString &code)
{
    if (const qsizetype underscore = code.indexOf(u'_'); underscore >= 0)
        return code.left(underscore);
    if (const qsizetype hyphen = code.indexOf(u'-'); hyphen >= 0)
        return code.left(hyphen);
    return code;
}

} // namespace

SpeechEvaluationCapability
AppConfigEvaluation::speechEvaluationFor(const AppConfigState &state,
                                         const std::optional<QString> &language)
{
    const QString base = baseOfCode(language.value_or(QString()).trimmed().toLower());
    for (const LanguageConfig &config : state.languageConfig) {
        if (!config.speechEvaluation)
            continue;
        if (config.code == base || languageBase(config.code) == base)
            return *config.speechEvaluation;
    }

    static const QStringList kPluginLanguages{
        QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ko"),
        QStringLiteral("ja"), QStringLiteral("fr"), QStringLiteral("de"),
        QStringLiteral("ru"), QStringLiteral("es"), QStringLiteral("it")};
    static const QStringList kServerEngineLanguages{QStringLiteral("th"), QStringLiteral("yue")};
    SpeechEvaluationCapability capability;
    if (kPluginLanguages.contains(base))
        capability.source = QStringLiteral("stkouyu");
    else if (kServerEngineLanguages.contains(base))
        capability.source = QStringLiteral("doubao");
    else
        capability.source = QStringLiteral("asr");
    capability.supportsStrictness = capability.source != QStringLiteral("asr");
    capability.supportsDialect =
        capability.source == QStringLiteral("stkouyu") && base == QStringLiteral("en");
    return capability;
}

} // namespace velmo
