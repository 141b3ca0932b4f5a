#include "features/onboarding/onboarding_cubit.h"
#include "features/router/stored_route_guard_inputs.h"

#include "core/async/await_commit.h"
#include "core/json/json.h"
#include "shared/storage/persisted_state_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velmo {
namespace {

class OnBoardingCubitTest : public ::testing::Test
{
protected:
    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());

    void putRecord(const QByteArray &text)
    {
        testing::awaitTask(awaitCommit(store->write(OnBoardingCubit::storageKey(), text)));
    }
    OnBoardingState storedState() const
    {
        const std::optional<QByteArray> text = store->read(OnBoardingCubit::storageKey());
        EXPECT_TRUE(text.has_value());
        return OnBoardingState::fromJson(json::parse(text.value_or(QByteArray("{}"))));
    }
};

struct StoredCase
{
    const char *name;
    QByteArray stored;
    OnBoardingState expected;
};

TEST_F(OnBoardingCubitTest, ReadsTheStoredRecordAndWritesTheResultBack)
{
    OnBoardingState full;
    full.nativeLanguage = QStringLiteral("en");
    full.learningLanguage = {QStringLiteral("ja"), QStringLiteral("fr")};
    full.dailyGoalMinutes = 20;
    full.learningLevel = 2;
    full.completed = true;
    OnBoardingState traditional;
    traditional.nativeLanguage = QStringLiteral("zh-Hant-TW");

    const StoredCase cases[] = {
        {"fraction cut",
         R"({"nativeLanguage":"en","learningLanguage":["ja","fr"],)"
         R"("dailyGoalMinutes":20.7,"learningLevel":2.9,"completed":true})",
         full},
        {"missing keys", "{}", traditional},
        {"null values",
         R"({"nativeLanguage":null,"learningLanguage":null,"dailyGoalMinutes":null,)"
         R"("learningLevel":null,"completed":null})",
         traditional},
        {"unreadable", "{not json", traditional},
        {"wrong kinds", R"({"dailyGoalMinutes":"many"})", traditional},
    };
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.name);
        putRecord(c.stored);
        // A missing or null native language reads as "zh" at the record level; the holder's
        // creation-time language applies only when nothing readable is stored.
        OnBoardingCubit cubit(*store, QStringLiteral("zh-Hant-TW"));
        OnBoardingState expected = c.expected;
        if (QByteArray(c.name) == "missing keys" || QByteArray(c.name) == "null values")
            expected.nativeLanguage = QStringLiteral("zh");
        EXPECT_EQ(cubit.state(), expected) << toString(cubit.state()).toStdString();
        EXPECT_EQ(storedState(), expected);
    }
}

TEST_F(OnBoardingCubitTest, OnlyNextAndDoneKeepsTheDefaults)
{
    OnBoardingCubit cubit(*store);
    cubit.setCompletedOnboarding();
    OnBoardingState expected;
    expected.completed = true;
    EXPECT_EQ(cubit.state(), expected);
    EXPECT_EQ(cubit.state().nativeLanguage, QStringLiteral("zh"));
    EXPECT_TRUE(cubit.state().learningLanguage.isEmpty());
    EXPECT_EQ(cubit.state().dailyGoalMinutes, 5);
    EXPECT_EQ(cubit.state().learningLevel, 0);
    EXPECT_TRUE(storedOnboardingCompleted(*store));
}

TEST_F(OnBoardingCubitTest, SettersPublishAndPersistEveryAnswer)
{
    OnBoardingCubit cubit(*store);
    EXPECT_FALSE(storedOnboardingCompleted(*store));
    cubit.setNativeLanguage(QStringLiteral("yue-Hant"));
    cubit.setLearningLanguage(QStringLiteral("en"));
    cubit.setLearningLanguage(QStringLiteral("ja"));
    cubit.setLearningLanguage(QStringLiteral("fr"));
    // Toggling removes, toggling again appends at the end.
    cubit.setLearningLanguage(QStringLiteral("en"));
    EXPECT_EQ(cubit.state().learningLanguage,
              (QStringList{QStringLiteral("ja"), QStringLiteral("fr")}));
    cubit.setLearningLanguage(QStringLiteral("en"));
    EXPECT_EQ(cubit.state().learningLanguage,
              (QStringList{QStringLiteral("ja"), QStringLiteral("fr"), QStringLiteral("en")}));
    cubit.setLearningLevel(3);
    cubit.setDailyGoalMinutes(45);

    EXPECT_EQ(storedState(), cubit.state());
    OnBoardingCubit reread(*store);
    EXPECT_EQ(reread.state(), cubit.state());
    EXPECT_EQ(reread.state().nativeLanguage, QStringLiteral("yue-Hant"));
}

TEST_F(OnBoardingCubitTest, NativeLanguageOfAFirstRunFollowsTraditionalChineseLocales)
{
    EXPECT_EQ(OnBoardingCubit::nativeLanguageFor(QStringLiteral("zh-Hant-TW"),
                                                 QStringLiteral("zh-Hant-TW")),
              QStringLiteral("zh-Hant-TW"));
    EXPECT_EQ(
        OnBoardingCubit::nativeLanguageFor(QStringLiteral("zh-Hant-HK"), QStringLiteral("zh_HK")),
        QStringLiteral("zh-Hant-HK"));
    EXPECT_EQ(
        OnBoardingCubit::nativeLanguageFor(QStringLiteral("zh"), QStringLiteral("zh-Hans-TW")),
        QStringLiteral("zh"));
    EXPECT_EQ(OnBoardingCubit::nativeLanguageFor(QStringLiteral("en"), QStringLiteral("en-US")),
              QStringLiteral("zh"));
}

} // namespace
} // namespace velmo
