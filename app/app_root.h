#pragma once

// The application root: the one place that creates the application's long-lived objects, in
// start-up order, and hands each class what it uses. Nothing else creates a second clock, server
// clock, API client, store or outbox, and no constructor reaches for one on its own.
//
// Start-up order (bootstrap runs it; a test builds a small root of its own the same way):
//  1. the constructor: the environment file's values (read through Constant), the clock, the
//     session start time, the server clock, the unreachable signal, the application-wide process
//     state (the offline flag the client reads, whether the application is in the background),
//     the persisted-state diagnostics, the time zone, the state-holder observer and the
//     diagnostics of transcripts and player controls;
//  2. bootstrap's unguarded steps read the time zone and the device platform (setPlatform);
//  3. start(): the clip audio platform, the media engine check (a failure is only logged), the
//     local stores (storage folder, box store, preferences), the stored session and proxy
//     secrets, the file caches through the user's proxy, the lifecycle events and product
//     analytics (nothing is sent before consent), the API client on that session, the
//     diagnostics bound to the stored user, that user's offline environment, the learning outbox
//     bound to the user (its first flush started, not awaited), the font catalog's load (not
//     awaited), the persisted-state store and the background audio handler;
//     and the application's router (its guards over the stores, its observers reporting to the
//     crash reporter's breadcrumbs and to product analytics), shown at "/splash";
//  4. startProviders(), when the root page is built: the connectivity monitor, then the providers
//     (repositories outside, app-wide holders inside; the eager holders are built in list order,
//     everything else on its first lookup; the application configuration holder is the first
//     eager holder), then the notices (app_notices.h), which the Home tab's first load runs.
//
// The static entries ApiClient::instance(), serverClock(), PersistedStateDiagnostics::instance()
// and LearningSync reach this root's objects while it lives and throw RootNotReadyError before
// and after. Destroying the root tears everything down in the reverse order: providers, outbox,
// client, file caches (their indexes written out), stores (written out), diagnostics, server
// clock, clock, environment values.

#include "core/api_client/api_client.h"
#include "core/api_client/network_status.h"
#include "core/config/constant.h"
#include "core/config/environment.h"
#include "core/router/app_router.h"
#include "core/scope/provider_scope.h"
#include "core/scope/root_binding.h"
#include "core/services/analytics_switches.h"
#include "core/services/app_process_state.h"
#include "core/services/app_timezone.h"
#include "core/services/audio_handler.h"
#include "core/services/connectivity_monitor.h"
#include "core/services/device_info_service.h"
#include "core/services/ffmpeg_backend_subprocess.h"
#include "core/services/font_catalog_service.h"
#include "core/services/media_file_type_config_service.h"
#include "core/services/object_storage.h"
#include "core/services/oss_service.h"
#include "core/services/platform_method_channel.h"
#include "core/services/player_control_diagnostics.h"
#include "core/services/sts_token_manager.h"
#include "core/services/transcript_diagnostics.h"
#include "core/services/transcript_diagnostics_service.h"
#include "core/services/youtube_explode_service.h"
#include "core/time/clock.h"
#include "core/time/server_clock.h"
#include "core/widgets/router/page_registry.h"
#include "core/widgets/system_address_launcher.h"
#include "core/widgets/window_manager.h"
#include "features/app/app_bloc_observer.h"
#include "features/notifications/native_push.h"
#include "features/player/cubit/ruvuziz_uviruv_cubit.h"
#include "features/player/services/volatile_playback_url_resolver.h"
#include "shared/cubit/cubit.h"
#include "shared/services/analytics/analytics_service.h"
#include "shared/services/analytics/posthog_http_client.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/services/crash_reporting/crash_reporting_client.h"
#include "shared/services/crash_reporting/crash_reporting_event_sink.h"
#include "shared/services/crash_reporting/native_crash_handler.h"
#include "shared/services/file_cache.h"
#include "shared/services/youtube_media_proxy_service.h"
#include "shared/services/youtube_proxy_http_client_factory.h"
#include "shared/storage/local_stores.h"
#include "shared/storage/offline_env.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/session_storage.h"
#include "shared/storage/youtube_proxy_config_storage.h"
#include "shared/sync/learning_sync.h"
#include "shared/sync/session_api_source.h"
#include "toolkit_error_forwarding.h"
#include "web_authentication/webengine_authentication.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmo {

