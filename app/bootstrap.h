#pragma once

// The start-up sequence: prepares everything the root page needs, in a fixed order, and shows
// the root page, or the start-up error screen when preparing it failed.

#include "app_root.h"
#include "core/config/environment.h"
#include "core/platform/screen_info.h"
#include "core/services/app_timezone.h"
#include "core/widgets/window_manager.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QWidget;

namespace velmo {

class AudioHandler;

// What start-up needs of the engine that runs the application.
class BootstrapHost
{
public:
    virtual ~BootstrapHost() = default;
    // The asset folder ("data" beside the program).
    virtual QString assetsDir() const = 0;
    // The engine's view, whose window start-up prepares; null when there is none.
    virtual QWidget *view() const = 0;
    // Shows `root` as the application's root view and takes it.
    virtual void runApp(QWidget *root) = 0;
    // Runs `hook` when the engine is released, before the process ends.
    virtual void addShutdownHook(std::function<void()> hook) = 0;
};

// Builds the root screen once the root's start-up ended, from the audio handler, the offline
// environment and the session start in milliseconds.
using RootBuilder =
    std::function<QCoro::Task<QWidget *>(AppRoot &root, AudioHandler &audioHandler,
                                         const OfflineEnv &offlineEnv, qint64 sessionStartMs)>;

// The platform facilities start-up asks, the program's own from system(); tests hand their own.
struct BootstrapPlatform
{
    std::unique_ptr<ScreenInfo> screens;
    // Made over the host's view when none is given.
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<TimezoneSource> timezone;
    AppRoot::StoresOpener openStores;
    ApiClientSettings clientSettings;
    AppRoot::MediaEngineStarter startMediaEngine;
    // The channels to the native side (the engine's in the program); none: nobody answers.
    AppRoot::MethodChannelFactory methodChannels;

    static BootstrapPlatform system();
};

// The environment variable that points the program at a server on this machine (an http or https
// address of a loopback host), for the end-to-end test against its loopback server. Start-up reads
// it here only.
inline constexpr char kServerAddressOverrideVariable[] = "VELMORAKINTO_API_URL";

// The server address the program talks to: `override` when it is an http or https address whose
// host is "localhost" or a loopback address, else `built` (an override that is set but not
// usable is logged and ignored).
QUrl resolveServerAddress(const QUrl &built, const QString &override);

// The root screen of the application until the root page exists: the providers, then the
// placeholder page.
QCoro::Task<QWidget *> buildRootScreen(AppRoot &root, AudioHandler &audioHandler,
                                       const OfflineEnv &offlineEnv, qint64 sessionStartMs);

// Runs start-up over `host`: the unguarded steps (debug prints silenced, the toolkit's errors
// logged, the state-holder observer, the bundled trusted roots, the window, the time zone, the
// platform), then the guarded ones (the root's start-up, the messaging SDK when consent is
// stored, the root screen). A failing guarded step is logged as "bootstrap fatal init error: "
// with the error and shows BootstrapErrorApp instead. Completes once a screen was handed to the
// host, or when an unguarded step failed (rethrown) or the engine let go of the root meanwhile.
// The engine's release lets go of the root.
QCoro::Task<void> bootstrap(BootstrapHost &host, Environment environment, RootBuilder builder,
                            BootstrapPlatform platform);

} // namespace velmo
