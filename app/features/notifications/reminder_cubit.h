#pragma once

// The daily learning reminders of the signed-in account. The server sends the reminder as a push
// notification; this holder registers the device's push token for the account, keeps the
// server's time zone and locale of the user current, withdraws the registration when the user
// switched daily reminders off, and counts openings of the application from a reminder.
//
// The activation switch is fixed at construction. Switched off (the desktop) the holder never
// reaches the server or the push channel: refresh returns at once and an identity change only
// puts the state back to its initial value.
//
// Identity: every sign-in and sign-out raises the sign-in holder's identity version. A change
// cancels the requests of the previous account (one cancellation token per identity), drops a
// pending rerun and puts the state back to initial; steps of an older identity publish nothing.
// At most one refresh runs at a time; refreshes asked for meanwhile collapse into one rerun.

#include "core/api_client/cancel_token.h"
#include "core/async/lifetime_guard.h"
#include "features/notifications/reminder_state.h"
#include "shared/cubit/cubit.h"

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class AuthCubit;
class LocaleCubit;
class NativePush;
class NotificationRepository;

struct ReminderEnvironment
{
    bool active = false;
    AuthCubit *auth = nullptr;
    LocaleCubit *locale = nullptr;
    NativePush *push = nullptr;
    NotificationRepository *notifications = nullptr;
    // Reads the device's time zone again (refreshAppTimezone) and gives the IANA name the
    // application last read, or none.
    std::function<QCoro::Task<std::optional<QString>>()> readTimezone;
    // The platform's locale as a BCP 47 tag, for when no interface locale is chosen.
    std::function<QString()> platformLocaleTag;
};

class ReminderCubit : public Cubit<ReminderState>
{
    Q_OBJECT

public:
    explicit ReminderCubit(ReminderEnvironment environment, QObject *parent = nullptr);
    ~ReminderCubit() override;

    bool isActive() const { return m_env.active; }

    QCoro::Task<void> refresh();
    // Counts an opening of the application from a reminder; errors are ignored.
    QCoro::Task<void> handleOpen();
    void close() override;

    // The locale tag the server writes reminders in: the chosen interface locale, else the
    // platform's.
    QString localeTag() const;

private:
    void onIdentityChanged();
    bool current(qint64 version) const;
    QCoro::Task<void> runRefresh(qint64 version, QString userId);
    QCoro::Task<std::optional<QString>> registerDevice(QString userId, qint64 version,
                                                       CancelToken token);
    QCoro::Task<void> stop(QString userId, qint64 version, CancelToken token);
    void finishOperation(qint64 version);
    void publish(ReminderState next);

    ReminderEnvironment m_env;
    bool m_refreshRequested = false;
    CancelToken m_cancelToken;
    qint64 m_identityVersion = 0;
    QMetaObject::Connection m_authSubscription;
    QMetaObject::Connection m_localeSubscription;
    LifetimeGuard m_lifetime{"The reminder holder"};
};

} // namespace velmo
