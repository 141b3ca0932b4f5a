// The application's providers: which server repositories and which app-wide holders exist for the
// whole run, in their order, what each is built from and whether it is built at start or on its
// first lookup. Repositories are listed outside, holders inside; a creation function sees the
// entries listed before its own. A holder or repository of a later feature joins its list here
// with one entry, at its place in the order.

#include "app_root.h"
#include "short_video_wiring.h"

#include "core/config/constant.h"
#include "core/player/adapter/media_kit_adapter.h"
#include "core/services/oss_object_storage.h"
#include "core/services/youtube_explode_service.h"

#include <QLocale>

#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"
#include "features/app_config/app_config_cubit.h"
#include "features/app_shell/sidebar_cubit.h"
#include "features/audio_player/audio_player_cubit.h"
#include "features/auth/account_state_cleanup.h"
#include "features/auth/auth_cubit.h"
#include "features/notifications/notification_repository.h"
#include "features/notifications/reminder_cubit.h"
#include "features/onboarding/onboarding_cubit.h"
#include "features/player/cubit/player_layout_cubit.h"
#include "features/upload/cubit/background_upload_cubit.h"
#include "features/user/user_cubit.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations_lookup.h"
#include "shared/repository/auth_repository.h"
#include "shared/repository/collection_repository.h"
#include "shared/repository/config_repository.h"
#include "shared/repository/content_repository.h"
#include "shared/repository/helper_repository.h"
#include "shared/repository/review_repository.h"
#include "shared/repository/sentence_understanding_repository.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_overview_repository.h"
#include "shared/repository/transcript_practice_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "shared/repository/translate_repository.h"
#include "shared/repository/user_repository.h"
#include "shared/repository/user_words_repository.h"
#include "shared/storage/import_source_cache.h"

