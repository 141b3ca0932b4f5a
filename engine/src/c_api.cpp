// The engine's C interface over the toolkit.

#include "engine.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <cstdio>
#include <iostream>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

using velmo::engine::Engine;
using velmo::engine::EngineView;

struct VelmoViewController_
{
    std::unique_ptr<EngineView> view;
    std::unique_ptr<Engine> engine;
};

namespace {

// A host without a toolkit application of its own (the Windows host) gets one here.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "velmorakinto";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QString resolveAgainstExecutable(const char *path)
{
    const QString text = QString::fromUtf8(path ? path : "");
    if (QFileInfo(text).isAbsolute())
        return QDir::cleanPath(text);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + text);
}

} // namespace

extern "C" {

VelmoViewControllerRef VelmoViewControllerCreate(int width, int height,
                                                 const VelmoEngineProperties *properties)
{
    if (!properties || properties->structSize < sizeof(VelmoEngineProperties))
        return nullptr;
    ensureApplication();
    auto *controller = new VelmoViewController_;
    controller->view = std::make_unique<EngineView>();
    controller->view->resize(width, height);

    QStringList arguments;
    for (int i = 0; i < properties->entrypointArgc; ++i)
        arguments.append(QString::fromUtf8(properties->entrypointArgv[i]));
    auto engine = std::make_unique<Engine>(resolveAgainstExecutable(properties->assetsPath),
                                           resolveAgainstExecutable(properties->aotLibraryPath),
                                           std::move(arguments), controller->view.get());
    QString error;
    if (engine->load(&error)) {
        engine->scheduleRun();
        controller->engine = std::move(engine);
    } else {
        qCCritical(lcEngine).noquote() << "cannot start the engine:" << error;
    }
    return controller;
}

void VelmoViewControllerDestroy(VelmoViewControllerRef controller)
{
    if (!controller)
        return;
    controller->engine.reset();
    controller->view.reset();
    delete controller;
}

VelmoEngineRef VelmoViewControllerGetEngine(VelmoViewControllerRef controller)
{
    return controller ? reinterpret_cast<VelmoEngineRef>(controller->engine.get()) : nullptr;
}

VelmoViewRef VelmoViewControllerGetView(VelmoViewControllerRef controller)
{
    return controller ? reinterpret_cast<VelmoViewRef>(controller->view.get()) : nullptr;
}

void *VelmoViewGetNativeWindow(VelmoViewRef view)
{
    auto *widget = reinterpret_cast<EngineView *>(view);
    if (!widget)
        return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void *>(widget->winId());
#else
    return widget;
#endif
}

bool VelmoEngineProcessExternalWindowMessage(VelmoEngineRef engine, void *window,
                                             unsigned int message, uintptr_t wparam,
                                             intptr_t lparam, intptr_t *result)
{
    // The toolkit handles its own windows' messages through its event dispatcher; nothing of
    // the host's top-level window needs an answer from the engine.
    return false;
}

void VelmoEngineReloadSystemFonts(VelmoEngineRef engine)
{
    // The toolkit's font database follows the system's font configuration by itself.
    if (engine)
        qCDebug(lcEngine) << "system fonts changed";
}

VelmoPluginRegistrarRef VelmoEngineGetRegistrarForPlugin(VelmoEngineRef engine,
                                                         const char *pluginName)
{
    if (!engine || !pluginName)
        return nullptr;
    return reinterpret_cast<Engine *>(engine)->registrar(QString::fromUtf8(pluginName))->ref();
}

unsigned int VelmoDesktopGetDpiForMonitor(void *monitor)
{
    QScreen *screen = nullptr;
#if !defined(_WIN32)
    screen = static_cast<QScreen *>(monitor);
#endif
    if (!screen && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return static_cast<unsigned int>(
        qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

void VelmoDesktopResyncOutputStreams(void)
{
    std::ios::sync_with_stdio();
    std::fflush(stdout);
    std::fflush(stderr);
}

} // extern "C"
