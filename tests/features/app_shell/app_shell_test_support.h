#pragma once

// The application shell as the program puts it together, over test objects: the router over the
// application's route table, the app-wide holders the shell reads (configuration over the demo
// server, on-boarding, sidebar, theme mode, locale) in a provider scope, and the shell's pages
// registered with recorders for what leaves the page (analytics, closing the application,
// addresses opened). Time runs on a fake clock.

#include "core/api_client/api_client.h"
#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "core/scope/provider_scope.h"
#include "core/services/app_process_state.h"
#include "core/time/server_clock.h"
#include "core/widgets/router/page_registry.h"
#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"
#include "features/app_config/app_config_cubit.h"
#include "features/app_shell/app_shell_pages.h"
#include "features/app_shell/sidebar_cubit.h"
#include "features/onboarding/onboarding_cubit.h"
#include "shared/repository/config_repository.h"
#include "shared/storage/persisted_state_store.h"
#include "shared/storage/preferences_store.h"
#include "support/await_task.h"
#include "support/demo_server.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_monitor.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace velmo::testing {

class AppShellFixture
{
public:
    AppShellFixture()
    {
        ApiClientSettings settings;
        settings.baseUrl = demo.baseUrl();
        settings.clock = &clock;
        settings.serverClock = &serverClock;
        settings.networkStatus = &networkStatus;
        settings.retryDelays.clear();
        client = std::make_unique<ApiClient>(std::move(settings));
        repository = std::make_unique<ConfigRepository>(*client);
        preferences = PreferencesStore::open(folder.filePath(QStringLiteral("preferences.json")));
    }

    ~AppShellFixture() { stop(); }

    // The stored on-boarding record of an earlier run.
    void storeOnBoarding(bool completed)
    {
        OnBoardingState state;
        state.completed = completed;
        persisted->write(OnBoardingCubit::storageKey(), json::toText(json::Value(state.toJson())));
    }

    // A run: the holders (the stores stay from run to run), the shell's pages and the router.
    void start()
    {
        stop();
        holders = std::make_unique<ProviderScope>();
        holders->eager<AppConfigCubit>(
            [this](ProviderLookup) {
                AppConfigEnvironment environment;
                environment.client = client.get();
                environment.networkStatus = &networkStatus;
                environment.store = persisted.get();
                environment.clock = &clock;
                environment.processState = &processState;
                environment.lifecycle = &lifecycle;
                environment.flushLearningSync = [] {};
                environment.refreshTimezone = [] {};
                environment.retryTranscriptDiagnostics = [] {};
                return std::make_unique<AppConfigCubit>(*repository, connectivity,
                                                        std::move(environment));
            },
            [](AppConfigCubit &holder) { holder.close(); });
        holders->eager<LocaleCubit>([this](ProviderLookup) {
            return std::make_unique<LocaleCubit>(*preferences, [this] { return systemLocales; });
        });
        holders->eager<ThemeModeCubit>(
            [this](ProviderLookup) { return std::make_unique<ThemeModeCubit>(*preferences); });
        holders->eager<SidebarCubit>(
            [this](ProviderLookup) { return std::make_unique<SidebarCubit>(*persisted); });
        holders->eager<OnBoardingCubit>(
            [this](ProviderLookup) { return std::make_unique<OnBoardingCubit>(*persisted); });
        holders->start();

        pages = std::make_unique<PageRegistry>();
        AppShellServices services;
        services.clock = &clock;
        services.initializeAnalytics = [this](bool lifecycle, bool rageclick, bool screen) {
            return recordAnalytics(lifecycle, rageclick, screen);
        };
        services.hasValidSession = [this] {
            if (sessionThrows)
                throw std::runtime_error("preferences unreadable");
            return validSession;
        };
        services.quit = [this] { ++quits; };
        services.openAddress = [this](const QString &address) { opened.append(address); };
        services.userAgreementAddress = QStringLiteral("https://example.test/agreement");
        services.userPrivacyAddress = QStringLiteral("https://example.test/privacy");
        registerAppShellPages(*pages, std::move(services));

        RouterOptions options;
        options.rootScope = holders.get();
        options.scopes = pages->scopeFactories();
        router = std::make_unique<Router>(appRouteTable(), std::move(options));
        awaitTask(router->start());
    }

    void stop()
    {
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (holders)
            holders->close();
        holders.reset();
    }

    QCoro::Task<void> recordAnalytics(bool lifecycle, bool rageclick, bool screen)
    {
        analytics = QStringList{lifecycle ? QStringLiteral("lifecycle") : QString(),
                                rageclick ? QStringLiteral("rageclick") : QString(),
                                screen ? QStringLiteral("screen") : QString()};
        analytics->removeAll(QString());
        co_return;
    }

    bool storedConsent() const
    {
        const std::optional<QByteArray> stored = persisted->read(AppConfigCubit::storageKey());
        return stored && stored->contains("\"privacyConsent\":true");
    }

    QTemporaryDir folder;
    FakeClock clock;
    ServerClock serverClock{clock};
    NetworkStatus networkStatus;
    DemoServer demo;
    AppProcessState processState;
    AppLifecycleEvents lifecycle;
    FakeConnectivityMonitor connectivity;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ConfigRepository> repository;
    std::unique_ptr<PersistedStateStore> persisted = PersistedStateStore::open(QString());
    std::unique_ptr<PreferencesStore> preferences;
    QList<AppLocale> systemLocales{AppLocale(QStringLiteral("en"))};

    std::unique_ptr<ProviderScope> holders;
    std::unique_ptr<PageRegistry> pages;
    std::unique_ptr<Router> router;

    bool validSession = true;
    bool sessionThrows = false;
    int quits = 0;
    QStringList opened;
    std::optional<QStringList> analytics;
};

} // namespace velmo::testing
