// The on-boarding page: its choices from the language list, the page changes and the done
// button; and the first-launch effect that saves the answers after sign-in.

#include "features/onboarding/onboarding_cubit.h"
#include "features/onboarding/onboarding_options.h"
#include "features/onboarding/onboarding_page.h"

#include "core/router/route_guards.h"
#include "core/widgets/button.h"
#include "features/router/stored_route_guard_inputs.h"
#include "shared/storage/persisted_state_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVariantAnimation>

#include <memory>

namespace velmo {
namespace {

LanguageConfig language(const char *code)
{
    LanguageConfig config;
    config.code = QString::fromLatin1(code);
    config.language = config.code;
    config.languageEn = config.code;
    return config;
}

QList<LanguageConfig> serverLanguages()
{
    QList<LanguageConfig> list;
    for (const char *code :
         {"en", "yue", "zh", "ja", "it", "de", "ko", "fr", "es", "pt", "ru", "th", "vi", "ar"})
        list.append(language(code));
    return list;
}

QStringList codesOf(const QList<LanguageConfig> &languages)
{
    QStringList codes;
    for (const LanguageConfig &config : languages)
        codes.append(config.code);
    return codes;
}

class OnBoardingPageTest : public ::testing::Test
{
protected:
    OnBoardingPage &makePage(bool consent = true)
    {
        OnBoardingPageServices services;
        services.onBoarding = &holder;
        services.privacyConsent = [consent] { return consent; };
        services.languageConfig = [this] { return languages; };
        services.fetchLanguageConfig = [this] { ++languageRequests; };
        services.replaceNamed = [this](const QString &name) { routes.append(name); };
        page = std::make_unique<OnBoardingPage>(std::move(services));
        page->resize(900, 700);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return *page;
    }

