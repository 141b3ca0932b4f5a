#include "features/auth/auth_state.h"

#include "core/utils/record_hash.h"

namespace velmo {

VELMO_RECORD_HASH(AuthState)

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString text(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

QString AuthState::toString() const
{
    return QStringLiteral("AuthState(loading: ") + flag(loading) +
           QStringLiteral(", signinWithOneTimeTokenLoading: ") +
           flag(signinWithOneTimeTokenLoading) + QStringLiteral(", googleSignInLoading: ") +
           flag(googleSignInLoading) + QStringLiteral(", googleSignInErrorMessage: ") +
           text(googleSignInErrorMessage) + QStringLiteral(", googleSignInBindLoading: ") +
           flag(googleSignInBindLoading) + QStringLiteral(", googleSignInBindErrorMessage: ") +
           text(googleSignInBindErrorMessage) + QStringLiteral(", wechatSignInLoading: ") +
           flag(wechatSignInLoading) + QStringLiteral(", wechatSignInErrorMessage: ") +
           text(wechatSignInErrorMessage) + QStringLiteral(", errorMessage: ") +
           text(errorMessage) + QStringLiteral(", authenticated: ") + flag(authenticated) +
           QStringLiteral(", canSigninWithOneTimeToken: ") + flag(canSigninWithOneTimeToken) +
           QStringLiteral(")");
}

} // namespace velmo
