#pragma once

// The native push channel of the daily reminders, "zov.ad.odarider/notifications":
//   - configuredChannel: the push channel configured on the device, or null;
//   - register {"requestPermission": false, "accountId"}: null, or a map with "authorized",
//     "token", "environment" and "channel";
//   - takeOpened: whether the application was opened from a reminder since the last call (null
//     reads as false).
// Confirming, rolling back and withdrawing a registration have nothing to do on the device and
// complete at once. Without a native side every call fails as not implemented.

#include "core/services/platform_method_channel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct NativePushRegistration
{
    QString channel;
    QString environment;
    QString token;
};

class NativePush
{
public:
    static QString channelName() { return QStringLiteral("zov.ad.odarider/notifications"); }

    // Without a channel nothing answers.
    NativePush() = default;
    // The channel must outlive the client.
    explicit NativePush(PlatformMethodChannel &channel)
        : m_channel(&channel)
    {}
    virtual ~NativePush() = default;

    virtual QCoro::Task<std::optional<QString>> configuredChannel();
    // The device's registration for the account when it is authorized (channel "apns" when the
    // answer names none), else none.
    virtual QCoro::Task<std::optional<NativePushRegistration>> registerDevice(QString accountId);
    virtual QCoro::Task<bool> takeOpened();
    virtual QCoro::Task<void> confirmRegistration(QString accountId, QString channel,
                                                  QString token);
    virtual QCoro::Task<void> rollbackRegistration(QString accountId, QString channel,
                                                   QString token);
    // Withdraws this device's push registration.
    virtual QCoro::Task<void> deactivate();
    // Removes the handler of calls from the native side.
    virtual void dispose();

private:
    QCoro::Task<QVariant> call(QString method, QVariant arguments = {});

    PlatformMethodChannel *m_channel = nullptr;
};

} // namespace velmo
