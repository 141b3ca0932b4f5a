#include "app_root.h"

#include "short_video_wiring.h"
#include "sts_token_credentials.h"

#include "app_notices.h"

#include "core/config/constant.h"
#include "core/logging/bootstrap_log.h"
#include "core/logging/log.h"
#include "core/platform/installer_signature.h"
#include "core/platform/known_folders.h"
#include "core/scope/scope_log.h"
#include "core/services/clip_audio_platform.h"
#include "core/services/network_information_connectivity.h"
#include "core/services/web_browser_service.h"
#include "core/utils/stack_trace.h"
#include "features/app_config/app_config_cubit.h"
#include "features/app_config/gui_lifecycle_events.h"
#include "features/app_shell/app_shell_pages.h"
#include "features/auth/view/auth_pages.h"
#include "features/onboarding/onboarding_pages.h"
#include "features/router/stored_route_guard_inputs.h"
#include "shared/models/content/podcast_search_result.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/models/user/user_word.h"
#include "shared/repository/config_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/storage/app_storage_dir.h"
#include "shared/storage/import_source_cache.h"
#include "shared/storage/session_storage.h"
#include "shared/storage/youtube_proxy_config_storage.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QUuid>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmo {

AppRoot::InstalledEnvironment::InstalledEnvironment(Environment environment)
{
    // One root at a time: a second one fails here, before it touches anything of the first.
    if (EnvironmentStore::isInitialized())
        throw std::logic_error(
            "the environment values are installed already: another application root lives");
    EnvironmentStore::install(std::move(environment));
}

AppRoot::InstalledEnvironment::~InstalledEnvironment()
{
    EnvironmentStore::clear();
}

namespace {

// A player-control report as a message of the crash service with its own scope. Answers the
// event id when the service took it, the empty id when a filter dropped it or sending is off.
QCoro::Task<QString> sendControlReport(CrashReportingClient &client,
                                       PlayerControlReportMessage report)
{
    CrashEvent event;
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    event.level = CrashLevel::info;
    event.message = CrashMessage{std::move(report.message), std::nullopt, {}};
    CrashUser user;
    user.id = std::move(report.userId);
    event.user = std::move(user);
    event.tags = std::move(report.tags);
    event.contexts = std::move(report.contexts);
    const QString eventId = event.eventId;
    const CrashSendOutcome outcome = co_await client.captureEventWithOwnScope(std::move(event));
    if (outcome == CrashSendOutcome::failed)
        throw std::runtime_error("the crash service did not take the player-control report");
    co_return outcome == CrashSendOutcome::sent
        ? eventId
        : QString::fromLatin1(PlayerControlDiagnostics::emptyEventId);
}

std::unique_ptr<TimezoneSource> requireSource(std::unique_ptr<TimezoneSource> source)
{
    if (!source)
        throw std::invalid_argument("the application root needs a time-zone source");
    return source;
}

void logScreenViewFailure(const QString &error)
{
    qCWarning(lcAppRoot).noquote()
        << logEvent(QStringLiteral("screen_view_failed"), {{QStringLiteral("error"), error}});
}

// A screen view is queued by the analytics client; nobody waits for it, and a failure is only
// logged.
QCoro::Task<void> captureScreenView(PostHogService &service, QString event, json::Object properties)
{
    try {
        co_await service.capture(std::move(event), std::move(properties));
    } catch (const std::exception &error) {
        logScreenViewFailure(QString::fromUtf8(error.what()));
    }
}

// A navigation as the crash reporter's breadcrumb: type and category "navigation", the state and
// the page names left and reached as its data.
CrashBreadcrumb navigationCrashBreadcrumb(const NavigationBreadcrumb &navigation)
{
    CrashBreadcrumb breadcrumb;
    breadcrumb.type = NavigationBreadcrumb::type();
    breadcrumb.category = NavigationBreadcrumb::type();
    breadcrumb.level = CrashLevel::info;
    breadcrumb.data["state"] = json::toValue(navigation.state);
    if (navigation.from)
        breadcrumb.data["from"] = json::toValue(*navigation.from);
    if (navigation.to)
        breadcrumb.data["to"] = json::toValue(*navigation.to);
    return breadcrumb;
}

// The records that pages receive as extras and that exist already, bound to their kinds.
RouteExtraTypes appRouteExtraTypes()
{
    RouteExtraTypes types;
    types.bind<UserWord>(RouteExtraKind::userWord);
    types.bind<Sentence>(RouteExtraKind::sentence);
    types.bind<PodcastResult>(RouteExtraKind::podcastResult);
    types.bind<LinkImportResponse>(RouteExtraKind::linkImportResponse);
    return types;
}

} // namespace

