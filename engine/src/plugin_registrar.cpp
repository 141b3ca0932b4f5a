#include "velmo_engine/plugin_registrar.h"

#include <QWidget>

namespace velmo::engine {

PluginRegistrar::PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *view)
    : m_name(std::move(name))
    , m_messenger(messenger)
    , m_view(view)
{}

PluginRegistrar *PluginRegistrar::fromRef(VelmoPluginRegistrarRef ref)
{
    return reinterpret_cast<PluginRegistrar *>(ref);
}

VelmoPluginRegistrarRef PluginRegistrar::ref()
{
    return reinterpret_cast<VelmoPluginRegistrarRef>(this);
}

void PluginRegistrar::setService(QObject *service)
{
    if (m_service && m_service != service)
        m_service->deleteLater();
    m_service = service;
    // The service lives as long as the engine's messenger.
    if (service && !service->parent())
        service->setParent(m_messenger);
}

} // namespace velmo::engine
