#include "features/app_config/gui_lifecycle_events.h"

#include <QGuiApplication>

namespace velmo {

GuiAppLifecycleEvents::GuiAppLifecycleEvents(QObject *parent)
    : AppLifecycleEvents(parent)
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    connect(application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { report(lifecycleStateFromQt(state)); });
}

} // namespace velmo
