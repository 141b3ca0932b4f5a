#include "features/notifications/reminder_cubit.h"

#include "features/app/locale_cubit.h"
#include "features/auth/auth_cubit.h"
#include "features/notifications/native_push.h"
#include "features/notifications/notification_repository.h"

namespace velmo {

ReminderCubit::ReminderCubit(ReminderEnvironment environment, QObject *parent)
    : Cubit<ReminderState>(ReminderState{}, parent)
    , m_env(std::move(environment))
{
    if (m_env.auth) {
        m_identityVersion = m_env.auth->identityVersion();
        m_authSubscription =
            connect(m_env.auth, &CubitBase::stateChanged, this, [this] { onIdentityChanged(); });
    }
    if (m_env.locale)
        m_localeSubscription =
            connect(m_env.locale, &CubitBase::stateChanged, this, [this] { refresh(); });
}

ReminderCubit::~ReminderCubit()
{
    m_cancelToken.cancel();
}

QString ReminderCubit::localeTag() const
{
    if (m_env.locale && m_env.locale->state())
        return m_env.locale->state()->toLanguageTag();
    return m_env.platformLocaleTag ? m_env.platformLocaleTag() : QStringLiteral("zh");
}

bool ReminderCubit::current(qint64 version) const
{
    return !isClosed() && m_env.auth && m_env.auth->identityVersion() == version;
}

void ReminderCubit::publish(ReminderState next)
{
    if (!isClosed())
        emitState(std::move(next));
}

void ReminderCubit::onIdentityChanged()
{
    if (!m_env.auth || m_env.auth->identityVersion() == m_identityVersion)
        return;
    m_identityVersion = m_env.auth->identityVersion();
    m_cancelToken.cancel();
    m_cancelToken = CancelToken();
    m_refreshRequested = false;
    publish(ReminderState{});
    if (m_env.active)
        refresh();
}

QCoro::Task<void> ReminderCubit::refresh()
{
    if (!m_env.active || !m_env.auth || !m_env.auth->identityUserId() || isClosed())
        co_return;
    if (state().busy) {
        m_refreshRequested = true;
        co_return;
    }
    const qint64 version = m_env.auth->identityVersion();
    const QString userId = *m_env.auth->identityUserId();
    ReminderState next = state();
    next.busy = true;
    next.failed = false;
    publish(std::move(next));
    co_await runRefresh(version, userId);
}

QCoro::Task<void> ReminderCubit::runRefresh(qint64 version, QString userId)
{
    const LifetimeToken alive = m_lifetime.token();
    const CancelToken token = m_cancelToken;
    try {
        const std::optional<QString> channel = co_await m_env.push->configuredChannel();
        if (!alive)
            co_return;
        if (!current(version)) {
            finishOperation(version);
            co_return;
        }

        ReminderPreferences preferences = co_await m_env.notifications->preferences(channel, token);
        if (!alive)
            co_return;
        if (!channel)
            preferences.available = false;
        if (!current(version) || preferences.userId != userId) {
            finishOperation(version);
            co_return;
        }

        if (!preferences.dailyLearning) {
            ReminderState next = state();
            next.preferences = preferences;
            publish(std::move(next));
            co_await stop(userId, version, token);
            if (!alive)
                co_return;
            if (!current(version)) {
                finishOperation(version);
                co_return;
            }
        }

        std::optional<QString> timezone;
        if (m_env.readTimezone)
            timezone = co_await m_env.readTimezone();
        if (!alive)
            co_return;
        if (!current(version)) {
            finishOperation(version);
            co_return;
        }

        const QString locale = localeTag();
        if (preferences.available && timezone &&
            (preferences.timezone != *timezone || preferences.locale != locale)) {
            ReminderPreferences context = preferences;
            context.timezone = *timezone;
            context.locale = locale;
            preferences = co_await m_env.notifications->updateContext(context, token);
            if (!alive)
                co_return;
            if (!current(version)) {
                finishOperation(version);
                co_return;
            }
        }

        ReminderState next = state();
        next.preferences = preferences;
        publish(std::move(next));

        if (preferences.available && preferences.dailyLearning) {
            co_await registerDevice(userId, version, token);
            if (!alive)
                co_return;
        }
    } catch (...) {
        if (!alive)
            co_return;
        if (current(version)) {
            ReminderState next = state();
            next.failed = true;
            publish(std::move(next));
        }
    }
    finishOperation(version);
}

void ReminderCubit::finishOperation(qint64 version)
{
    if (!current(version))
        return;
    const bool rerun = m_refreshRequested;
    m_refreshRequested = false;
    ReminderState next = state();
    next.busy = false;
    publish(std::move(next));
    if (rerun)
        refresh();
}

QCoro::Task<std::optional<QString>> ReminderCubit::registerDevice(QString userId, qint64 version,
                                                                  CancelToken token)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<NativePushRegistration> registration =
        co_await m_env.push->registerDevice(userId);
    alive.throwIfGone();
    if (!current(version))
        co_return std::nullopt;
    if (!registration) {
        co_await m_env.notifications->unregisterDevice(userId, token);
        alive.throwIfGone();
        if (current(version)) {
            ReminderState next = state();
            next.permissionDenied = true;
            publish(std::move(next));
        }
        co_return std::nullopt;
    }
    std::exception_ptr failure;
    try {
        co_await m_env.notifications->registerDevice(
            registration->channel, registration->environment, registration->token, userId, token);
    } catch (...) {
        failure = std::current_exception();
    }
    alive.throwIfGone();
    if (failure) {
        if (current(version))
            co_await m_env.push->rollbackRegistration(userId, registration->channel,
                                                      registration->token);
        std::rethrow_exception(failure);
    }
    if (!current(version))
        co_return std::nullopt;
    co_await m_env.push->confirmRegistration(userId, registration->channel, registration->token);
    alive.throwIfGone();
    if (!current(version))
        co_return std::nullopt;
    ReminderState next = state();
    next.permissionDenied = false;
    publish(std::move(next));
    co_return registration->channel;
}

QCoro::Task<void> ReminderCubit::stop(QString userId, qint64 version, CancelToken token)
{
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        co_await m_env.notifications->unregisterDevice(userId, token);
    } catch (...) {
        failure = std::current_exception();
    }
    alive.throwIfGone();
    if (current(version))
        co_await m_env.push->deactivate();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> ReminderCubit::handleOpen()
{
    if (!m_env.auth || !m_env.push)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const qint64 version = m_env.auth->identityVersion();
    try {
        const bool opened = co_await m_env.push->takeOpened();
        if (!alive)
            co_return;
        if (opened && current(version) && m_env.auth->identityUserId()) {
            ReminderState next = state();
            next.opened += 1;
            publish(std::move(next));
        }
    } catch (...) {
        // An opening that cannot be read counts as none.
    }
}

void ReminderCubit::close()
{
    if (isClosed())
        return;
    m_cancelToken.cancel();
    disconnect(m_authSubscription);
    disconnect(m_localeSubscription);
    if (m_env.active && m_env.push)
        m_env.push->dispose();
    Cubit<ReminderState>::close();
}

} // namespace velmo
