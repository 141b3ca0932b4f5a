#include "features/auth/auth_cubit.h"

#include "core/async/await_commit.h"
#include "core/json/json_writer.h"
#include "features/auth/auth_log.h"
#include "features/auth/wechat_desktop_auth_service.h"
#include "features/text_import/text_import_local_state.h"
#include "shared/exception/sign_in_exceptions.h"
#include "shared/storage/small_preference_stores.h"

namespace velmo {

namespace {

// Runs an action nobody waits for; a failure is logged with `prefix` under "AuthCubit".
QCoro::Task<void> runDetached(std::function<QCoro::Task<void>()> action, QString prefix)
{
    std::exception_ptr failure;
    try {
        if (action)
            co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        auth_log::authCubit(prefix + auth_log::describe(failure));
}

QString wechatSignInErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const WechatSignInException &) {
        return QStringLiteral("WECHAT_SIGNIN_FAILED");
    } catch (...) {
        const QString text = auth_log::describe(std::current_exception());
        auth_log::wechatSignIn(text);
        return text;
    }
}

} // namespace

AuthCubit::AuthCubit(AuthEnvironment environment, QObject *parent)
    : Cubit(AuthState{}, parent)
    , m_env(std::move(environment))
    , m_identityUserId(m_env.startUserId)
{}

void AuthCubit::addIdentityListener(IdentityListener listener)
{
    m_identityListeners.append(std::move(listener));
}

