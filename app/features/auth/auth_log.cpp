#include "features/auth/auth_log.h"

Q_LOGGING_CATEGORY(lcAuthCubit, "AuthCubit")
Q_LOGGING_CATEGORY(lcGoogleSignIn, "google_sign_in")
Q_LOGGING_CATEGORY(lcGoogleSignInBind, "google_sign_in bind error")
Q_LOGGING_CATEGORY(lcWechatSignIn, "wechat_sign_in")
Q_LOGGING_CATEGORY(lcGoogleDesktopAuth, "google_desktop_auth")
Q_LOGGING_CATEGORY(lcWechatDesktop, "wechat_desktop")
Q_LOGGING_CATEGORY(lcAccountStateCleanup, "AccountStateCleanup")

namespace velmo::auth_log {

void authCubit(const QString &line)
{
    qCWarning(lcAuthCubit).noquote() << line;
}

void googleSignIn(const QString &line)
{
    qCWarning(lcGoogleSignIn).noquote() << line;
}

void googleSignInBind(const QString &line)
{
    qCWarning(lcGoogleSignInBind).noquote() << line;
}

void wechatSignIn(const QString &line)
{
    qCWarning(lcWechatSignIn).noquote() << line;
}

void googleDesktopAuth(const QString &line)
{
    qCWarning(lcGoogleDesktopAuth).noquote() << line;
}

void wechatDesktop(const QString &line)
{
    qCWarning(lcWechatDesktop).noquote() << line;
}

void accountStateCleanup(const QString &line)
{
    qCWarning(lcAccountStateCleanup).noquote() << line;
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace velmo::auth_log
