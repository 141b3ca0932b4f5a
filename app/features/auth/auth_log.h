#pragma once

// The logger names of signing in and out: "AuthCubit", "google_sign_in", "google_sign_in bind
// error", "wechat_sign_in",
// "google_desktop_auth", "wechat_desktop" and "AccountStateCleanup". Coroutines log through the
// plain functions below.

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcAuthCubit)
Q_DECLARE_LOGGING_CATEGORY(lcGoogleSignIn)
Q_DECLARE_LOGGING_CATEGORY(lcGoogleSignInBind)
Q_DECLARE_LOGGING_CATEGORY(lcWechatSignIn)
Q_DECLARE_LOGGING_CATEGORY(lcGoogleDesktopAuth)
Q_DECLARE_LOGGING_CATEGORY(lcWechatDesktop)
Q_DECLARE_LOGGING_CATEGORY(lcAccountStateCleanup)

namespace velmo::auth_log {

void authCubit(const QString &line);
void googleSignIn(const QString &line);
void googleSignInBind(const QString &line);
void wechatSignIn(const QString &line);
void googleDesktopAuth(const QString &line);
void wechatDesktop(const QString &line);
void accountStateCleanup(const QString &line);

// The text of what was thrown: the exception's own text.
QString describe(std::exception_ptr error);

} // namespace velmo::auth_log
