#include "features/onboarding/onboarding_cubit.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"

#include "core/utils/language_matcher.h"

#include <QList>

namespace velmo {

VELMO_RECORD_HASH(OnBoardingState)

OnBoardingState OnBoardingState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "OnBoardingState");
    OnBoardingState state;
    state.nativeLanguage = in.valueOr<QString>("nativeLanguage", state.nativeLanguage);
    state.learningLanguage =
        in.optional<QList<QString>>("learningLanguage").value_or(QList<QString>{});
    state.dailyGoalMinutes = in.valueOr<int>("dailyGoalMinutes", kDefaultDailyGoalMinutes);
    state.learningLevel = in.valueOr<int>("learningLevel", 0);
    state.completed = in.valueOr<bool>("completed", false);
    return state;
}

json::Object OnBoardingState::toJson() const
{
    json::ObjectWriter out;
    out.set("nativeLanguage", nativeLanguage)
        .set("learningLanguage", QList<QString>(learningLanguage))
        .set("dailyGoalMinutes", dailyGoalMinutes)
        .set("learningLevel", learningLevel)
        .set("completed", completed);
    return out.take();
}

QString toString(const OnBoardingState &state)
{
    return QStringLiteral("OnBoardingState(nativeLanguage: %1, learningLanguage: [%2], "
                          "dailyGoalMinutes: %3, learningLevel: %4, completed: %5)")
        .arg(state.nativeLanguage, state.learningLanguage.join(QStringLiteral(", ")))
        .arg(state.dailyGoalMinutes)
        .arg(state.learningLevel)
        .arg(state.completed ? QStringLiteral("true") : QStringLiteral("false"));
}

namespace {

OnBoardingState initialState(QString nativeLanguage)
{
    OnBoardingState state;
    state.nativeLanguage = std::move(nativeLanguage);
    return state;
}

} // namespace

OnBoardingCubit::OnBoardingCubit(PersistedStateStore &store, QString nativeLanguage,
                                 QObject *parent)
    : HydratedCubit(initialState(std::move(nativeLanguage)), store, storageKey(), parent)
{}

QString OnBoardingCubit::nativeLanguageFor(const QString &optionCode, const QString &languageTag)
{
    return LanguageMatcher::isTraditionalChinese(languageTag) ? optionCode : QStringLiteral("zh");
}

void OnBoardingCubit::setNativeLanguage(const QString &code)
{
    OnBoardingState next = state();
    next.nativeLanguage = code;
    emitState(std::move(next));
}

void OnBoardingCubit::setLearningLanguage(const QString &code)
{
    OnBoardingState next = state();
    if (!next.learningLanguage.removeOne(code))
        next.learningLanguage.append(code);
    emitState(std::move(next));
}

void OnBoardingCubit::setLearningLevel(int level)
{
    OnBoardingState next = state();
    next.learningLevel = level;
    emitState(std::move(next));
}

void OnBoardingCubit::setDailyGoalMinutes(int minutes)
{
    OnBoardingState next = state();
    next.dailyGoalMinutes = minutes;
    emitState(std::move(next));
}

void OnBoardingCubit::setCompletedOnboarding()
{
    OnBoardingState next = state();
    next.completed = true;
    emitState(std::move(next));
}

} // namespace velmo
