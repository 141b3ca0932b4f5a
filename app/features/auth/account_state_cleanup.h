#pragma once

// Clearing the app-wide holders whose content belongs to an account, when the published account
// identity changes. clearAccountState empties the background audio queue and, when given the
// user holder, the user; each action runs on its own, nobody waits for it, and a failure is
// logged under "AccountStateCleanup".
//
// AccountIdentityFollower applies the rule the per-user parts follow: on every state the sign-in
// holder publishes it compares the identity version with the last one it handled; a change
// clears the audio queue, and the user too when nobody is signed in any more. The first sign-in
// of the very user whose data start-up opened is not a change of account.

#include "features/audio_player/audio_player_cubit.h"
#include "features/auth/auth_cubit.h"
#include "features/user/user_cubit.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

// One clean-up action; it may throw at once or fail when awaited.
using AccountCleanupAction = std::function<QCoro::Task<void>()>;

// Starts the actions and returns at once.
void clearAccountState(AccountCleanupAction clearAudioQueue,
                       std::optional<AccountCleanupAction> clearUser);
void clearAccountState(AudioPlayerCubit &audioPlayer, UserCubit *user);

class AccountIdentityFollower : public QObject
{
public:
    // `startUserId`: the user whose local data start-up opened. The holders outlive the
    // follower.
    AccountIdentityFollower(AuthCubit &auth, AudioPlayerCubit &audioPlayer, UserCubit &user,
                            std::optional<QString> startUserId, QObject *parent = nullptr);

private:
    void onAuthState();

    AuthCubit &m_auth;
    AudioPlayerCubit &m_audioPlayer;
    UserCubit &m_user;
    std::optional<QString> m_startUserId;
    qint64 m_handledVersion;
    bool m_handledAny = false;
};

} // namespace velmo
