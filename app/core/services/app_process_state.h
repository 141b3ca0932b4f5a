#pragma once

// Application-wide values that the configuration holder writes and other parts read: whether the
// application server is held unreachable (the offline flag; the API client retries nothing while
// it is set) and whether the application is in the background (its last lifecycle state is not
// the resumed one; AppVisibility keeps that state itself). The application root owns the one
// instance and hands it to its writers and readers.
//
// AppLifecycleEvents carries the lifecycle changes: the program forwards the toolkit's
// application state (GuiAppLifecycleEvents), tests report states themselves.

#include "core/services/device_info_service.h"

#include <QObject>

namespace velmo {

// The toolkit's application state as a lifecycle state: active is resumed, inactive is
// inactive, hidden is hidden, suspended is paused.
AppLifecycleState lifecycleStateFromQt(Qt::ApplicationState state);

class AppProcessState
{
public:
    AppProcessState() = default;
    AppProcessState(const AppProcessState &) = delete;
    AppProcessState &operator=(const AppProcessState &) = delete;

    // The server is held unreachable; false at start.
    bool appOffline() const { return m_offline; }
    void setAppOffline(bool offline) { m_offline = offline; }

    // True unless the last lifecycle state is the resumed one; false at start.
    bool appInBackground() const { return m_inBackground; }
    void setAppInBackground(bool inBackground) { m_inBackground = inBackground; }

private:
    bool m_offline = false;
    bool m_inBackground = false;
};

// The application's lifecycle changes, for observers such as the configuration holder.
class AppLifecycleEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void report(AppLifecycleState state) { Q_EMIT lifecycleStateChanged(state); }

Q_SIGNALS:
    void lifecycleStateChanged(velmo::AppLifecycleState state);
};

} // namespace velmo
