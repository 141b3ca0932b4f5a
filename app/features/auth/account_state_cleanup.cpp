#include "features/auth/account_state_cleanup.h"

#include "core/utils/stack_trace.h"
#include "features/auth/auth_log.h"

namespace velmo {

namespace {

void logCleanupFailure(const QString &label, std::exception_ptr error)
{
    auth_log::accountStateCleanup(
        QStringLiteral("Failed to clear ") + label + QStringLiteral(" on account change: ") +
        auth_log::describe(error) + QStringLiteral("\n") + currentStackTrace().join(u'\n'));
}

QCoro::Task<void> bestEffort(QString label, AccountCleanupAction action)
{
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logCleanupFailure(label, failure);
}

} // namespace

void clearAccountState(AccountCleanupAction clearAudioQueue,
                       std::optional<AccountCleanupAction> clearUser)
{
    bestEffort(QStringLiteral("audio queue"), std::move(clearAudioQueue));
    if (clearUser)
        bestEffort(QStringLiteral("user"), std::move(*clearUser));
}

void clearAccountState(AudioPlayerCubit &audioPlayer, UserCubit *user)
{
    std::optional<AccountCleanupAction> clearUser;
    if (user)
        clearUser = [user] { return user->clearUser(); };
    clearAccountState([&audioPlayer] { return audioPlayer.clearQueue(); }, std::move(clearUser));
}

AccountIdentityFollower::AccountIdentityFollower(AuthCubit &auth, AudioPlayerCubit &audioPlayer,
                                                 UserCubit &user,
                                                 std::optional<QString> startUserId,
                                                 QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_audioPlayer(audioPlayer)
    , m_user(user)
    , m_startUserId(std::move(startUserId))
    , m_handledVersion(auth.identityVersion())
{
    connect(&auth, &CubitBase::stateChanged, this, &AccountIdentityFollower::onAuthState);
}

void AccountIdentityFollower::onAuthState()
{
    const qint64 version = m_auth.identityVersion();
    if (version == m_handledVersion)
        return;
    m_handledVersion = version;
    const bool first = !m_handledAny;
    m_handledAny = true;
    const std::optional<QString> &userId = m_auth.identityUserId();
    if (first && userId && userId == m_startUserId)
        return;
    clearAccountState(m_audioPlayer, userId ? nullptr : &m_user);
}

} // namespace velmo
