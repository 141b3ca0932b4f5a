#include "features/onboarding/onboarding_options.h"

#include "core/json/json_writer.h"
#include "core/utils/language_matcher.h"

#include <QSet>

namespace velmo {

namespace {

// The option codes of the interface languages, and Cantonese.
const QSet<QString> &nativeLanguageCodes()
{
    static const QSet<QString> codes{
        QStringLiteral("de"),         QStringLiteral("en"),       QStringLiteral("es"),
        QStringLiteral("fr"),         QStringLiteral("ja"),       QStringLiteral("ko"),
        QStringLiteral("pt"),         QStringLiteral("ru"),       QStringLiteral("th"),
        QStringLiteral("vi"),         QStringLiteral("zh"),       QStringLiteral("zh-Hant-HK"),
        QStringLiteral("zh-Hant-TW"), QStringLiteral("yue-Hant"),
    };
    return codes;
}

} // namespace

QList<LanguageConfig> nativeLanguageOptions(const QList<LanguageConfig> &serverLanguages)
{
    QList<LanguageConfig> options;
    for (const LanguageConfig &language : translationLanguages(serverLanguages)) {
        if (nativeLanguageCodes().contains(language.code))
            options.append(language);
    }
    return options;
}

QList<LanguageConfig> learningLanguageOptions(const QList<LanguageConfig> &serverLanguages,
                                              const QString &nativeLanguage)
{
    QList<LanguageConfig> options;
    for (const LanguageConfig &language : serverLanguages) {
        if (!LanguageMatcher::matches(language.code, nativeLanguage))
            options.append(language);
    }
    return options;
}

json::Object onBoardingSettingsPatch(const OnBoardingState &answers)
{
    json::Array learning;
    for (const QString &code : answers.learningLanguage)
        learning.push_back(json::toValue(code));
    json::Object patch;
    patch["nativeLanguage"] = json::toValue(answers.nativeLanguage);
    patch["learningLanguageList"] = std::move(learning);
    patch["goal"] = static_cast<std::int64_t>(answers.dailyGoalMinutes) * 60;
    return patch;
}

QCoro::Task<void> saveOnBoardingAnswers(OnBoardingState answers, OnBoardingAnswerSinks sinks)
{
    if (sinks.saveSettingsQuietly)
        co_await sinks.saveSettingsQuietly(onBoardingSettingsPatch(answers));
    if (sinks.updateLearningLevel) {
        for (const QString &code : std::as_const(answers.learningLanguage))
            co_await sinks.updateLearningLevel(code, answers.learningLevel);
    }
    if (sinks.clearFirstLaunch)
        sinks.clearFirstLaunch();
}

} // namespace velmo
