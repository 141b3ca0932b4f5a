// The user holder's record and start-up, fetching with the offline rule, overlapping refreshes,
// clearing, learning levels and quick questions.

#include "user_test_support.h"

#include "shared/exception/exception.h"

namespace velmo::testing {
namespace {

using UserStateTest = UserFixture;

TEST(UserStateRecordTest, JsonFormsAndBadRecords)
{
    const QList<UserState> states{UserState::initial(),
                                  UserState::loading(),
                                  UserState::success(sampleUser(), std::nullopt),
                                  UserState::success(sampleUser(), sampleUser().userSetting),
                                  UserState::failure(QStringLiteral("boom")),
                                  UserState::failure(std::nullopt)};
    for (const UserState &state : states)
        EXPECT_EQ(UserState::fromJson(json::Value(state.toJson())), state)
            << state.toString().toStdString();
    EXPECT_EQ(json::toText(json::Value(UserState::failure(std::nullopt).toJson())),
              QByteArray(R"({"message":null,"runtimeType":"failure"})"));
    EXPECT_EQ(UserState::loading().toString(), QStringLiteral("UserState.loading()"));
    try {
        UserState::fromJson(json::parse(R"({"runtimeType":"signedIn"})"));
        ADD_FAILURE() << "no exception";
    } catch (const json::ArgumentError &error) {
        EXPECT_STREQ(error.what(), "Invalid union type \"signedIn\"!");
    }
}

TEST_F(UserStateTest, UnreadableOrUnknownRecordsStartFromTheInitialState)
{
    for (const QByteArray &text :
         {QByteArray("{not json"), QByteArray(R"({"runtimeType":"guest"})")}) {
        awaitTask(awaitCommit(persisted->write(UserCubit::storageKey(), text)));
        create();
        EXPECT_TRUE(cubit->state().isInitial()) << text.toStdString();
    }
}

TEST_F(UserStateTest, StartsLoadingThenInitialWithoutAStoredUser)
{
    cubit = std::make_unique<UserCubit>(environment());
    followStates();
    awaitTask(cubit->whenLoaded());
    EXPECT_TRUE(cubit->state().isInitial());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UserStateTest, LoadsTheStoredUserAndKeepsItBetweenRuns)
{
    UserCubit &user = signedIn();
    ASSERT_NE(user.state().success(), nullptr);
    EXPECT_EQ(user.state().user()->id, QStringLiteral("u1"));
    EXPECT_EQ(user.state().success()->setting, serverSetting);
    ASSERT_FALSE(crash.users.isEmpty());
    EXPECT_EQ(crash.users.last()->username, QStringLiteral("name-u1"));
    EXPECT_EQ(user.userState().user->id, QStringLiteral("u1"));

    // The next run starts from the stored success without a loading state, while offline.
    processState.setAppOffline(true);
    server.on("GET", "/user/u1", {ServerResponse::json(500, json::Object{{"message", "x"}})});
    const UserState before = user.state();
    cubit = std::make_unique<UserCubit>(environment());
    EXPECT_EQ(cubit->state(), before);
    followStates();
    awaitTask(cubit->whenLoaded());
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(awaitTask(cubit->refresh()), UserRefreshResult::unavailable);
    EXPECT_EQ(cubit->state(), before);

    // No connection at all counts as offline too; online, a refusal replaces the cached user.
    processState.setAppOffline(false);
    connectivity.kinds = {ConnectionKind::none};
    EXPECT_EQ(awaitTask(cubit->refresh()), UserRefreshResult::unavailable);
    EXPECT_EQ(cubit->state(), before);
    connectivity.kinds = {ConnectionKind::wifi};
    std::optional<UserRefreshResult> told;
    awaitTask(cubit->refresh([&told](UserRefreshResult result) { told = result; }));
    EXPECT_EQ(told, UserRefreshResult::unavailable);
    ASSERT_NE(cubit->state().failure(), nullptr);
    EXPECT_EQ(cubit->state().failure()->message, QStringLiteral("Exception: Failed to fetch user"));
}

TEST_F(UserStateTest, OverlappingRefreshesPublishOnlyTheLatest)
{
    UserCubit &user = signedIn();
    User first = serverUser;
    first.name = QStringLiteral("old");
    User second = serverUser;
    second.name = QStringLiteral("new");
    server.on("GET", "/user/u1",
              {ServerResponse::held(ServerResponse::envelope(first.toJson())),
               ServerResponse::envelope(second.toJson())});

    auto earlier = user.refresh();
    ASSERT_TRUE(waitUntil([this] { return server.heldCount() == 1; }));
    EXPECT_EQ(awaitTask(user.refresh()), UserRefreshResult::refreshed);
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(earlier)), UserRefreshResult::unavailable);
    EXPECT_EQ(user.state().user()->name, QStringLiteral("new"));