AppRoot::AppRoot(Environment environment, std::unique_ptr<TimezoneSource> timezoneSource)
    : m_environment(std::move(environment))
    , m_crashReporting(applicationCrashReportingOptions(
                           Constant::sentryDsn(), Constant::version(), Constant::env(),
                           [switches = &m_analyticsSwitches] { return switches->sentryEnabled(); },
                           QUrl(Constant::cdnUrl()).host()),
                       m_clock, CrashReportingClient::systemRandom(), CrashHostFacts::current())
    , m_timezoneSource(requireSource(std::move(timezoneSource)))
{
    // The start-up measurements of the persisted state go out as a log record, once consented;
    // the native crashes of earlier runs follow the switch too.
    m_diagnostics.setReporter(m_crashReporting.persistedStateReporter());
    QObject::connect(&m_analyticsSwitches, &AnalyticsSwitches::sentryEnabledChanged,
                     &m_analyticsSwitches,
                     [client = &m_crashReporting] { client->reportingEnabled(); });
    m_playerControlDiagnostics.setReportSending(
        [this] {
            return m_analyticsSwitches.sentryEnabled() && m_crashReporting.isSendingEnabled();
        },
        [client = &m_crashReporting](PlayerControlReportMessage report) {
            return sendControlReport(*client, std::move(report));
        });
    m_sessionStartMs = m_clock.now().toMSecsSinceEpoch();
    ImportSourceCache::setSessionStartMs(m_sessionStartMs);
}

AppRoot::~AppRoot()
{
    // The members would go in this order too; spelled out, each step's facades are unbound
    // before the object they reach goes.
    m_router.reset();
    m_notices.reset();
    m_holders.close();
    m_volatileResolverBinding.reset();
    m_volatileResolver.reset();
    m_youtubeExplode.reset();
    m_youtubeDownloadDiagnostics.reset();
    m_repositories.close();
    m_connectivity.reset();
    m_learningSyncBinding.reset();
    m_learningSync.reset();
    m_audioHandler.reset();
    m_offlineEnv.reset();
    m_apiClientBinding.reset();
    m_apiClient.reset();
    m_session.reset();
    m_analyticsService.reset();
    m_posthogService.reset();
    m_analyticsClient.reset();
    m_lifecycleEvents.reset();
    m_fileCaches.reset();
    m_proxyClients.reset();
    m_proxyConfig.reset();
    m_stores.reset();
    m_nativeCrashHandler.reset();
    qCInfo(lcAppRoot).noquote() << logEvent(QStringLiteral("app_root_closed"));
}

QCoro::Task<void> AppRoot::start(std::shared_ptr<AppRoot> root, StoresOpener openStores,
                                 ApiClientSettings clientSettings,
                                 MediaEngineStarter startMediaEngine)
{
    // Held here, the root outlives every wait of start-up; when only start-up holds it after a
    // wait, its owner has let go and it goes with this frame.
    registerWindowsJustAudioErrors();
    root->startMediaEngine(startMediaEngine);
    root->openStores(openStores);
    root->armNativeCrashReports();
    co_await root->prepareSecrets();
    if (root.use_count() == 1)
        co_return;
    root->createFileCaches();
    root->createAnalytics();
    root->createApiClient(std::move(clientSettings));
    const std::optional<QString> userId = UserStorage(root->stores().preferences()).getUserId();
    root->bindDiagnostics(userId);
    root->openOfflineEnv(userId);
    root->createLearningSync();
    co_await LearningSync::bindUser(userId);
    if (root.use_count() == 1)
        co_return;
    // Left running: the root page waits neither for the first flush nor for the font catalog.
    LearningSync::flush();
    root->m_fontCatalog.ensureLoaded();
    root->m_mediaFileTypes->warmUp();
    root->openPersistedState();
    root->createAudioHandler();
    root->createRouter();
    root->m_started = true;
}

void AppRoot::openStores(const StoresOpener &openStores)
{
    if (m_stores)
        throw std::logic_error("the local stores are open already");
    m_stores = openStores();
    if (!m_stores)
        throw std::runtime_error("the local stores could not be opened");
}

