// The root's identity follower between the sign-in holder and the user holder: a sign-out
// empties the user state, as the settings screens rely on.

#include "user_test_support.h"

#include "core/services/audio_handler.h"
#include "features/audio_player/audio_player_cubit.h"
#include "features/auth/account_state_cleanup.h"
#include "support/recording_credential_store.h"

namespace velmo::testing {
namespace {

class NoLauncher final : public AddressLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl) override { co_return false; }
    QCoro::Task<void> launchInAppBrowserView(QUrl) override { co_return; }
    QCoro::Task<bool> launchExternal(QUrl) override { co_return false; }
};

using AccountFollowerTest = UserFixture;

TEST_F(AccountFollowerTest, SignOutEmptiesTheUserState)
{
    UserCubit &user = signedIn();
    ASSERT_NE(user.state().success(), nullptr);

    RecordingCredentialStore credentials;
    SecretStore secrets(credentials);
    SessionStorage sessions(*preferences, secrets, clock);
    NativePush push;
    NoLauncher launcher;
    AuthEnvironment env;
    env.auth = auth.get();
    env.preferences = preferences.get();
    env.sessions = &sessions;
    env.nativePush = &push;
    env.stsTokens = &sts;
    env.launcher = &launcher;
    env.clock = &clock;
    env.startUserId = UserStorage(*preferences).getUserId();
    AuthCubit signIn(std::move(env));
    const std::unique_ptr<AudioHandler> handler = createFallbackAudioHandler();
    AudioPlayerCubit audio(*handler, *persisted);
    AccountIdentityFollower follower(signIn, audio, user, signIn.identityUserId());

    server.on("POST", "/auth/sign-out", {ServerResponse::envelope(true)});
    awaitTask(signIn.signout());
    ASSERT_TRUE(waitUntil([&user] { return user.state().isInitial(); }));
    EXPECT_EQ(crash.users.last(), std::nullopt);
    // The user id went with the session.
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("userId")));
}

} // namespace
} // namespace velmo::testing
