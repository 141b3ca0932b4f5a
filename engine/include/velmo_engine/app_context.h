#pragma once

// What the engine hands to the application's entry.

#include "velmo_engine/engine_export.h"
#include "velmo_engine/method_channel.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velmo::engine {

class Engine;

class VELMO_ENGINE_API AppContext
{
public:
    explicit AppContext(Engine &engine);

    // The absolute asset folder ("data" beside the executable).
    QString assetsDir() const;
    // The host's command-line arguments without the program name.
    QStringList entrypointArguments() const;
    BinaryMessenger *messenger() const;
    // The engine's view, which shows the root view inside the host's window; null once it is
    // gone.
    QWidget *view() const;

    // The service object that the named plugin published, or null.
    QObject *pluginService(const QString &pluginName) const;
    template<typename T>
    T *pluginService(const QString &pluginName) const
    {
        return qobject_cast<T *>(pluginService(pluginName));
    }

    // Shows `root` as the application's root view; the view takes ownership.
    void runApp(QWidget *root);

    // Runs `hook` when the engine is released as the window is destroyed, before the host's loop
    // ends and the process is ended at once: the place for the last synchronous writes. Hooks
    // run once, in reverse order of registration.
    void addShutdownHook(std::function<void()> hook);

private:
    Engine &m_engine;
};

} // namespace velmo::engine

// The symbol the engine looks up in the application library.
#define VELMO_APP_ENTRY_SYMBOL "velmoAppMain"
extern "C" {
typedef void (*VelmoAppEntry)(velmo::engine::AppContext *context);
}
