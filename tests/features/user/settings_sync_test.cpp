// Saving settings through the holder against a server that echoes, normalises or refuses: the
// two policies, overlapping saves, pending changes across a restart and sign-out.

#include "user_test_support.h"

namespace velmo::testing {
namespace {

using SettingsSyncTest = UserFixture;

json::Object goal(qint64 seconds)
{
    return json::Object{{"goal", seconds}};
}

QByteArray bodyOf(const RecordedRequest &request)
{
    return request.body;
}

TEST_F(SettingsSyncTest, ServerConfirmedWaitsForTheServer)
{
    UserCubit &user = signedIn();
    EXPECT_EQ(awaitTask(user.saveSettings(goal(600))), SettingsSaveResult::synced);
    EXPECT_EQ(shownSetting().goal, 600);
    EXPECT_EQ(user.state().user()->userSetting->goal, 600);
    ASSERT_EQ(settingSaves().size(), 1);
    EXPECT_EQ(bodyOf(settingSaves()[0]), QByteArray(R"({"goal":600})"));

    // A server that keeps another value: failed, nothing shown.
    normaliseSettings = true;
    EXPECT_EQ(awaitTask(user.saveSettings(goal(700))), SettingsSaveResult::failed);
    EXPECT_EQ(shownSetting().goal, 600);
    EXPECT_THROW(awaitTask(user.updateUserSetting(goal(700))), UserException);

    // A refusal: failed, state unchanged.
    refuseSettings = true;
    EXPECT_EQ(awaitTask(user.saveSettings(goal(800))), SettingsSaveResult::failed);
    EXPECT_EQ(shownSetting().goal, 600);
}

TEST_F(SettingsSyncTest, AnOvertakenServerConfirmedSaveSendsNothing)
{
    UserCubit &user = signedIn();
    server.on("POST", "/user/update-setting",
              {ServerResponse::held(ServerResponse::envelope(serverSetting.toJson()))});
    // The first save holds the queue; the second and third wait behind it.
    auto blocker = user.saveSettings(json::Object{{"splitDuration", 200}});
    ASSERT_TRUE(waitUntil([this] { return server.heldCount() == 1; }));
    auto overtaken = user.saveSettings(goal(600));
    auto latest = user.saveSettings(goal(650), SavePolicy::localUntilSynced);
    EXPECT_EQ(shownSetting().goal, 650);
    server.on("POST", "/user/update-setting", [this](const RecordedRequest &request) {
        serverSetting =
            applySettingsPatch(serverSetting, flattenSettingsPatch(request.jsonBody().as_object()));
        return ServerResponse::envelope(serverSetting.toJson());
    });
    server.releaseHeld();
    awaitTask(std::move(blocker));
    EXPECT_EQ(awaitTask(std::move(overtaken)), SettingsSaveResult::failed);
    EXPECT_EQ(awaitTask(std::move(latest)), SettingsSaveResult::synced);
    QList<QByteArray> bodies;
    for (const RecordedRequest &request : settingSaves())
        bodies.append(request.body);
    EXPECT_EQ(bodies, (QList<QByteArray>{R"({"splitDuration":200})", R"({"goal":650})"}));
    EXPECT_EQ(storedPending(), QStringLiteral("{}"));
}

TEST_F(SettingsSyncTest, LocalSavesShowAtOnceAndClearWhenTheServerHoldsThem)
{
    UserCubit &user = signedIn();
    auto first = user.saveSettings(goal(601), SavePolicy::localUntilSynced);
    auto second = user.saveSettings(goal(602), SavePolicy::localUntilSynced);
    EXPECT_EQ(shownSetting().goal, 602);
    awaitTask(std::move(first));
    EXPECT_EQ(awaitTask(std::move(second)), SettingsSaveResult::synced);
    EXPECT_EQ(shownSetting().goal, 602);
    EXPECT_EQ(serverSetting.goal, 602);
    EXPECT_EQ(storedPending(), QStringLiteral("{}"));

    // A normalising server leaves the entry pending and shown.
    normaliseSettings = true;
    EXPECT_EQ(awaitTask(user.saveSettings(goal(603), SavePolicy::localUntilSynced)),
              SettingsSaveResult::pending);
    EXPECT_EQ(shownSetting().goal, 603);
    EXPECT_EQ(storedPending(), QStringLiteral(R"({"[\"goal\"]":603})"));

    // Removing a language's voice: gone locally at once, acknowledged once the server drops it.
    normaliseSettings = false;
    serverSetting.ttsVoicePreferences.insert(QStringLiteral("en"), QStringLiteral("v"));
    awaitTask(user.refresh());
    EXPECT_EQ(shownSetting().ttsVoicePreferences.value(QStringLiteral("en")), QStringLiteral("v"));
    EXPECT_EQ(shownSetting().goal, 603);
    EXPECT_EQ(awaitTask(user.saveSettings(
                  json::Object{{"ttsVoicePreferenceUpdates", json::Object{{"en", nullptr}}}},
                  SavePolicy::localUntilSynced)),
              SettingsSaveResult::synced);
    EXPECT_FALSE(shownSetting().ttsVoicePreferences.contains(QStringLiteral("en")));
    EXPECT_FALSE(serverSetting.ttsVoicePreferences.contains(QStringLiteral("en")));
}

TEST_F(SettingsSyncTest, APendingChangeSurvivesARestartAndGoesOutAfterTheNextFetch)
{
    UserCubit &user = signedIn();
    refuseSettings = true;
    EXPECT_EQ(awaitTask(user.saveSettings(goal(900), SavePolicy::localUntilSynced)),
              SettingsSaveResult::pending);
    EXPECT_EQ(storedPending(), QStringLiteral(R"({"[\"goal\"]":900})"));
    const qsizetype sentBefore = settingSaves().size();

    // Next run: the stored user shows at once with the pending change; the fetch sends it.
    refuseSettings = false;
    cubit.reset();
    cubit = std::make_unique<UserCubit>(environment());
    awaitTask(cubit->whenLoaded());
    ASSERT_EQ(settingSaves().size(), sentBefore + 1);
    EXPECT_EQ(settingSaves().last().body, QByteArray(R"({"goal":900})"));
    // The fetch came first.
    EXPECT_EQ(server.requests().last().path(), QByteArray("/user/update-setting"));
    EXPECT_EQ(server.requests()[server.requests().size() - 2].path(), QByteArray("/user/u1"));
    EXPECT_EQ(shownSetting().goal, 900);
    EXPECT_EQ(serverSetting.goal, 900);
    EXPECT_EQ(storedPending(), QStringLiteral("{}"));
}

TEST_F(SettingsSyncTest, SignOutWhileQueuedSendsNothing)
{
    UserCubit &user = signedIn();
    server.on("POST", "/user/update-setting",
              {ServerResponse::held(ServerResponse::envelope(serverSetting.toJson()))});
    auto blocker = user.saveSettings(json::Object{{"splitDuration", 200}});
    ASSERT_TRUE(waitUntil([this] { return server.heldCount() == 1; }));
    auto queued = user.saveSettings(goal(777), SavePolicy::localUntilSynced);
    awaitTask(user.clearUser());
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(blocker)), SettingsSaveResult::failed);
    EXPECT_EQ(awaitTask(std::move(queued)), SettingsSaveResult::failed);
    EXPECT_EQ(settingSaves().size(), 1);
    EXPECT_TRUE(user.state().isInitial());
    // The pending change stays stored for the next sign-in of the same user.
    EXPECT_EQ(storedPending(), QStringLiteral(R"({"[\"goal\"]":777})"));
    EXPECT_EQ(awaitTask(user.saveSettings(goal(1))), SettingsSaveResult::failed);
}

TEST_F(SettingsSyncTest, AStoredPendingValueThatIsNoObjectFailsSaveAndFetch)
{
    UserCubit &user = signedIn();
    awaitTask(awaitCommit(preferences->setString(
        UserCubit::pendingSettingsKey(QStringLiteral("u1")), QStringLiteral("[1,2]"))));
    awaitTask(user.clearUser());
    awaitTask(awaitCommit(preferences->setString(QStringLiteral("userId"), QStringLiteral("u1"))));
    awaitTask(user.refresh());
    EXPECT_NE(user.state().failure(), nullptr);

    // A stored success from an earlier run: the save fails with the reading error.
    awaitTask(awaitCommit(persisted->write(
        UserCubit::storageKey(),
        json::toText(
            json::Value(UserState::success(sampleUser(), sampleUser().userSetting).toJson())))));
    cubit = std::make_unique<UserCubit>(environment());
    EXPECT_ANY_THROW(awaitTask(cubit->saveSettings(goal(5))));
    EXPECT_EQ(settingSaves().size(), 0);
}

TEST_F(SettingsSyncTest, TheSettingsSourceFollowsTheHolder)
{
    UserCubit &user = signedIn();
    QList<UserSettingsState> seen;
    const Subscription subscription =
        user.userStates().listen([&seen](const UserSettingsState &state) { seen.append(state); });
    awaitTask(user.saveSettings(goal(610)));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.last().signedIn);
    EXPECT_EQ(seen.last().user->setting->goal, 610);
    awaitTask(user.clearUser());
    EXPECT_FALSE(seen.last().signedIn);
}

} // namespace
} // namespace velmo::testing
