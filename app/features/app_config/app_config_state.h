#pragma once

// The application-wide configuration record: the privacy consent and first-launch flags, the
// user's choices, the server's configuration of the last fetch (learnable and selectable
// languages, channel flags, expression catalog, recent transcription languages), the desktop
// shortcut bindings, and whether the server is taken to be reachable. AppConfigCubit holds it and
// keeps it in the persisted-state store under "AppConfigCubit", without `networkAvailable`.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/config/built_in_languages.h"
#include "shared/models/config/language_config.h"
#include "shared/models/expression_catalog.h"
#include "shared/models/shortcut/desktop_shortcuts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

struct AppConfigState
{
    // True until the home screen has done its first-launch set-up.
    bool firstLaunch = true;
    // Stored only; nothing changes it.
    bool visibleTips = true;
    bool hasSeenTranscriptionGuide = false;
    // Without it no language or expression-catalog request is made.
    bool privacyConsent = false;
    QList<LanguageConfig> languageConfig = builtInLanguageConfigs();
    QList<LanguageSelectConfig> languageSelectConfig = builtInLanguageSelectConfigs();
    std::optional<RecentTranscriptionLanguages> recentTranscriptionLanguages;
    // The account the recent languages were fetched for.
    std::optional<QString> recentLanguagesUserId;
    // Never stored; true after every read.
    bool networkAvailable = true;
    // The collection the library's add button imports into when given none.
    std::optional<QString> collectionId;
    std::optional<QString> collectionName;
    std::optional<qint64> starterEpisodeId;
    std::optional<QString> starterEpisodeUserId;
    bool youtubeEnhanced = false;
    bool autoScrollToLastPlayed = true;
    // The user's changed desktop shortcuts; an entry holding none unbinds its action.
    DesktopShortcutBindings desktopShortcutBindings;
    // Channel flags; an absent switch counts as off.
    std::optional<bool> hideYoutubeSync;
    std::optional<QStringList> hiddenLinkImportPlatforms;
    // Absent: its readers use their own default list.
    std::optional<QStringList> hiddenCloudBackupPlatforms;
    std::optional<bool> enablePosthogLifecycleEvents;
    std::optional<bool> enablePosthogScreenEvents;
    std::optional<bool> enablePosthogRageclickEvents;
    // Carried and stored; nothing acts on it.
    std::optional<bool> disableMediaKitAndroidAudiotrack;
    std::optional<ExpressionCatalog> expressionCatalog;

    bool operator==(const AppConfigState &) const = default;
    // The stored form: 23 members in field order, `networkAvailable` left out. Missing or null
    // members read as the initial values; a member of another kind makes the record unreadable
    // (json::TypeError), except the shortcut bindings, which are read tolerantly.
    static AppConfigState fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const AppConfigState &record, size_t seed = 0) noexcept;

class AppConfigEvaluation
{
public:
    AppConfigEvaluation() = delete;

    // The speech evaluation for a language: the capability of the first learnable language
    // matching the code's base ("en" of "en-US") that has one, else the built-in choice
    // ("stkouyu" for zh, en, ko, ja, fr, de, ru, es, it; "doubao" for th and yue; "asr"
    // otherwise).
    static SpeechEvaluationCapability speechEvaluationFor(const AppConfigState &state,
                                                          const std::optional<QString> &language);
};

} // namespace velmo
