#pragma once

// The application root: the one place that creates the application's long-lived objects, in
// start-up order, and hands each class what it uses. Nothing else creates a second clock, server
// clock, API client, store or outbox, and no constructor reaches for one on its own.
//
// Start-up order (bootstrap runs it; a test builds a small root of its own the same way):
//  1. the constructor: the environment file's values (read through Constant), the clock, the
//     session start time, the server clock, the unreachable signal, the application-wide process
//     state (the offline flag the client reads, whether the application is in the background)
//     and the persisted-state diagnostics;
//  2. start(): the local stores (storage folder, box store, preferences), the stored session and
//     proxy secrets, the file caches through the user's proxy, the API client on that session, the
//     learning outbox bound to the stored user (its first flush started, not awaited), the
//     persisted-state store, the lifecycle events and the connectivity monitor, then the providers
//     (repositories outside, app-wide holders inside; the eager holders are built in list order,
//     everything else on its first lookup). The application configuration holder is the first
//     eager holder.
//
// The static entries ApiClient::instance(), serverClock(), PersistedStateDiagnostics::instance()
// and LearningSync reach this root's objects while it lives and throw RootNotReadyError before
// and after. Destroying the root tears everything down in the reverse order: providers, outbox,
// client, file caches (their indexes written out), stores (written out), diagnostics, server
// clock, clock, environment values.

#include "core/api_client/api_client.h"
#include "core/api_client/network_status.h"
#include "core/config/environment.h"
#include "core/scope/provider_scope.h"
#include "core/scope/root_binding.h"
#include "core/services/app_process_state.h"
#include "core/services/connectivity_monitor.h"
#include "core/time/clock.h"
#include "core/time/server_clock.h"
#include "shared/services/file_cache.h"
#include "shared/services/youtube_proxy_http_client_factory.h"
#include "shared/storage/local_stores.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/youtube_proxy_config_storage.h"
#include "shared/sync/learning_sync.h"
#include "shared/sync/session_api_source.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmo {

class AppRoot
{
public:
    // Opens the local stores; the application's own opener is LocalStores::open.
    using StoresOpener = std::function<std::unique_ptr<LocalStores>()>;

    explicit AppRoot(Environment environment);
    ~AppRoot();
    AppRoot(const AppRoot &) = delete;
    AppRoot &operator=(const AppRoot &) = delete;

    // Runs the start-up steps after the constructor's, in order. `clientSettings` gives the
    // server address, the version and the time-outs; the root adds the clocks, the session and
    // the unreachable signal. Start-up holds the root while it runs, so that nothing a step waits
    // for outlives what it uses; when the root's one owner lets go meanwhile, start-up stops
    // after the step's wait and the root goes then. Throws what a step throws, and the steps
    // after it do not run.
    static QCoro::Task<void> start(std::shared_ptr<AppRoot> root, StoresOpener openStores,
                                   ApiClientSettings clientSettings);

    Clock &clock() { return m_clock; }
    ServerClock &serverClock() { return m_serverClock; }
    NetworkStatus &networkStatus() { return m_networkStatus; }
    AppProcessState &processState() { return m_processState; }
    PersistedStateDiagnostics &persistedStateDiagnostics() { return m_diagnostics; }
    // The objects of start(); each throws std::logic_error before its step ran.
    LocalStores &stores();
    ApiClient &apiClient();
    LearningSyncHub &learningSync();
    // The disk caches of files fetched through the user's proxy (the proxy image cache).
    FileCacheService &fileCaches();
    // The application's lifecycle changes and the device's connectivity, made with the providers.
    AppLifecycleEvents &lifecycleEvents();
    ConnectivityMonitor &connectivity();
    // The repositories and, inside them, the app-wide holders, found by type.
    ProviderScope &repositories() { return m_repositories; }
    ProviderScope &holders() { return m_holders; }

private:
    // Installs the environment values for Constant for the root's life.
    struct InstalledEnvironment
    {
        explicit InstalledEnvironment(Environment environment);
        ~InstalledEnvironment();
    };

    void openStores(const StoresOpener &openStores);
    QCoro::Task<void> prepareSecrets();
    void createFileCaches();
    void createApiClient(ApiClientSettings settings);
    void createLearningSync();
    void openPersistedState();
    void createProviders();

    // Declared in creation order, so members go in the reverse order.
    InstalledEnvironment m_environment;
    SystemClock m_clock;
    ServerClock m_serverClock{m_clock};
    RootBinding<ServerClock> m_serverClockBinding{m_serverClock};
    NetworkStatus m_networkStatus;
    AppProcessState m_processState;
    PersistedStateDiagnostics m_diagnostics{PersistedStateDiagnostics::developerLogReporter(),
                                            m_clock};
    RootBinding<PersistedStateDiagnostics> m_diagnosticsBinding{m_diagnostics};
    std::unique_ptr<LocalStores> m_stores;
    std::unique_ptr<YoutubeProxyConfigStorage> m_proxyConfig;
    std::unique_ptr<YoutubeProxyHttpClientFactory> m_proxyClients;
    std::unique_ptr<FileCacheService> m_fileCaches;
    std::shared_ptr<SessionApiSource> m_session;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<RootBinding<ApiClient>> m_apiClientBinding;
    std::unique_ptr<LearningSyncHub> m_learningSync;
    std::unique_ptr<RootBinding<LearningSyncHub>> m_learningSyncBinding;
    std::unique_ptr<AppLifecycleEvents> m_lifecycleEvents;
    std::unique_ptr<ConnectivityMonitor> m_connectivity;
    ProviderScope m_repositories;
    ProviderScope m_holders{&m_repositories};
};

} // namespace velmo
