#include "bootstrap.h"

#include "bootstrap_log.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/logging/ui_error_logger.h"
#include "core/platform/text_scale.h"
#include "core/platform/window_size.h"
#include "core/services/audio_handler.h"
#include "core/services/device_info_service.h"
#include "core/services/trusted_roots.h"
#include "core/services/wechat_bootstrap.h"
#include "core/utils/stack_trace.h"
#include "core/widgets/qt_screen_info.h"
#include "features/app/app_page.h"
#include "features/app/bootstrap_error_app.h"
#include "features/app/locale_cubit.h"
#include "features/app/media_engine.h"
#include "features/app/theme_mode_cubit.h"
#include "features/app_config/app_config.h"
#include "features/app_config/app_config_cubit.h"
#include "features/notifications/reminder_cubit.h"
#include "features/notifications/reminder_lifecycle.h"
#include "shared/storage/local_stores.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>

#include <memory>

namespace velmo {

namespace {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The window's first size from the primary display, centred, with its minimum size and without
// the system's title bar; shown and focused once it is ready.
void prepareWindow(WindowManager &windowManager, ScreenInfo &screens, const QWidget *view)
{
    windowManager.ensureInitialized();
    WindowOptions options;
    options.size = initialWindowSize(primaryDisplayVisibleSize(screens, view));
    windowManager.waitUntilReadyToShow(options, [&windowManager] {
        windowManager.show();
        windowManager.focus();
    });
}

void resolvePlatform(AppRoot &root)
{
    try {
        DeviceInfoService devices;
        const QString platform = devices.getDeviceMetadata()->platform;
        root.setPlatform(platform);
        qCInfo(lcBootstrap).noquote() << QStringLiteral("Platform resolved: ") + platform;
    } catch (const std::exception &error) {
        qCWarning(lcBootstrap).noquote()
            << QStringLiteral("Failed to resolve platform: ") + errorText(error);
    }
}

// Whether the stored configuration record says the user consented to the privacy terms; a
// missing store or record, or one that cannot be read, is logged as a skip.
bool storedPrivacyConsent(AppRoot &root)
{
    try {
        const std::optional<QByteArray> stored =
            root.stores().persistedState().read(AppConfigCubit::storageKey());
        const json::Value value = stored ? json::parse(*stored) : json::Value();
        const json::Object *record = value.if_object();
        const json::Value *consent = record ? record->if_contains("privacyConsent") : nullptr;
        if (consent && consent->is_bool() && consent->get_bool())
            return true;
        qCInfo(lcBootstrap).noquote()
            << QStringLiteral("WeChat SDK pre-initialisation skipped: no privacy consent");
    } catch (const std::exception &error) {
        qCInfo(lcBootstrap).noquote()
            << QStringLiteral("WeChat SDK pre-initialisation skipped: ") + errorText(error);
    }
    return false;
}

void logWechatInitialised()
{
    qCInfo(lcBootstrap).noquote() << QStringLiteral("WeChat SDK pre-initialised");
}

// The messaging SDK's pre-initialisation runs only when the user consented.
QCoro::Task<void> initWechatIfConsented(AppRoot &root)
{
    if (!storedPrivacyConsent(root))
        co_return;
    co_await initWechatForBootstrap();
    logWechatInitialised();
}

void logStart()
{
    qCInfo(lcBootstrap).noquote() << logEvent(QStringLiteral("bootstrap_start"));
}

// The guarded steps' failure: the line with the stack, and the error screen in place of the
// application.
void showStartFailure(BootstrapHost &host, const std::exception &error, bool engineHolds)
{
    const QStringList stack = currentStackTrace();
    qCCritical(lcBootstrap).noquote()
        << QStringLiteral("bootstrap fatal init error: ") + errorText(error)
        << QStringLiteral("\n") + stack.join(QLatin1Char('\n'));
    if (engineHolds)
        host.runApp(new BootstrapErrorApp(errorText(error), stack));
}

} // namespace

QUrl resolveServerAddress(const QUrl &built, const QString &override)
{
    if (override.isEmpty())
        return built;
    const QUrl address(override.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Only this machine: a stray variable must not send the session to another server.
    const bool loopback =
        address.host() == QLatin1String("localhost") || QHostAddress(address.host()).isLoopback();
    if (address.isValid() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && loopback) {
        qCInfo(lcBootstrap).noquote()
            << QStringLiteral("server address overridden: ") + address.toString();
        return address;
    }
    qCWarning(lcBootstrap).noquote()
        << QStringLiteral("ignored server address override (not http(s) on this machine): ") +
               override;
    return built;
}

BootstrapPlatform BootstrapPlatform::system()
{
    BootstrapPlatform platform;
    platform.screens = std::make_unique<QtScreenInfo>();
    platform.timezone = std::make_unique<SystemTimezoneSource>();
    platform.openStores = &LocalStores::open;
    platform.clientSettings = ApiClientSettings::fromConstants();
    platform.clientSettings.baseUrl = resolveServerAddress(
        platform.clientSettings.baseUrl, qEnvironmentVariable(kServerAddressOverrideVariable));
    platform.startMediaEngine = &initializeMediaEngine;
    return platform;
}

QCoro::Task<QWidget *> buildRootScreen(AppRoot &root, AudioHandler &audioHandler,
                                       const OfflineEnv &, qint64)
{
    root.startProviders();
    ProviderScope &holders = root.holders();
    AppPageServices services;
    services.router = &root.router().router();
    services.pages = &root.pages();
    services.themeModes = &holders.get<ThemeModeCubit>();
    services.locales = &holders.get<LocaleCubit>();
    services.audioHandler = &audioHandler;
    services.lifecycle = &root.lifecycleEvents();
    services.clock = &root.clock();
    services.systemTextScale = &platform::systemTextScaleFactor;
    auto *page = new AppPage(services);
    // The reminders follow the application's foreground, the system's locales and openings from
    // a reminder for as long as the page shows.
    QPointer<Router> router(&root.router().router());
    new ReminderLifecycle(
        holders.get<ReminderCubit>(), &root.lifecycleEvents(),
        [router] {
            if (router)
                router->goNamed(QStringLiteral("app"));
        },
        page);
    // Every scroll area of the application scrolls the application's way while the page shows;
    // the installer goes with the page, and so does its filter.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(
            new ScrollBehaviorInstaller(AppConfig::scrollBehavior(), page));
    co_return page;
}

QCoro::Task<void> bootstrap(BootstrapHost &host, Environment environment, RootBuilder builder,
                            BootstrapPlatform platform)
{
    auto root = std::make_shared<AppRoot>(std::move(environment), std::move(platform.timezone));
    root->setMethodChannels(std::move(platform.methodChannels));
    const qint64 sessionStartMs = root->sessionStartMs();
    logStart();
    // The engine owns the root: its release (the window is gone, the host ends the process next)
    // lets go of it; the stores are written out as the root goes. Start-up holds it only across
    // its waits and stops after one when the engine let go meanwhile.
    auto engineHolds = std::make_shared<bool>(true);
    host.addShutdownHook([owner = root, engineHolds]() mutable {
        *engineHolds = false;
        owner.reset();
    });

    try {
        silenceDebugPrints();
        installUiErrorLogger();
        installBundledTrustedRoots(host.assetsDir());
        std::unique_ptr<WindowManager> windowManager = std::move(platform.windowManager);
        if (!windowManager)
            windowManager = std::make_unique<WidgetWindowManager>(host.view());
        prepareWindow(*windowManager, *platform.screens, host.view());
        root->keepWindowManager(std::move(windowManager));
    } catch (const std::exception &) {
        // Start-up ends without a screen; the crash reporter hears of it.
        root->crashReporting().captureException(std::current_exception());
        throw;
    }
    co_await root->timezone().refreshAppTimezone();
    if (!*engineHolds)
        co_return;
    resolvePlatform(*root);

    QWidget *screen = nullptr;
    try {
        co_await AppRoot::start(root, std::move(platform.openStores),
                                std::move(platform.clientSettings),
                                std::move(platform.startMediaEngine));
        if (!*engineHolds)
            co_return;
        co_await initWechatIfConsented(*root);
        if (!*engineHolds)
            co_return;
        screen = co_await builder(*root, root->audioHandler(), root->offlineEnv(), sessionStartMs);
        if (!*engineHolds) {
            delete screen;
            co_return;
        }
    } catch (const std::exception &error) {
        showStartFailure(host, error, *engineHolds);
        co_return;
    }
    host.runApp(screen);
}

} // namespace velmo