class ShortVideoWiring;
class AppNotices;

class AppRoot
{
public:
    // Opens the local stores; the application's own opener is LocalStores::open.
    using StoresOpener = std::function<std::unique_ptr<LocalStores>()>;
    // Checks that the media engine can start; throws when it cannot.
    using MediaEngineStarter = std::function<void()>;
    // The application's end of a named channel to the native side.
    using MethodChannelFactory =
        std::function<std::unique_ptr<PlatformMethodChannel>(const QString &name)>;

    // `timezoneSource` is where the device's time zone is read (SystemTimezoneSource in the
    // program).
    AppRoot(Environment environment, std::unique_ptr<TimezoneSource> timezoneSource);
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
                                   ApiClientSettings clientSettings,
                                   MediaEngineStarter startMediaEngine = {});
    // Builds the providers and their eager holders: the root page does, once start() ended.
    // Throws std::logic_error before start() ended and when called twice.
    void startProviders();

    Clock &clock() { return m_clock; }
    MediaFileTypeConfigService &mediaFileTypes() { return *m_mediaFileTypes; }
    StsTokenManager &stsTokens() { return *m_stsTokens; }
    ServerClock &serverClock() { return m_serverClock; }
    NetworkStatus &networkStatus() { return m_networkStatus; }
    AppProcessState &processState() { return m_processState; }
    PersistedStateDiagnostics &persistedStateDiagnostics() { return m_diagnostics; }
    // The wall-clock time the root was made at, in milliseconds since the epoch.
    qint64 sessionStartMs() const { return m_sessionStartMs; }
    AppTimezone &timezone() { return m_timezone; }
    // The channels to the native side; before start(). Without them nobody answers.
    void setMethodChannels(MethodChannelFactory channels)
    {
        m_methodChannels = std::move(channels);
    }
    // Keeps the window's manager for the root's life.
    void keepWindowManager(std::unique_ptr<WindowManager> windowManager)
    {
        m_windowManager = std::move(windowManager);
    }
    // The device's platform label, none until start-up resolved it.
    const std::optional<QString> &platform() const { return m_platform; }
    void setPlatform(std::optional<QString> platform) { m_platform = std::move(platform); }
    TranscriptDiagnostics &transcriptDiagnostics() { return *m_transcriptDiagnostics; }
    PlayerControlDiagnostics &playerControlDiagnostics() { return m_playerControlDiagnostics; }
    // The media session of one player route over the application's services; the route gives
    // the rate for an adapter and the content-block switch. Throws std::logic_error before the
    // providers started.
    std::unique_ptr<RuvuzizUviruvCubit>
    createMediaSession(std::function<double(TPlayerAdapter &)> rateSource,
                       std::function<bool()> contentBlockDetectionEnabled);
    FontCatalogService &fontCatalog() { return m_fontCatalog; }
    // The consent switches of analytics and crash reporting, all off until analytics starts.
    AnalyticsSwitches &analyticsSwitches() { return m_analyticsSwitches; }
    // Crash and error reports: nothing leaves before the crash-report switch is on.
    CrashReportingClient &crashReporting() { return m_crashReporting; }
    // The crash reporter as the repositories' failure reports reach it (the cloud drive's steps).
    CrashEventSink &crashEvents() { return m_crashEvents; }
    // The sign-in window of web authorizations (the cloud drive's link).
    WebAuthentication &webAuthentication() { return m_webAuthentication; }
    // Product analytics, made with the local stores; each throws std::logic_error before.
    PostHogService &posthogService();
    AnalyticsService &analyticsService();
    // The objects of start(); each throws std::logic_error before its step ran.
    LocalStores &stores();
    ApiClient &apiClient();
    LearningSyncHub &learningSync();
    // The signed-in account's offline environment (the guest's without one).
    const OfflineEnv &offlineEnv() const;
    // The background audio handler start-up created (the fallback handler on the desktop).
    AudioHandler &audioHandler();
    // The disk caches of files fetched through the user's proxy (the proxy image cache).
    FileCacheService &fileCaches();
    // The application's lifecycle changes and the device's connectivity, made with the providers.
    AppLifecycleEvents &lifecycleEvents();
    ConnectivityMonitor &connectivity();
    // The one YouTube stream service of the run, made on first use over the configuration
    // repository, the proxy clients and product analytics; throws std::logic_error before
    // start-up made those.
    YoutubeExplodeService &youtubeExplodeService();
    // The pages and route-scoped holders the features register; the router's view builds its
    // pages from it (RouterView over router().router() and pages()).
    PageRegistry &pages() { return m_pages; }
    // The application's router, made by start(); throws std::logic_error before.
    AppRouter &router();
    // What closing the application does (the consent's refusal): quits the event loop unless
    // replaced.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    // The repositories and, inside them, the app-wide holders, found by type.
    ProviderScope &repositories() { return m_repositories; }
    ProviderScope &holders() { return m_holders; }
    // The notices (the home screen's first-load notices, the review prompt), made with the
    // providers; throws std::logic_error before.
    AppNotices &notices();