    // Presses a bar button and lets the page change run to its end.
    void pressAndSettle(Button *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        if (page->isChangingPage())
            page->pageAnimation()->setCurrentTime(page->pageAnimation()->duration());
    }

    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
    OnBoardingCubit holder{*store};
    QList<LanguageConfig> languages = serverLanguages();
    int languageRequests = 0;
    QStringList routes;
    std::unique_ptr<OnBoardingPage> page;
};

TEST_F(OnBoardingPageTest, OnlyNextAndDoneFinishWithTheDefaults)
{
    OnBoardingPage &shown = makePage();
    EXPECT_EQ(languageRequests, 1);
    EXPECT_FALSE(shown.previousButton()->isVisible());
    for (int i = 0; i < 3; ++i)
        pressAndSettle(shown.nextButton());
    EXPECT_EQ(shown.currentPage(), 3);
    EXPECT_FALSE(shown.nextButton()->isVisible());
    EXPECT_TRUE(shown.previousButton()->isVisible());
    pressAndSettle(shown.doneButton());

    EXPECT_EQ(routes, QStringList{QStringLiteral("app")});
    const OnBoardingState &answers = holder.state();
    EXPECT_EQ(answers.nativeLanguage, QStringLiteral("zh"));
    EXPECT_TRUE(answers.learningLanguage.isEmpty());
    EXPECT_EQ(answers.dailyGoalMinutes, 5);
    EXPECT_EQ(answers.learningLevel, 0);
    EXPECT_TRUE(answers.completed);
    // The guard reads the stored record: on-boarding is done, and a user without a session is
    // sent to sign-in.
    RouteGuardInputs inputs;
    inputs.preparePreferences = [] {};
    inputs.onboardingCompleted = [this] { return storedOnboardingCompleted(*store); };
    inputs.hasValidSession = [] { return false; };
    RouteState state;
    state.location = RouteLocation::parse(u"/app");
    state.matchedLocation = QStringLiteral("/app");
    EXPECT_EQ(RouteGuards(inputs).globalRedirect(state), QStringLiteral("/auth"));
}

TEST_F(OnBoardingPageTest, TheButtonsDoNothingWhileThePageChanges)
{
    OnBoardingPage &shown = makePage();
    QTest::mouseClick(shown.nextButton(), Qt::LeftButton);
    ASSERT_TRUE(shown.isChangingPage());
    EXPECT_EQ(shown.pageAnimation()->duration(), 350);
    EXPECT_EQ(shown.pageAnimation()->easingCurve().type(), QEasingCurve::InCubic);
    QTest::mouseClick(shown.nextButton(), Qt::LeftButton);
    QTest::mouseClick(shown.previousButton(), Qt::LeftButton);
    EXPECT_EQ(shown.currentPage(), 1);
    shown.pageAnimation()->setCurrentTime(350);
    EXPECT_FALSE(shown.isChangingPage());
    pressAndSettle(shown.nextButton());
    EXPECT_EQ(shown.currentPage(), 2);
}

TEST_F(OnBoardingPageTest, TheNativeListKeepsTheInterfaceLanguagesInTheServersOrder)
{
    EXPECT_EQ(codesOf(nativeLanguageOptions(serverLanguages())),
              (QStringList{QStringLiteral("en"), QStringLiteral("yue-Hant"), QStringLiteral("zh"),
                           QStringLiteral("zh-Hant-TW"), QStringLiteral("zh-Hant-HK"),
                           QStringLiteral("ja"), QStringLiteral("de"), QStringLiteral("ko"),
                           QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("pt"),
                           QStringLiteral("ru"), QStringLiteral("th"), QStringLiteral("vi")}));
    OnBoardingPage &shown = makePage();
    EXPECT_EQ(shown.choiceKeys(0).size(), 14);
    EXPECT_EQ(shown.choiceKeys(0).first(), QStringLiteral("onboarding-native-en"));
    auto *zh =
        qobject_cast<OnBoardingChoiceTile *>(shown.choice(QStringLiteral("onboarding-native-zh")));
    ASSERT_NE(zh, nullptr);
    EXPECT_TRUE(zh->isSelected());

    shown.choice(QStringLiteral("onboarding-native-ja"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.state().nativeLanguage, QStringLiteral("ja"));
    auto *ja =
        qobject_cast<OnBoardingChoiceTile *>(shown.choice(QStringLiteral("onboarding-native-ja")));
    ASSERT_NE(ja, nullptr);
    EXPECT_TRUE(ja->isSelected());
}

TEST_F(OnBoardingPageTest, TheNativeLanguageHidesItsLearningChipsButKeepsChosenCodes)
{
    OnBoardingPage &shown = makePage();
    shown.choice(QStringLiteral("onboarding-learning-ja"))->click();
    shown.choice(QStringLiteral("onboarding-learning-en"))->click();
    EXPECT_EQ(holder.state().learningLanguage,
              (QStringList{QStringLiteral("ja"), QStringLiteral("en")}));
    shown.choice(QStringLiteral("onboarding-learning-ja"))->click();
    shown.choice(QStringLiteral("onboarding-learning-ja"))->click();
    EXPECT_EQ(holder.state().learningLanguage,
              (QStringList{QStringLiteral("en"), QStringLiteral("ja")}));

    holder.setNativeLanguage(QStringLiteral("en"));
    EXPECT_EQ(shown.choice(QStringLiteral("onboarding-learning-en")), nullptr);
    EXPECT_NE(shown.choice(QStringLiteral("onboarding-learning-ja")), nullptr);
    EXPECT_EQ(holder.state().learningLanguage,
              (QStringList{QStringLiteral("en"), QStringLiteral("ja")}));
    EXPECT_EQ(codesOf(learningLanguageOptions(serverLanguages(), QStringLiteral("zh-Hant-TW")))
                  .contains(QStringLiteral("zh")),
              false);
}

TEST_F(OnBoardingPageTest, LevelsAndGoalsSetTheirAnswers)
{
    OnBoardingPage &shown = makePage();
    EXPECT_EQ(shown.choiceKeys(2).size(), 4);
    EXPECT_EQ(shown.choiceKeys(3).size(), 6);
    shown.choice(QStringLiteral("onboarding-level-3"))->click();
    shown.choice(QStringLiteral("onboarding-goal-45"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.state().learningLevel, 3);
    EXPECT_EQ(holder.state().dailyGoalMinutes, 45);
    EXPECT_EQ(shown.choice(QStringLiteral("onboarding-goal-45"))->text(),
              QStringLiteral("45 Min/Day"));
}

TEST_F(OnBoardingPageTest, WithoutConsentNoLanguageListIsAskedFor)
{
    languages.clear();
    OnBoardingPage &shown = makePage(false);
    EXPECT_EQ(languageRequests, 0);
    EXPECT_TRUE(shown.choiceKeys(0).isEmpty());
    EXPECT_TRUE(shown.choiceKeys(1).isEmpty());
    for (int i = 0; i < 3; ++i)
        pressAndSettle(shown.nextButton());
    pressAndSettle(shown.doneButton());
    EXPECT_TRUE(holder.state().completed);
}

TEST(OnBoardingAnswers, TheFirstLaunchEffectSavesThePatchThenTheLevelsThenClearsTheFlag)
{
    OnBoardingState answers;
    answers.nativeLanguage = QStringLiteral("en");
    answers.learningLanguage = {QStringLiteral("ja"), QStringLiteral("fr")};
    answers.dailyGoalMinutes = 20;
    answers.learningLevel = 2;
    QStringList calls;
    OnBoardingAnswerSinks sinks;
    sinks.saveSettingsQuietly = [&calls](json::Object patch) -> QCoro::Task<void> {
        calls.append(QString::fromUtf8(json::toText(json::Value(patch))));
        co_return;
    };
    sinks.updateLearningLevel = [&calls](QString code, qint64 level) -> QCoro::Task<void> {
        calls.append(QStringLiteral("level %1 %2").arg(code).arg(level));
        co_return;
    };
    sinks.clearFirstLaunch = [&calls] { calls.append(QStringLiteral("not first launch")); };
    testing::awaitTask(saveOnBoardingAnswers(answers, sinks));
    EXPECT_EQ(calls, (QStringList{QStringLiteral(R"({"nativeLanguage":"en","learningLanguageList":)"
                                                 R"(["ja","fr"],"goal":1200})"),
                                  QStringLiteral("level ja 2"), QStringLiteral("level fr 2"),
                                  QStringLiteral("not first launch")}));
}

} // namespace
} // namespace velmo