    // Clearing the user while a fetch is under way: the fetch publishes nothing.
    server.on("GET", "/user/u1", {ServerResponse::held(ServerResponse::envelope(first.toJson()))});
    auto during = user.refresh();
    ASSERT_TRUE(waitUntil([this] { return server.heldCount() == 1; }));
    awaitTask(user.clearUser());
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(during)), UserRefreshResult::unavailable);
    EXPECT_TRUE(user.state().isInitial());
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("userId")));
    EXPECT_EQ(crash.users.last(), std::nullopt);

    // Without a user id a refresh gives the initial state.
    EXPECT_EQ(awaitTask(user.refresh()), UserRefreshResult::unavailable);
    EXPECT_TRUE(user.state().isInitial());
}

TEST_F(UserStateTest, LearningLevelReplacesTheLanguagesEntry)
{
    serverUser.learningLanguageLevels =
        QList<LearningLanguageLevel>{{QStringLiteral("en"), 1}, {QStringLiteral("ja"), 0}};
    UserCubit &user = signedIn();
    server.on("POST", "/user/update-language-level",
              {ServerResponse::envelope(json::Object{{"languageCode", "en"}, {"level", 3}}),
               ServerResponse::json(500, json::Object{{"message", "no"}})});
    awaitTask(user.updateUserLearningLevel(QStringLiteral("en"), 3));
    EXPECT_EQ(user.state().user()->learningLanguageLevels,
              (QList<LearningLanguageLevel>{{QStringLiteral("ja"), 0}, {QStringLiteral("en"), 3}}));
    EXPECT_EQ(user.state().user()->userSetting, user.state().success()->setting);

    LogCapture log;
    awaitTask(user.updateUserLearningLevel(QStringLiteral("ja"), 2));
    EXPECT_EQ(log.linesOf(QStringLiteral("UserCubit")).size(), 1);
    EXPECT_TRUE(log.linesOf(QStringLiteral("UserCubit"))
                    .first()
                    .startsWith(QStringLiteral("updateUserLearningLevel failed languageCode=ja "
                                               "level=2 err=")));
}

TEST_F(UserStateTest, QuickQuestionResults)
{
    UserCubit &user = signedIn();
    const auto item = [](const char *question, std::optional<QString> title = std::nullopt) {
        return SentenceQuickQuestion{QString::fromUtf8(question), title};
    };
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(awaitTask(user.saveSentenceQuickQuestion(std::nullopt, std::nullopt,
                                                           QStringLiteral(" q%1 ").arg(i),
                                                           QStringLiteral("  "))),
                  SentenceQuickQuestionSaveResult::success);
    struct Case
    {
        const char *name;
        std::optional<SentenceQuickQuestion> expected;
        std::optional<qsizetype> index;
        QString question;
        SentenceQuickQuestionSaveResult result;
    };
    const QList<Case> cases{
        {"blank", std::nullopt, std::nullopt, QStringLiteral("   "),
         SentenceQuickQuestionSaveResult::invalid},
        {"negative index", item("q0"), -1, QStringLiteral("x"),
         SentenceQuickQuestionSaveResult::invalid},
        {"duplicate", std::nullopt, std::nullopt, QStringLiteral("q3"),
         SentenceQuickQuestionSaveResult::duplicate},
        {"tenth", std::nullopt, std::nullopt, QStringLiteral("q9"),
         SentenceQuickQuestionSaveResult::success},
        {"eleventh", std::nullopt, std::nullopt, QStringLiteral("q10"),
         SentenceQuickQuestionSaveResult::limitReached},
        {"edit into another's text", item("q1"), 1, QStringLiteral("q2"),
         SentenceQuickQuestionSaveResult::duplicate},
        {"edit into its own text", item("q1"), 1, QStringLiteral("q1"),
         SentenceQuickQuestionSaveResult::success},
        {"changed meanwhile", item("other"), 1, QStringLiteral("q1b"),
         SentenceQuickQuestionSaveResult::changed},
        {"index past the end", item("q1"), 10, QStringLiteral("q1b"),
         SentenceQuickQuestionSaveResult::changed},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(awaitTask(user.saveSentenceQuickQuestion(entry.expected, entry.index,
                                                           entry.question, QString())),
                  entry.result);
    }
    const QList<SentenceQuickQuestion> saved =
        *user.state().success()->setting->aiPreferences->sentenceQuickQuestionItems;
    EXPECT_EQ(saved.size(), 10);
    EXPECT_EQ(saved.first(), item("q0"));
    EXPECT_TRUE(awaitTask(user.removeSentenceQuickQuestion(0, item("q0"))));
    EXPECT_FALSE(awaitTask(user.removeSentenceQuickQuestion(0, item("q0"))));
    refuseSettings = true;
    EXPECT_EQ(awaitTask(user.saveSentenceQuickQuestion(std::nullopt, std::nullopt,
                                                       QStringLiteral("new"), QString())),
              SentenceQuickQuestionSaveResult::failed);
}

TEST_F(UserStateTest, PrimaryLearningLanguageAndContentLanguage)
{
    serverSetting.learningLanguageList = {QStringLiteral("  ")};
    UserCubit &user = signedIn();
    EXPECT_EQ(user.primaryLearningLanguage(), std::nullopt);
    EXPECT_EQ(contentLanguage(user.state()), QStringLiteral("zh"));
    EXPECT_EQ(contentLanguage(UserState::initial()), QString());
}

} // namespace
} // namespace velmo::testing
