#include "core/player/platform/screen_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <memory>
#include <optional>

namespace velmo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The cookie arrives later; a hold released before that uninhibits once it does.
struct InhibitState
{
    bool released = false;
    std::optional<uint> cookie;
};

void uninhibit(uint cookie)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

class DbusScreenAwakeHold final : public ScreenAwakeHold
{
public:
    explicit DbusScreenAwakeHold(const QString &reason)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        m_supported = true;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << reason;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        std::shared_ptr<InhibitState> state = m_state;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [state](QDBusPendingCallWatcher *finished) {
                             finished->deleteLater();
                             const QDBusPendingReply<uint> reply = *finished;
                             if (reply.isError())
                                 return;
                             if (state->released)
                                 uninhibit(reply.value());
                             else
                                 state->cookie = reply.value();
                         });
    }
    ~DbusScreenAwakeHold() override
    {
        m_state->released = true;
        if (m_state->cookie)
            uninhibit(*m_state->cookie);
    }
    bool isSupported() const override { return m_supported; }

private:
    bool m_supported = false;
    std::shared_ptr<InhibitState> m_state = std::make_shared<InhibitState>();
};

} // namespace

std::unique_ptr<ScreenAwakeHold> holdScreenAwake(const QString &reason)
{
    return std::make_unique<DbusScreenAwakeHold>(reason);
}

} // namespace velmo