void AppRoot::armNativeCrashReports()
{
    // What earlier runs left waits for the switch; this run's crashes are written from now on.
    const QString &folder = m_stores->storageDir();
    m_crashReporting.holdNativeCrashReports(NativeCrashHandler::takePendingReports(folder));
    m_nativeCrashHandler = NativeCrashHandler::install(folder, Constant::version());
}

QCoro::Task<void> AppRoot::prepareSecrets()
{
    // start() keeps the root alive across these waits.
    co_await SessionStorage(m_stores->preferences(), m_stores->secrets(), m_clock).prepare();
    co_await YoutubeProxyConfigStorage(m_stores->preferences(), m_stores->secrets()).prepare();
}

void AppRoot::createFileCaches()
{
    m_proxyConfig =
        std::make_unique<YoutubeProxyConfigStorage>(m_stores->preferences(), m_stores->secrets());
    m_proxyClients = std::make_unique<YoutubeProxyHttpClientFactory>(*m_proxyConfig);
    m_mediaProxy = std::make_unique<YoutubeMediaProxyService>(*m_proxyClients, m_clock);
    m_fileCaches = std::make_unique<FileCacheService>(*m_proxyClients, m_clock);
}

void AppRoot::createAnalytics()
{
    m_lifecycleEvents = std::make_unique<GuiAppLifecycleEvents>();
    m_analyticsClient =
        std::make_unique<PostHogHttpClient>(m_stores->preferences(), *m_lifecycleEvents, m_clock);
    m_posthogService =
        std::make_unique<PostHogService>(*m_analyticsClient, m_clock, Constant::isDevelopment());
    m_analyticsService = std::make_unique<AnalyticsService>(
        m_analyticsSwitches, *m_analyticsClient, m_diagnostics, AnalyticsSettings::fromConstants());
}

void AppRoot::createApiClient(ApiClientSettings settings)
{
    // Requests carry the stored session; every answer's date sets the server clock.
    m_session = std::make_shared<SessionApiSource>(
        SessionStorage(m_stores->preferences(), m_stores->secrets(), m_clock));
    settings.session = m_session;
    settings.clock = &m_clock;
    settings.serverClock = &m_serverClock;
    settings.networkStatus = &m_networkStatus;
    // No retries while the configuration holder holds the server unreachable.
    settings.isOffline = [processState = &m_processState] { return processState->appOffline(); };
    // Every request carries the time zone and the platform start-up resolved, and waits for a
    // time-zone read in flight.
    settings.timezone = [this] { return m_timezone.appTimezone(); };
    settings.awaitTimezoneRefresh = [this] { return m_timezone.awaitRefreshInFlight(); };
    settings.platform = [this] { return m_platform; };
    m_apiClient = std::make_unique<ApiClient>(std::move(settings));
    m_apiClientBinding = std::make_unique<RootBinding<ApiClient>>(*m_apiClient);
    m_mediaFileTypes = std::make_unique<MediaFileTypeConfigService>(*m_apiClient);
    PersistedTranscriptDiagnostics::Environment diagnostics;
    diagnostics.client = m_apiClient.get();
    diagnostics.preferences = &m_stores->preferences();
    diagnostics.serverClock = &m_serverClock;
    diagnostics.clock = &m_clock;
    diagnostics.appVersion = Constant::version();
    m_transcriptDiagnostics = std::make_unique<PersistedTranscriptDiagnostics>(diagnostics);
    m_stsTokens = std::make_unique<StsTokenManager>(*m_apiClient, m_serverClock);
    m_ossClients = std::make_unique<OssClientFactory>(
        m_clock, [serverClock = &m_serverClock] { return serverClock->now(); }, OssSettings());
    m_objectStorageCredentials = std::make_unique<StsTokenCredentials>(*m_stsTokens, OssSettings());
}

void AppRoot::createLearningSync()
{
    // The outbox follows the signed-in user and sends for the session's account only.
    std::shared_ptr<SessionApiSource> session = m_session;
    m_learningSync = std::make_unique<LearningSyncHub>(
        LearningSyncEnvironment{&m_stores->boxes(), m_apiClient.get(), &m_clock,
                                [session] { return session->validSessionUserId(); }});
    m_learningSyncBinding = std::make_unique<RootBinding<LearningSyncHub>>(*m_learningSync);
}

