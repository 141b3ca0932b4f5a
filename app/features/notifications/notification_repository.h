#pragma once

// The server's reminder area under "/notifications": the user's reminder preferences for a push
// channel, the context the reminders are written in (time zone and locale), and the device's
// registration. Every call takes the caller's cancellation token; a refused answer throws
// PlainException with the call's message, a cancelled call RequestCancelledError.

#include "core/api_client/repository_frame.h"
#include "features/notifications/reminder_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class NotificationRepository : public Repository
{
public:
    static QString defaultChannel() { return QStringLiteral("apns"); }

    explicit NotificationRepository(ApiClient &client,
                                    QString prefix = QStringLiteral("/notifications"))
        : Repository(std::move(prefix), client)
    {}

    // GET "/preferences" for the channel ("apns" when none). `available` holds only when the
    // server says so and its "channels" (["apns"] when absent) hold that channel. Refused:
    // "Notifications unavailable".
    QCoro::Task<ReminderPreferences> preferences(std::optional<QString> channel,
                                                 CancelToken cancelToken);
    // PATCH "/context" with {"accountId", "timezone", "locale"} of `context`; gives `context`
    // as the server now has it. Refused: "Could not update timezone".
    QCoro::Task<ReminderPreferences> updateContext(ReminderPreferences context,
                                                   CancelToken cancelToken);
    // PUT "/device". Refused: "Could not register notifications".
    QCoro::Task<void> registerDevice(QString channel, QString environment, QString token,
                                     QString accountId, CancelToken cancelToken);
    // DELETE "/device" for the account. Refused: "Could not unregister notifications".
    QCoro::Task<void> unregisterDevice(QString accountId, CancelToken cancelToken);
};

} // namespace velmo