private:
    // Installs the environment values for Constant for the root's life.
    struct InstalledEnvironment
    {
        explicit InstalledEnvironment(Environment environment);
        ~InstalledEnvironment();
    };

    void openStores(const StoresOpener &openStores);
    void armNativeCrashReports();
    QCoro::Task<void> prepareSecrets();
    void createFileCaches();
    void createAnalytics();
    void createApiClient(ApiClientSettings settings);
    void createLearningSync();
    void startMediaEngine(const MediaEngineStarter &startMediaEngine);
    void bindDiagnostics(const std::optional<QString> &userId);
    void openOfflineEnv(const std::optional<QString> &userId);
    void openPersistedState();
    void createAudioHandler();
    void createRouter();
    // The provider lists (app_providers.cpp), in their order.
    void addRepositoryProviders();
    void addHolderProviders();
    void createNotices();

    // Declared in creation order, so members go in the reverse order.
    InstalledEnvironment m_environment;
    SystemClock m_clock;
    // Crash reporting first, so that it sees everything after it; it sends only once the switch
    // is on.
    AnalyticsSwitches m_analyticsSwitches;
    CrashReportingClient m_crashReporting;
    ToolkitErrorForwarding m_toolkitErrors{m_crashReporting};
    CrashReportingEventSink m_crashEvents{m_crashReporting};
    WebEngineAuthentication m_webAuthentication;
    // The one ffmpeg backend of the run; it finds and checks the program on its first use.
    SubprocessFfmpegBackend m_ffmpeg{m_crashReporting, m_clock,
                                     SubprocessFfmpegBackend::productionLocator()};
    RootBinding<FfmpegBackend> m_ffmpegBinding{m_ffmpeg};
    std::unique_ptr<NativeCrashHandler> m_nativeCrashHandler;
    ServerClock m_serverClock{m_clock};
    RootBinding<ServerClock> m_serverClockBinding{m_serverClock};
    NetworkStatus m_networkStatus;
    AppProcessState m_processState;
    PersistedStateDiagnostics m_diagnostics{PersistedStateDiagnostics::developerLogReporter(),
                                            m_clock};
    RootBinding<PersistedStateDiagnostics> m_diagnosticsBinding{m_diagnostics};
    qint64 m_sessionStartMs = 0;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<TimezoneSource> m_timezoneSource;
    AppTimezone m_timezone{*m_timezoneSource, m_clock};
    std::optional<QString> m_platform;
    AppBlocObserver m_blocObserver;
    CubitObserverBinding m_blocObserverBinding{m_blocObserver};
    PlayerControlDiagnostics m_playerControlDiagnostics{
        m_clock, [] {
            return json::Object{{"app_version", json::fromQString(Constant::version())},
                                {"platform", "windows"}};
        }};
    // The built-in catalog until the catalog's own load is built.
    OnceFontCatalogService m_fontCatalog{{}};
    bool m_started = false;
    std::function<void()> m_quit = [] { QCoreApplication::quit(); };
    std::unique_ptr<LocalStores> m_stores;
    std::unique_ptr<YoutubeProxyConfigStorage> m_proxyConfig;
    std::unique_ptr<YoutubeProxyHttpClientFactory> m_proxyClients;
    std::unique_ptr<TranscriptYoutubeDownloadDiagnostics> m_youtubeDownloadDiagnostics;
    std::unique_ptr<YoutubeExplodeService> m_youtubeExplode;
    // Relays YouTube media to the engine through the proxy; its server starts on first use.
    std::unique_ptr<YoutubeMediaProxyService> m_mediaProxy;
    std::unique_ptr<FileCacheService> m_fileCaches;
    std::unique_ptr<AppLifecycleEvents> m_lifecycleEvents;
    std::unique_ptr<PostHogHttpClient> m_analyticsClient;
    std::unique_ptr<PostHogService> m_posthogService;
    std::unique_ptr<AnalyticsService> m_analyticsService;
    std::shared_ptr<SessionApiSource> m_session;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<RootBinding<ApiClient>> m_apiClientBinding;
    // The server's media file-type lists, fetched early in start-up.
    std::unique_ptr<MediaFileTypeConfigService> m_mediaFileTypes;
    // Made with the client; bound to the stored user at start-up.
    std::unique_ptr<PersistedTranscriptDiagnostics> m_transcriptDiagnostics;
    // Temporary object-storage credentials per purpose; sign-out resets them.
    std::unique_ptr<StsTokenManager> m_stsTokens;
    // The object-storage clients, signing at the server's time over one shared HTTP client.
    std::unique_ptr<OssClientFactory> m_ossClients;
    std::unique_ptr<LearningSyncHub> m_learningSync;
    std::unique_ptr<RootBinding<LearningSyncHub>> m_learningSyncBinding;
    std::optional<OfflineEnv> m_offlineEnv;
    std::unique_ptr<AudioHandler> m_audioHandler;
    std::unique_ptr<ConnectivityMonitor> m_connectivity;
    // What the repositories read of the device and of the stored session.
    DeviceInfoService m_deviceInfo;
    std::unique_ptr<SessionStorage> m_sessionStorage;
    // What the account holders reach outside the server: the push channel (nothing to withdraw on
    // the desktop), the object storage's credentials (over the token manager) and the system's
    // address launcher.
    // The push channel of the reminders: over the engine's channel when start-up gave one, else
    // nobody answers; the client of the reminders and of sign-in and sign-out.
    MethodChannelFactory m_methodChannels;
    std::unique_ptr<PlatformMethodChannel> m_pushChannel;
    std::unique_ptr<NativePush> m_nativePush;
    std::unique_ptr<ObjectStorageCredentials> m_objectStorageCredentials;
    SystemAddressLauncher m_addressLauncher;
    // Outlives the repositories that run it.
    std::unique_ptr<ShortVideoWiring> m_shortVideo;
    ProviderScope m_repositories;
    // The process-wide resolver of expiring platform media addresses, over the repositories.
    TemplateShortVideoMediaHeaders m_shortVideoMediaHeaders;
    std::unique_ptr<VolatilePlaybackUrlResolver> m_volatileResolver;
    std::unique_ptr<VolatilePlaybackUrlResolver::InstanceBinding> m_volatileResolverBinding;
    ProviderScope m_holders{&m_repositories};
    PageRegistry m_pages;
    std::unique_ptr<AppNotices> m_notices;
    // Its entries' holders look up the app-wide ones, so it goes first.
    std::unique_ptr<AppRouter> m_router;
};

} // namespace velmo
