// Sign-out: the server's 3 s budget, shared calls, what goes from the device, and the account
// clean-up actions.

#include "auth_test_support.h"

#include "features/auth/account_state_cleanup.h"
#include "features/text_import/text_import_local_state.h"

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

using SignOutTest = AuthFixture;

TEST_F(SignOutTest, EndsWithinThreeSecondsAgainstASilentServer)
{
    server.on("POST", "/auth/sign_in/sms_verify_code",
              {ServerResponse::envelope(sampleSession(QStringLiteral("u5")).toJson())});
    server.on("POST", "/auth/sign-out", {ServerResponse::held()});
    AuthCubit &auth = create();
    awaitTask(auth.verifySmsCode(QStringLiteral("1"), QStringLiteral("2")));
    storePreference(kTextImportDraftKey, QStringLiteral("draft"));
    ASSERT_TRUE(waitUntil([this] { return analytics.size() == 1; }));
    followStates();

    auto first = auth.signout();
    auto second = auth.signout();
    EXPECT_TRUE(auth.state().loading);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(waitUntil([this] { return clock.nextTimerDueIn() == 3000ms; }));
    clock.advance(2999ms);
    EXPECT_TRUE(auth.state().loading);
    clock.advance(1ms);
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    EXPECT_EQ(server.requestsTo("/auth/sign-out").size(), 1);
    EXPECT_EQ(sessions.getSession(), std::nullopt);
    EXPECT_FALSE(credentials.entries.contains(SessionStorage::tokenKey(QStringLiteral("s1"))));
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("session")));
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("userId")));
    EXPECT_FALSE(preferences->containsKey(QLatin1String(kTextImportDraftKey)));
    EXPECT_EQ(auth.identityUserId(), std::nullopt);
    EXPECT_EQ(auth.identityVersion(), 2);
    EXPECT_EQ(identities.last(), std::nullopt);
    EXPECT_FALSE(auth.state().loading);
    EXPECT_FALSE(auth.state().authenticated);
    EXPECT_EQ(sts.resets, 1);
    ASSERT_TRUE(waitUntil([this] { return analytics.size() == 3; }));
    EXPECT_EQ(analytics.mid(1),
              (QStringList{QStringLiteral("capture logout"), QStringLiteral("reset")}));
    EXPECT_GE(push.deactivations, 1);
    EXPECT_EQ(states.size(), 2);

    // A later sign-out starts anew.
    server.on("POST", "/auth/sign-out", {ServerResponse::envelope(true)});
    awaitTask(auth.signout());
    EXPECT_EQ(server.requestsTo("/auth/sign-out").size(), 2);
    EXPECT_EQ(auth.identityVersion(), 3);
}

TEST_F(SignOutTest, SigningOutWhileSignedOutRunsEveryStep)
{
    server.on("POST", "/auth/sign-out", {ServerResponse::empty(500)});
    AuthCubit &auth = create();
    awaitTask(auth.signout());
    EXPECT_EQ(server.requestsTo("/auth/sign-out").size(), 1);
    EXPECT_EQ(auth.identityVersion(), 1);
    EXPECT_EQ(sts.resets, 1);
    EXPECT_EQ(push.deactivations, 1);
    ASSERT_TRUE(waitUntil([this] { return analytics.size() == 2; }));
    EXPECT_FALSE(auth.state().loading);
}

TEST(AccountStateCleanupTest, RunsEachActionAndLogsFailures)
{
    LogCapture log;
    int audio = 0;
    int user = 0;
    clearAccountState(
        [&audio]() -> QCoro::Task<void> {
            ++audio;
            co_return;
        },
        std::nullopt);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(user, 0);

    clearAccountState([]() -> QCoro::Task<void> { throw std::runtime_error("queue stuck"); },
                      AccountCleanupAction([&user]() -> QCoro::Task<void> {
                          ++user;
                          co_return;
                      }));
    EXPECT_EQ(user, 1);
    const QStringList lines = log.linesOf(QStringLiteral("AccountStateCleanup"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(
        QStringLiteral("Failed to clear audio queue on account change: queue stuck")));
}

} // namespace
} // namespace velmo::testing
