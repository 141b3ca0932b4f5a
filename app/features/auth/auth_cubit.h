#pragma once

// The app-wide holder of signing in: SMS code, Google and WeChat sign-in, linking a Google
// account, and sign-out. Every sign-in ends in one step that stores the session and the user id,
// clears what the previous account left on the device, identifies the user to analytics, raises
// the identity version and sets `authenticated`.
//
// The account identity (identityUserId, identityVersion) lives beside the state: every sign-in
// and sign-out raises the version by 1, even for the same user, and the listeners given with
// addIdentityListener hear the new user id at once (the diagnostics bind to it); the parts that
// keep per-user state compare the version on every published state.

#include "core/async/lifetime_guard.h"
#include "core/async/request_merger.h"
#include "core/services/object_storage.h"
#include "core/services/web_browser_service.h"
#include "core/time/clock.h"
#include "features/auth/auth_state.h"
#include "features/auth/google_desktop_auth_service.h"
#include "features/notifications/native_push.h"
#include "shared/cubit/cubit.h"
#include "shared/models/session.h"
#include "shared/repository/auth_repository.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/session_storage.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace velmo {

// What signing in and out tells product analytics; the root binds it to PostHogService. None of
// them is awaited by the holder.
struct AuthAnalytics
{
    std::function<QCoro::Task<void>(QString userId, json::Object properties)> identify;
    std::function<QCoro::Task<void>(QString event)> capture;
    std::function<QCoro::Task<void>()> reset;
};

struct AuthEnvironment
{
    AuthRepository *auth = nullptr;
    PreferencesStore *preferences = nullptr;
    SessionStorage *sessions = nullptr;
    NativePush *nativePush = nullptr;
    ObjectStorageCredentials *stsTokens = nullptr;
    AddressLauncher *launcher = nullptr;
    Clock *clock = nullptr;
    AuthAnalytics analytics;
    GoogleDesktopAuthConfig google;
    // The client of the Google token exchange (createSystemProxyHttpClient in the program).
    HttpClientFactory googleHttpClients;
    // The user id start-up read from the preferences; none when nobody is signed in.
    std::optional<QString> startUserId;
};

class AuthCubit : public Cubit<AuthState>
{
    Q_OBJECT

public:
    using IdentityListener = std::function<void(const std::optional<QString> &userId)>;
    // Links a Google ID token to the signed-in account; completes when the server linked it.
    using GoogleTokenAction = std::function<QCoro::Task<void>(QString token)>;

    explicit AuthCubit(AuthEnvironment environment, QObject *parent = nullptr);

    const std::optional<QString> &identityUserId() const { return m_identityUserId; }
    qint64 identityVersion() const { return m_identityVersion; }
    // Hears every identity the holder publishes, before the state that carries it.
    void addIdentityListener(IdentityListener listener);

    // Throws SmsSendFailedException with the server's code.
    QCoro::Task<void> sendSmsCode(QString mobile);
    // Throws SmsVerifyFailedException for a refused code, or the error of a saving step.
    QCoro::Task<void> verifySmsCode(QString mobile, QString code);
    QCoro::Task<void> canSignInWithOneTimeToken();
    void resetAuthenticatedIfNeeded();

    // Never throw; the outcome is left in the state.
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> signInWithWechat();
    QCoro::Task<void> bindGoogle(GoogleTokenAction action);
    void bindWechat();

    // Ends the session on the server (within 3 s) and on the device. Callers while one runs
    // share it. An error of a local step reaches the caller.
    QCoro::Task<void> signout();

    // The text a Google failure leaves in the state.
    static QString googleSignInErrorMessage(std::exception_ptr error);

private:
    QCoro::Task<void> saveSessionAndAuthenticate(Session session);
    void publishIdentity(std::optional<QString> userId);
    void identifyUserBestEffort(const Session &session);
    QCoro::Task<std::optional<QString>> authenticateWithGoogle();
    QCoro::Task<void> signInWithWechatDesktop();
    QCoro::Task<void> runSignout();
    void deactivateNativePushInBackground();
    void sendLogoutAnalytics();

    AuthEnvironment m_env;
    std::optional<QString> m_identityUserId;
    qint64 m_identityVersion = 0;
    QList<IdentityListener> m_identityListeners;
    RequestMerger<int, void> m_signout;
    LifetimeGuard m_lifetime{"The sign-in holder"};
};

} // namespace velmo