QCoro::Task<void> AuthCubit::sendSmsCode(QString mobile)
{
    const LifetimeToken alive = m_lifetime.token();
    AuthState next = state();
    next.loading = true;
    emitState(next);
    std::exception_ptr failure;
    try {
        co_await m_env.auth->sendSmsCode(mobile);
    } catch (...) {
        failure = std::current_exception();
    }
    alive.throwIfGone();
    next = state();
    next.loading = false;
    emitState(next);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AuthCubit::verifySmsCode(QString mobile, QString code)
{
    const LifetimeToken alive = m_lifetime.token();
    AuthState next = state();
    next.loading = true;
    emitState(next);
    std::exception_ptr failure;
    try {
        const Session session = co_await m_env.auth->verifySmsCode(mobile, code);
        alive.throwIfGone();
        co_await saveSessionAndAuthenticate(session);
    } catch (...) {
        failure = std::current_exception();
    }
    alive.throwIfGone();
    if (failure) {
        next = state();
        next.loading = false;
        emitState(next);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AuthCubit::canSignInWithOneTimeToken()
{
    AuthState next = state();
    next.canSigninWithOneTimeToken = false;
    next.signinWithOneTimeTokenLoading = false;
    emitState(next);
    co_return;
}

void AuthCubit::resetAuthenticatedIfNeeded()
{
    if (!state().authenticated)
        return;
    AuthState next = state();
    next.authenticated = false;
    emitState(next);
}

QCoro::Task<void> AuthCubit::saveSessionAndAuthenticate(Session session)
{
    PreferencesStore &preferences = *m_env.preferences;
    const LifetimeToken alive = m_lifetime.token().with(preferences.lifetime());
    UserStorage users(preferences);
    const std::optional<QString> stored = users.getUserId();
    if (stored != session.userId) {
        co_await m_env.nativePush->deactivate();
        alive.throwIfGone();
        co_await ReviewPromptStorage(preferences).clearAccountEligibility();
        alive.throwIfGone();
        co_await awaitCommit(VolatileSourceNoticeStorage(preferences).clear());
        alive.throwIfGone();
        co_await clearTextImportLocalState(preferences);
        alive.throwIfGone();
    }
    co_await awaitCommit(users.saveUserId(session.userId));
    alive.throwIfGone();
    co_await m_env.sessions->saveSession(session);
    alive.throwIfGone();
    identifyUserBestEffort(session);
    publishIdentity(session.userId);
    AuthState next = state();
    next.loading = false;
    next.authenticated = true;
    emitState(next);
}

void AuthCubit::publishIdentity(std::optional<QString> userId)
{
    for (const IdentityListener &listener : std::as_const(m_identityListeners))
        listener(userId);
    m_identityUserId = std::move(userId);
    ++m_identityVersion;
}

void AuthCubit::identifyUserBestEffort(const Session &session)
{
    if (!m_env.analytics.identify)
        return;
    const auto identify = m_env.analytics.identify;
    const QString userId = session.userId;
    json::Object properties;
    properties["session_id"] = json::toValue(session.id);
    runDetached([identify, userId, properties] { return identify(userId, properties); },
                QStringLiteral("PostHog identify failed (ignored): "));
}

QString AuthCubit::googleSignInErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GoogleDesktopAuthNetworkException &network) {
        auth_log::googleSignIn(network.message());
        return QStringLiteral("GOOGLE_SIGNIN_NETWORK_UNREACHABLE");
    } catch (const GoogleDesktopAuthException &refused) {
        return refused.message();
    } catch (const GoogleSignInApiException &refused) {
        return refused.message();
    } catch (...) {
        return QStringLiteral("Unknown error: ") + auth_log::describe(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> AuthCubit::authenticateWithGoogle()
{
    GoogleDesktopAuthService service(m_env.google, *m_env.launcher, *m_env.clock,
                                     m_env.googleHttpClients);
    co_return co_await service.authenticate();
}

QCoro::Task<void> AuthCubit::signInWithGoogle()
{
    if (state().googleSignInLoading) {
        auth_log::googleSignIn(QStringLiteral("Sign in already in progress"));
        co_return;
    }
    const LifetimeToken alive = m_lifetime.token();
    AuthState next = state();
    next.googleSignInLoading = true;
    next.googleSignInErrorMessage.reset();
    emitState(next);

    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await authenticateWithGoogle();
        alive.throwIfGone();
        if (!token) {
            next = state();
            next.googleSignInLoading = false;
            emitState(next);
        } else {
            const Session session = co_await m_env.auth->signInWithGoogle(*token);
            alive.throwIfGone();
            co_await saveSessionAndAuthenticate(session);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        next = state();
        next.googleSignInLoading = false;
        next.googleSignInErrorMessage = googleSignInErrorMessage(failure);
        emitState(next);
    }
    next = state();
    next.googleSignInLoading = false;
    emitState(next);
}

QCoro::Task<void> AuthCubit::signInWithWechatDesktop()
{
    const LifetimeToken alive = m_lifetime.token();
    WechatDesktopAuthService service(*m_env.auth, *m_env.launcher, *m_env.clock);
    const std::optional<Session> session = co_await service.signIn();
    alive.throwIfGone();
    if (!session) {
        AuthState next = state();
        next.wechatSignInLoading = false;
        next.wechatSignInErrorMessage = QStringLiteral("WECHAT_SIGNIN_CANCELLED");
        emitState(next);
        co_return;
    }
    co_await saveSessionAndAuthenticate(*session);
}

QCoro::Task<void> AuthCubit::signInWithWechat()
{
    if (state().wechatSignInLoading) {
        auth_log::wechatSignIn(QStringLiteral("WeChat sign in already in progress"));
        co_return;
    }
    const LifetimeToken alive = m_lifetime.token();
    AuthState next = state();
    next.wechatSignInLoading = true;
    next.wechatSignInErrorMessage.reset();
    emitState(next);

    std::exception_ptr failure;
    try {
        co_await signInWithWechatDesktop();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        next = state();
        next.wechatSignInLoading = false;
        next.wechatSignInErrorMessage = wechatSignInErrorMessage(failure);
        emitState(next);
    }
    next = state();
    next.wechatSignInLoading = false;
    emitState(next);
}

QCoro::Task<void> AuthCubit::bindGoogle(GoogleTokenAction action)
{
    const LifetimeToken alive = m_lifetime.token();
    AuthState next = state();
    next.googleSignInBindLoading = true;
    next.googleSignInBindErrorMessage.reset();
    emitState(next);

    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await authenticateWithGoogle();
        alive.throwIfGone();
        if (!token) {
            next = state();
            next.googleSignInBindLoading = false;
            emitState(next);
        } else {
            co_await action(*token);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        auth_log::googleSignInBind(auth_log::describe(failure));
        next = state();
        next.googleSignInBindLoading = false;
        next.googleSignInBindErrorMessage = googleSignInErrorMessage(failure);
        emitState(next);
    }
    next = state();
    next.googleSignInBindLoading = false;
    emitState(next);
}

void AuthCubit::bindWechat()
{
    AuthState next = state();
    next.wechatSignInLoading = false;
    next.wechatSignInErrorMessage = QStringLiteral("WECHAT_SIGNIN_UNSUPPORTED_PLATFORM");
    emitState(next);
}

QCoro::Task<void> AuthCubit::signout()
{
    return m_signout.run(0, [this] { return runSignout(); });
}

void AuthCubit::deactivateNativePushInBackground()
{
    NativePush *push = m_env.nativePush;
    runDetached([push] { return push->deactivate(); },
                QStringLiteral("NativePush.deactivate failed (ignored): "));
}

void AuthCubit::sendLogoutAnalytics()
{
    const auto capture = m_env.analytics.capture;
    const auto reset = m_env.analytics.reset;
    if (capture)
        runDetached([capture] { return capture(QStringLiteral("logout")); },
                    QStringLiteral("PostHog capture failed (ignored): "));
    if (reset)
        runDetached(reset, QStringLiteral("PostHog reset failed (ignored): "));
}

QCoro::Task<void> AuthCubit::runSignout()
{
    PreferencesStore &preferences = *m_env.preferences;
    const LifetimeToken alive = m_lifetime.token();
    AuthState next = state();
    next.loading = true;
    emitState(next);

    deactivateNativePushInBackground();
    std::exception_ptr serverFailure;
    try {
        co_await m_env.auth->signOut();
    } catch (...) {
        serverFailure = std::current_exception();
    }
    alive.throwIfGone();
    if (serverFailure)
        auth_log::authCubit(QStringLiteral("signOut API failed (ignored): ") +
                            auth_log::describe(serverFailure));

    std::exception_ptr failure;
    try {
        sendLogoutAnalytics();
        m_env.stsTokens->reset();
        const LifetimeToken stores = alive.with(preferences.lifetime());
        co_await clearTextImportLocalState(preferences);
        stores.throwIfGone();
        co_await awaitCommit(UserStorage(preferences).clearUserId());
        stores.throwIfGone();
        co_await m_env.sessions->clearSession();
        stores.throwIfGone();
        publishIdentity(std::nullopt);
        next = state();
        next.loading = false;
        next.authenticated = false;
        emitState(next);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && !isClosed() && state().loading) {
        next = state();
        next.loading = false;
        emitState(next);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velmo
