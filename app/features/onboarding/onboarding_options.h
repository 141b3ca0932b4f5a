#pragma once

// The choices the on-boarding pages offer, and what the answers become after sign-in.
//
// - The native languages: the server's language list expanded into its translation languages,
//   kept where the code is one of the interface languages' options ("de", "en", "es", "fr",
//   "ja", "ko", "pt", "ru", "th", "vi", "zh", "zh-Hant-HK", "zh-Hant-TW") or "yue-Hant", in the
//   server's order.
// - The languages to learn: the server's list as it comes, without the entries that match the
//   native language (equal codes or the same language part).
// - The levels 0 to 3 and the daily goals 5, 10, 20, 30, 45 and 60 minutes.
//
// The home screen's first-launch effect saves the answers: the settings patch
// {"nativeLanguage", "learningLanguageList", "goal" in seconds} quietly, then the level for each
// language to learn, then the first-launch flag is cleared.

#include "core/json/json.h"
#include "features/onboarding/onboarding_cubit.h"
#include "shared/models/config/language_config.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>

namespace velmo {

QList<LanguageConfig> nativeLanguageOptions(const QList<LanguageConfig> &serverLanguages);
QList<LanguageConfig> learningLanguageOptions(const QList<LanguageConfig> &serverLanguages,
                                              const QString &nativeLanguage);

inline constexpr std::array<int, 4> kOnBoardingLevels{0, 1, 2, 3};
inline constexpr std::array<int, 6> kOnBoardingDailyGoals{5, 10, 20, 30, 45, 60};

// The settings patch of the answers.
json::Object onBoardingSettingsPatch(const OnBoardingState &answers);

struct OnBoardingAnswerSinks
{
    // Saves a settings patch without telling the user the outcome (never throws).
    std::function<QCoro::Task<void>(json::Object patch)> saveSettingsQuietly;
    // Sends the learning level of one language (never throws).
    std::function<QCoro::Task<void>(QString languageCode, qint64 level)> updateLearningLevel;
    // Clears the first-launch flag.
    std::function<void()> clearFirstLaunch;
};

// The first-launch effect: saves the answers, then clears the first-launch flag.
QCoro::Task<void> saveOnBoardingAnswers(OnBoardingState answers, OnBoardingAnswerSinks sinks);

} // namespace velmo
