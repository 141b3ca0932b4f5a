#pragma once

#include "velmo_engine/app_context.h"
#include "velmo_engine/method_channel.h"
#include "velmo_engine/plugin_registrar.h"

#include <QLibrary>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velmo::engine {

// The engine's view: a plain container that shows the application's root widget.
class EngineView : public QWidget
{
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent = nullptr);
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }

private:
    QPointer<QWidget> m_root;
};

class Engine
{
public:
    Engine(QString assetsDir, QString appLibraryPath, QStringList arguments, EngineView *view);
    ~Engine();

    // Loads the application library; false when it or its entry cannot be found.
    bool load(QString *error);
    // Runs the application's entry on the next turn of the event loop, after the host has
    // registered the plugins.
    void scheduleRun();

    const QString &assetsDir() const { return m_assetsDir; }
    const QStringList &arguments() const { return m_arguments; }
    BinaryMessenger *messenger() { return &m_messenger; }
    EngineView *view() const { return m_view; }
    PluginRegistrar *registrar(const QString &pluginName);
    void addShutdownHook(std::function<void()> hook) { m_shutdownHooks.push_back(std::move(hook)); }
    const PluginRegistrar *findRegistrar(const QString &pluginName) const;

private:
    QString m_assetsDir;
    QString m_appLibraryPath;
    QStringList m_arguments;
    QPointer<EngineView> m_view;
    BinaryMessenger m_messenger;
    QLibrary m_library;
    VelmoAppEntry m_entry = nullptr;
    std::unique_ptr<AppContext> m_context;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    std::vector<std::function<void()>> m_shutdownHooks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmo::engine