void AppRoot::startMediaEngine(const MediaEngineStarter &startMediaEngine)
{
    if (!startMediaEngine)
        return;
    try {
        startMediaEngine();
    } catch (const std::exception &error) {
        // Media playback is unavailable this run; everything else starts.
        qCWarning(lcBootstrap).noquote()
            << QStringLiteral("media engine failed to start, media playback unavailable: ") +
                   QString::fromUtf8(error.what())
            << QStringLiteral("\n") + currentStackTrace().join(QLatin1Char('\n'));
    }
}

void AppRoot::bindDiagnostics(const std::optional<QString> &userId)
{
    m_transcriptDiagnostics->bindUser(userId);
    m_playerControlDiagnostics.bindUser(userId);
}

void AppRoot::openOfflineEnv(const std::optional<QString> &userId)
{
    m_offlineEnv.emplace(OfflineEnv::openForUser(m_stores->boxes(), resolveAppFilesDir(), userId));
}

void AppRoot::openPersistedState()
{
    m_stores->openPersistedState(m_diagnostics);
}

void AppRoot::createAudioHandler()
{
    AudioServiceStart start = initAudioServiceIfConsented();
    qCInfo(lcBootstrap).noquote() << start.logLine;
    m_audioHandler = std::move(start.handler);
}

void AppRoot::createRouter()
{
    AppShellServices shell;
    shell.clock = &m_clock;
    shell.initializeAnalytics = [this](bool lifecycle, bool rageclick, bool screen) {
        return m_analyticsService->initialize(lifecycle, rageclick, screen);
    };
    shell.hasValidSession = [this] {
        return SessionStorage(m_stores->preferences(), m_stores->secrets(), m_clock)
            .hasValidSession();
    };
    shell.quit = [this] { m_quit(); };
    shell.openAddress = [](const QString &address) { QDesktopServices::openUrl(QUrl(address)); };
    shell.userAgreementAddress = Constant::userAgreementUrl();
    shell.userPrivacyAddress = Constant::userPrivacyUrl();
    shell.homeLoaded = [this](QWidget &home) {
        if (!m_notices)
            return;
        const bool firstLaunch = m_holders.get<AppConfigCubit>().state().firstLaunch;
        // Runs on by itself; each notice logs its own failures.
        m_notices->home().run(QPointer<QWidget>(&home), firstLaunch);
    };
    registerAppShellPages(m_pages, std::move(shell));
    AuthPagesServices auth;
    auth.clock = &m_clock;
    auth.lifecycle = m_lifecycleEvents.get();
    auth.openAddress = [this](const QString &address) {
        openWebBrowser(address, m_addressLauncher);
    };
    auth.userAgreementAddress = Constant::userAgreementUrl();
    auth.userPrivacyAddress = Constant::userPrivacyUrl();
    registerAuthPages(m_pages, std::move(auth));
    registerOnBoardingPages(m_pages);
    AppRouterServices services;
    services.guards = storedRouteGuardInputs(
        RouteGuardStores{[this]() -> PreferencesStore & { return m_stores->preferences(); },
                         [this]() -> PersistedStateStore & { return m_stores->persistedState(); },
                         &m_stores->secrets(), &m_clock});
    services.extraTypes = appRouteExtraTypes();
    services.holders = &m_holders;
    services.scopes = m_pages.scopeFactories();
    services.switches = &m_analyticsSwitches;
    services.process = &m_processState;
    services.captureScreenView =
        [service = m_posthogService.get()](const QString &event, const json::Object &properties) {
            captureScreenView(*service, event, properties);
        };
    services.breadcrumbs = [client = &m_crashReporting](const NavigationBreadcrumb &navigation) {
        client->addBreadcrumb(navigationCrashBreadcrumb(navigation));
    };
    m_router = std::make_unique<AppRouter>(std::move(services));
    // No guard or page waits at the splash screen: it is shown before this returns.
    m_router->router().start();
}

AppRouter &AppRoot::router()
{
    if (!m_router)
        throw std::logic_error("the router is not made yet");
    return *m_router;
}