namespace velmo {

namespace {

// A repository over the shared API client, under its own path prefix.
template<typename T>
void addRepository(ProviderScope &scope, ApiClient &client)
{
    scope.lazy<T>([&client](ProviderLookup) { return std::make_unique<T>(client); });
}

// A holder closed when the scope closes.
template<typename T>
void addHolder(ProviderScope &scope, ProviderScope::Creation creation,
               ProviderScope::Create<T> create)
{
    scope.add<T>(creation, std::move(create), [](T &holder) { holder.close(); });
}

constexpr ProviderScope::Creation atOnce = ProviderScope::Creation::eager;

// Reads the device's time zone again and gives the name the application holds then.
QCoro::Task<std::optional<QString>> readAppTimezone(AppTimezone &timezone)
{
    co_await timezone.refreshAppTimezone();
    co_return timezone.appTimezone();
}

} // namespace

void AppRoot::addRepositoryProviders()
{
    ApiClient &client = *m_apiClient;
    m_sessionStorage =
        std::make_unique<SessionStorage>(m_stores->preferences(), m_stores->secrets(), m_clock);
    addRepository<ConfigRepository>(m_repositories, client);
    m_repositories.lazy<AuthRepository>([this, &client](ProviderLookup) {
        return std::make_unique<AuthRepository>(client, m_deviceInfo);
    });
    addRepository<UserRepository>(m_repositories, client);
    addRepository<HelperRepository>(m_repositories, client);
    addRepository<CollectionRepository>(m_repositories, client);
    // The device-side short-video extraction the link and collection imports run first.
    m_shortVideo = std::make_unique<ShortVideoWiring>(
        m_clock, WebHttpClientSettings{}, DouyinHosts{}, &m_stores->preferences(),
        [this](QString event, json::Object properties) {
            return posthogService().capture(std::move(event), std::move(properties));
        });
    m_repositories.lazy<TranscriptRepository>([this, &client](ProviderLookup) {
        return std::make_unique<TranscriptRepository>(client, nullptr, &m_shortVideo->extraction());
    });
    addRepository<TranscriptSentencesRepository>(m_repositories, client);
    m_repositories.lazy<ContentSourceRepository>([this, &client](ProviderLookup) {
        ContentSourceDeviceImport deviceImport;
        deviceImport.douyinMixSource = m_shortVideo->douyinMixSource();
        deviceImport.uploader =
            std::make_shared<StsObjectStorageUploader>(*m_stsTokens, *m_ossClients);
        return std::make_unique<ContentSourceRepository>(client, std::move(deviceImport));
    });
    addRepository<TranslateRepository>(m_repositories, client);
    addRepository<TranscriptMediaRepository>(m_repositories, client);
    addRepository<TranscriptOverviewRepository>(m_repositories, client);
    m_repositories.lazy<TranscriptPracticeRepository>([this, &client](ProviderLookup) {
        return std::make_unique<TranscriptPracticeRepository>(client, *m_sessionStorage,
                                                              m_serverClock);
    });
    addRepository<UserWordsRepository>(m_repositories, client);
    addRepository<ReviewRepository>(m_repositories, client);
    addRepository<SentenceUnderstandingRepository>(m_repositories, client);
    addRepository<NotificationRepository>(m_repositories, client);
}

void AppRoot::addHolderProviders()
{
    PreferencesStore &preferences = m_stores->preferences();
    PersistedStateStore &persisted = m_stores->persistedState();
    m_pushChannel = m_methodChannels
                        ? m_methodChannels(NativePush::channelName())
                        : std::make_unique<UnansweredMethodChannel>(NativePush::channelName());
    m_nativePush = std::make_unique<NativePush>(*m_pushChannel);

    addHolder<AppConfigCubit>(m_holders, atOnce, [this](ProviderLookup scope) {
        AppConfigEnvironment environment;
        environment.client = m_apiClient.get();
        environment.networkStatus = &m_networkStatus;
        environment.store = &m_stores->persistedState();
        environment.clock = &m_clock;
        environment.processState = &m_processState;
        environment.lifecycle = m_lifecycleEvents.get();
        environment.flushLearningSync = [] { LearningSync::flush(); };
        environment.refreshTimezone = [this] { m_timezone.refreshAppTimezone(); };
        environment.retryTranscriptDiagnostics = [this] { m_transcriptDiagnostics->retry(); };
        return std::make_unique<AppConfigCubit>(scope.get<ConfigRepository>(), *m_connectivity,
                                                std::move(environment));
    });
    addHolder<LocaleCubit>(m_holders, atOnce, [&preferences](ProviderLookup) {
        return std::make_unique<LocaleCubit>(preferences, &systemPreferredLocales);
    });
    addHolder<ThemeModeCubit>(m_holders, atOnce, [&preferences](ProviderLookup) {
        return std::make_unique<ThemeModeCubit>(preferences);
    });
    addHolder<SidebarCubit>(m_holders, atOnce, [&persisted](ProviderLookup) {
        return std::make_unique<SidebarCubit>(persisted);
    });
    addHolder<PlayerLayoutCubit>(m_holders, atOnce, [&persisted](ProviderLookup) {
        return std::make_unique<PlayerLayoutCubit>(persisted);
    });
    // A first run's native language follows the interface language: traditional Chinese keeps
    // its own, everything else starts from "zh".
    addHolder<OnBoardingCubit>(m_holders, atOnce, [&persisted](ProviderLookup scope) {
        const AppLocale locale = scope.get<LocaleCubit>().effectiveLocale();
        return std::make_unique<OnBoardingCubit>(
            persisted, OnBoardingCubit::nativeLanguageFor(AppLocale::optionCode(locale),
                                                          locale.toLanguageTag()));
    });
    addHolder<AuthCubit>(m_holders, atOnce, [this, &preferences](ProviderLookup scope) {
        AuthEnvironment environment;
        environment.auth = &scope.get<AuthRepository>();
        environment.preferences = &preferences;
        environment.sessions = m_sessionStorage.get();
        environment.nativePush = m_nativePush.get();
        environment.stsTokens = m_objectStorageCredentials.get();
        environment.launcher = &m_addressLauncher;
        environment.clock = &m_clock;
        PostHogService &analytics = posthogService();
        environment.analytics.identify = [&analytics](QString userId, json::Object properties) {
            return analytics.identify(std::move(userId), std::move(properties));
        };
        environment.analytics.capture = [&analytics](QString event) {
            return analytics.capture(std::move(event));
        };
        environment.analytics.reset = [&analytics] { return analytics.reset(); };
        environment.google.clientId = Constant::googleSignInDesktopClientId();
        environment.google.clientSecret = Constant::googleSignInDesktopClientSecret();
        environment.google.authorizationEndpoint = QUrl(Constant::googleOAuthAuthorizeUrl());
        environment.google.tokenEndpoint = QUrl(Constant::googleOAuthTokenUrl());
        environment.googleHttpClients = &createSystemProxyHttpClient;
        environment.startUserId = UserStorage(preferences).getUserId();
        auto auth = std::make_unique<AuthCubit>(std::move(environment));
        auth->addIdentityListener([this](const std::optional<QString> &userId) {
            m_transcriptDiagnostics->bindUser(userId);
            m_playerControlDiagnostics.bindUser(userId);
        });
        return auth;
    });
    // The desktop never registers for push reminders: the holder is made with its switch off.
    addHolder<ReminderCubit>(m_holders, atOnce, [this](ProviderLookup scope) {
        ReminderEnvironment environment;
        environment.active = false;
        environment.auth = &scope.get<AuthCubit>();
        environment.locale = &scope.get<LocaleCubit>();
        environment.push = m_nativePush.get();
        environment.notifications = &scope.get<NotificationRepository>();
        environment.readTimezone = [this] { return readAppTimezone(m_timezone); };
        environment.platformLocaleTag = [] { return QLocale::system().bcp47Name(); };
        return std::make_unique<ReminderCubit>(std::move(environment));
    });
    addHolder<UserCubit>(m_holders, atOnce, [this, &preferences, &persisted](ProviderLookup scope) {
        UserEnvironment environment;
        environment.users = &scope.get<UserRepository>();
        environment.auth = &scope.get<AuthRepository>();
        environment.persisted = &persisted;
        environment.preferences = &preferences;
        environment.crashReporter = &m_crashReporting;
        environment.connectivity = m_connectivity.get();
        environment.processState = &m_processState;
        environment.stsTokens = m_objectStorageCredentials.get();
        environment.objectStorage = ossObjectStorageClients(*m_ossClients);
        environment.clock = &m_clock;
        return std::make_unique<UserCubit>(std::move(environment));
    });
    addHolder<AudioPlayerCubit>(m_holders, atOnce, [this, &persisted](ProviderLookup) {
        return std::make_unique<AudioPlayerCubit>(*m_audioHandler, persisted);
    });
    addHolder<BackgroundUploadCubit>(
        m_holders, atOnce, [this, &preferences, &persisted](ProviderLookup scope) {
            BackgroundUploadEnvironment environment;
            environment.store = &persisted;
            environment.media = &scope.get<TranscriptMediaRepository>();
            environment.transcripts = &scope.get<TranscriptRepository>();
            environment.clock = &m_clock;
            environment.crashReporter = &m_crashReporting;
            environment.credentials = [tokens = m_stsTokens.get()] {
                return tokens->ensureValid(StsPurpose::cloudSyncMedia);
            };
            environment.createClient = [clients = m_ossClients.get()](const StsToken &token) {
                return clients->createOssClient(token);
            };
            environment.openImportCache = [this, &preferences] {
                return ImportSourceCache::open(preferences, m_clock);
            };
            environment.mediaFileTypes = [types = m_mediaFileTypes.get()] {
                return types ? types->cachedConfig() : MediaFileTypeConfig::builtIn();
            };
            auto holder = std::make_unique<BackgroundUploadCubit>(std::move(environment));
            // Left running: the import cache stops protecting sources no unfinished upload needs.
            holder->reconcileImportSourcesOnStartup(ImportSourceCache::sessionStartMs());
            return holder;
        });
    // Until the per-user scope exists: a change of account clears the audio queue, and the user
    // at sign-out.
    m_holders.eager<AccountIdentityFollower>([](ProviderLookup scope) {
        AuthCubit &auth = scope.get<AuthCubit>();
        return std::make_unique<AccountIdentityFollower>(
            auth, scope.get<AudioPlayerCubit>(), scope.get<UserCubit>(), auth.identityUserId());
    });
}

YoutubeExplodeService &AppRoot::youtubeExplodeService()
{
    if (m_youtubeExplode)
        return *m_youtubeExplode;
    if (!m_proxyClients || !m_posthogService || !m_transcriptDiagnostics)
        throw std::logic_error("the YouTube stream service needs the started providers");
    YoutubeExplodeEnvironment environment;
    environment.clock = &m_clock;
    environment.proxies = m_proxyClients.get();
    environment.config = &m_repositories.get<ConfigRepository>();
    environment.capture = [analytics = m_posthogService.get()](QString event,
                                                               json::Object properties) {
        return analytics->capture(std::move(event), std::move(properties));
    };
    m_youtubeDownloadDiagnostics =
        std::make_unique<TranscriptYoutubeDownloadDiagnostics>(*m_transcriptDiagnostics);
    environment.traceEnvironment.clock = &m_clock;
    environment.traceEnvironment.diagnostics = m_youtubeDownloadDiagnostics.get();
    environment.traceEnvironment.connectivity = m_connectivity.get();
    m_youtubeExplode = std::make_unique<YoutubeExplodeService>(std::move(environment));
    return *m_youtubeExplode;
}

std::unique_ptr<RuvuzizUviruvCubit>
AppRoot::createMediaSession(std::function<double(TPlayerAdapter &)> rateSource,
                            std::function<bool()> contentBlockDetectionEnabled)
{
    if (!m_connectivity)
        throw std::logic_error("the media session needs the started providers");
    RuvuzizUviruvEnvironment environment;
    environment.clock = &m_clock;
    environment.preferences = &m_stores->preferences();
    environment.transcripts = &m_repositories.get<TranscriptRepository>();
    environment.sentences = &m_repositories.get<TranscriptSentencesRepository>();
    environment.crashReporter = &m_crashReporting;
    environment.controlDiagnostics = &m_playerControlDiagnostics;
    environment.lifecycle = m_lifecycleEvents.get();
    environment.rateSource = std::move(rateSource);
    environment.contentBlockDetectionEnabled = std::move(contentBlockDetectionEnabled);
    environment.detectMediaType = [types = m_mediaFileTypes.get()](const QString &url) {
        return detectMediaType(url, types ? types->cachedConfig() : MediaFileTypeConfig::builtIn());
    };
    // The engine adapter plays files and addresses; the YouTube players are not part of this
    // build, so opening one fails and the session reports it.
    environment.adapterFactory =
        [this](RuvuzizUviruvAdapterType type) -> std::unique_ptr<TPlayerAdapter> {
        if (type != RuvuzizUviruvAdapterType::mediaKit)
            throw std::runtime_error("no YouTube player in this build");
        MediaKitEnvironment engine{m_clock, m_crashReporting, {}, {}};
        if (m_proxyClients) {
            engine.mediaPlaybackProxyUrl = [proxies = m_proxyClients.get()](const QString &url) {
                return proxies->getMediaPlaybackProxyUrl(url);
            };
        }
        if (m_mediaProxy) {
            engine.playbackUrlPreparer = [proxy = m_mediaProxy.get()](QString url) {
                return proxy->preparePlaybackUrl(std::move(url));
            };
        }
        if (m_mediaFileTypes)
            engine.mediaFileTypes = m_mediaFileTypes->cachedConfig();
        return std::make_unique<MediaKitAdapter>(std::move(engine));
    };
    return std::make_unique<RuvuzizUviruvCubit>(std::move(environment));
}

} // namespace velmo
