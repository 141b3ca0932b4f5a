#pragma once

// The on-boarding answers (native language, languages to learn, level, daily goal) and whether
// on-boarding was finished. One holder lives for the whole run (an app-wide provider); its
// record is kept in the persisted-state store under "OnBoardingCubit", where the route guards
// read `completed` too.
//
// Every setter publishes a new record, which the persistence writes at once.

#include "core/json/json.h"
#include "shared/cubit/hydrated_cubit.h"

#include <QString>
#include <QStringList>

namespace velmo {

struct OnBoardingState
{
    static constexpr int kDefaultDailyGoalMinutes = 5;

    QString nativeLanguage = QStringLiteral("zh");
    QStringList learningLanguage;
    int dailyGoalMinutes = kDefaultDailyGoalMinutes;
    int learningLevel = 0;
    bool completed = false;

    bool operator==(const OnBoardingState &) const = default;

    // Missing or null members read as the initial values; a member of another kind throws.
    static OnBoardingState fromJson(const json::Value &value);
    json::Object toJson() const;
};
size_t qHash(const OnBoardingState &record, size_t seed = 0) noexcept;

QString toString(const OnBoardingState &state);

class OnBoardingCubit : public HydratedCubit<OnBoardingState>
{
public:
    static QString storageKey() { return QStringLiteral("OnBoardingCubit"); }

    // Starts from the initial record with `nativeLanguage`, then the stored record replaces it.
    // The store outlives the holder.
    OnBoardingCubit(PersistedStateStore &store, QString nativeLanguage = QStringLiteral("zh"),
                    QObject *parent = nullptr);

    // The native language of a first run for the interface locale given as a language tag:
    // traditional Chinese keeps its option code ("zh-Hant-TW", "yue-Hant"), anything else is
    // "zh".
    static QString nativeLanguageFor(const QString &optionCode, const QString &languageTag);

    void setNativeLanguage(const QString &code);
    // Removes `code` from the languages to learn when present, else appends it at the end.
    void setLearningLanguage(const QString &code);
    void setLearningLevel(int level);
    void setDailyGoalMinutes(int minutes);
    void setCompletedOnboarding();
};

} // namespace velmo