void AppRoot::startProviders()
{
    if (!m_started)
        throw std::logic_error("the providers start after the root's start-up");
    if (m_connectivity)
        throw std::logic_error("the providers are started already");
    m_connectivity = std::make_unique<NetworkInformationConnectivity>();

    addRepositoryProviders();
    m_volatileResolver = std::make_unique<VolatilePlaybackUrlResolver>(
        m_clock,
        VolatilePlaybackUrlResolver::defaultCollaborators(
            [this]() -> TranscriptRepository & {
                return m_repositories.get<TranscriptRepository>();
            },
            [this]() -> ConfigRepository & { return m_repositories.get<ConfigRepository>(); },
            m_shortVideoMediaHeaders));
    m_volatileResolverBinding =
        std::make_unique<VolatilePlaybackUrlResolver::InstanceBinding>(*m_volatileResolver);
    addHolderProviders();
    m_holders.start();
    createNotices();
}

void AppRoot::createNotices()
{
    AppNoticesEnvironment environment;
    environment.client = m_apiClient.get();
    environment.preferences = &m_stores->preferences();
    environment.clock = &m_clock;
    environment.capture = [service = m_posthogService.get()](QString event,
                                                             json::Object properties) {
        return service->capture(std::move(event), std::move(properties));
    };
    // Only web addresses leave for the system's browser.
    environment.canOpen = [](QUrl address) -> QCoro::Task<bool> {
        co_return isExternalWebAddress(address);
    };
    environment.openExternal = [](QUrl address) -> QCoro::Task<void> {
        if (isExternalWebAddress(address))
            QDesktopServices::openUrl(address);
        co_return;
    };
    environment.navigate = [this](const AnnouncementRouteTarget &target) {
        if (!m_router)
            return;
        Router &router = m_router->router();
        if (target.location)
            router.push(*target.location);
        else
            router.pushNamed(target.name, {}, target.query);
    };
    environment.copyToClipboard = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    environment.updater.clock = &m_clock;
    environment.updater.temporaryFolder = platform::temporaryFolder();
    environment.updater.verifySignature = [](const QString &path) {
        return verifyInstallerPublisher(std::filesystem::path(path.toStdU16String()));
    };
    environment.updater.startDetached = [](const QString &path) {
        return QProcess::startDetached(path, {});
    };
    // The installer replaces the program: the caches' indexes are written, then the process ends.
    environment.updater.exitProcess = [this] {
        if (m_fileCaches)
            m_fileCaches->flush();
        std::_Exit(0);
    };
    environment.version = Constant::version();
    environment.development = Constant::isDevelopment();
    m_notices = std::make_unique<AppNotices>(std::move(environment));
}

AppNotices &AppRoot::notices()
{
    if (!m_notices)
        throw std::logic_error("the notices are not made yet");
    return *m_notices;
}

LocalStores &AppRoot::stores()
{
    if (!m_stores)
        throw std::logic_error("the local stores are not open yet");
    return *m_stores;
}

ApiClient &AppRoot::apiClient()
{
    if (!m_apiClient)
        throw std::logic_error("the API client is not built yet");
    return *m_apiClient;
}

FileCacheService &AppRoot::fileCaches()
{
    if (!m_fileCaches)
        throw std::logic_error("the file caches are not built yet");
    return *m_fileCaches;
}

AppLifecycleEvents &AppRoot::lifecycleEvents()
{
    if (!m_lifecycleEvents)
        throw std::logic_error("the lifecycle events are not made yet");
    return *m_lifecycleEvents;
}

ConnectivityMonitor &AppRoot::connectivity()
{
    if (!m_connectivity)
        throw std::logic_error("the connectivity monitor is not made yet");
    return *m_connectivity;
}

PostHogService &AppRoot::posthogService()
{
    if (!m_posthogService)
        throw std::logic_error("product analytics is not made yet");
    return *m_posthogService;
}

AnalyticsService &AppRoot::analyticsService()
{
    if (!m_analyticsService)
        throw std::logic_error("product analytics is not made yet");
    return *m_analyticsService;
}

const OfflineEnv &AppRoot::offlineEnv() const
{
    if (!m_offlineEnv)
        throw std::logic_error("the offline environment is not open yet");
    return *m_offlineEnv;
}

AudioHandler &AppRoot::audioHandler()
{
    if (!m_audioHandler)
        throw std::logic_error("the audio handler is not made yet");
    return *m_audioHandler;
}

LearningSyncHub &AppRoot::learningSync()
{
    if (!m_learningSync)
        throw std::logic_error("the learning outbox is not built yet");
    return *m_learningSync;
}

} // namespace velmo
