#pragma once

// The state of signing in: the progress flags and outcome messages of the SMS, Google and WeChat
// flows and whether this run saved a session. The account identity is not part of it; the holder
// (AuthCubit) keeps that beside the state.

#include <QString>

#include <optional>

namespace velmo {

struct AuthState
{
    // An SMS step or a sign-out is running.
    bool loading = false;
    // Never set on the desktop.
    bool signinWithOneTimeTokenLoading = false;
    bool googleSignInLoading = false;
    // An outcome code ("GOOGLE_SIGNIN_NETWORK_UNREACHABLE") or a readable message.
    std::optional<QString> googleSignInErrorMessage;
    bool googleSignInBindLoading = false;
    std::optional<QString> googleSignInBindErrorMessage;
    bool wechatSignInLoading = false;
    // "WECHAT_SIGNIN_CANCELLED", "WECHAT_SIGNIN_FAILED", "WECHAT_SIGNIN_UNSUPPORTED_PLATFORM" or a
    // readable message.
    std::optional<QString> wechatSignInErrorMessage;
    // No operation sets it.
    std::optional<QString> errorMessage;
    // A session was saved by the holder during this run.
    bool authenticated = false;
    // Always false on the desktop.
    bool canSigninWithOneTimeToken = false;

    bool operator==(const AuthState &) const = default;

    // "AuthState(loading: false, signinWithOneTimeTokenLoading: false, ...)", fields in order.
    QString toString() const;
};

size_t qHash(const AuthState &record, size_t seed = 0) noexcept;

} // namespace velmo
