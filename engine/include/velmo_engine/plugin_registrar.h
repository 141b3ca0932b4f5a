#pragma once

// The toolkit side of a plugin registrar: what a native plugin gets when the host registers it.

#include "velmo_engine/engine_export.h"
#include "velmo_engine/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace velmo::engine {

class VELMO_ENGINE_API PluginRegistrar
{
public:
    PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *view);

    static PluginRegistrar *fromRef(VelmoPluginRegistrarRef ref);
    VelmoPluginRegistrarRef ref();

    const QString &name() const { return m_name; }
    BinaryMessenger *messenger() const { return m_messenger; }
    // The engine's view, for plugins that act on the window.
    QWidget *view() const { return m_view; }

    // A plugin publishes its typed service object here; the registrar keeps it alive.
    void setService(QObject *service);
    QObject *service() const { return m_service; }

private:
    QString m_name;
    BinaryMessenger *m_messenger;
    QPointer<QWidget> m_view;
    QPointer<QObject> m_service;
};

} // namespace velmo::engine
