#pragma once

// The one app-wide holder of configuration that is not tied to the signed-in account's server
// settings. It keeps its record in the persisted-state store under "AppConfigCubit" and
// - takes the user's choices (privacy consent, first launch, the transcription guide, the starter
//   episode, the default collection, two preference switches, the desktop shortcut bindings);
// - decides whether the application server is reachable (`networkAvailable`): from the device's
//   connectivity, a probe of "/health" within 4 s and the API client's unreachable reports. While
//   the server is unreachable it sets the application-wide offline flag and probes every 20 s;
//   when the server returns through a reconciliation or the poll it refetches the server
//   configuration, flushes the learning outbox and retries the transcript diagnostics;
// - fetches and caches the server's configuration: the learnable languages (with retries), the
//   channel flags, the expression catalog, the recent transcription languages and the
//   selectable upload languages.
//
// The application root creates it once, eagerly and first among the holders, and closes it at
// the end. Everything runs on the event loop; work that waits re-checks the holder afterwards and
// stops without effect once it is closed or gone.

#include "core/api_client/api_client.h"
#include "core/api_client/network_status.h"
#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "core/services/api_health_reachability.h"
#include "core/services/app_process_state.h"
#include "core/services/connectivity_monitor.h"
#include "core/time/clock.h"
#include "features/app_config/app_config_state.h"
#include "shared/cubit/hydrated_cubit.h"
#include "shared/repository/channel_flags_fetch.h"
#include "shared/repository/config_repository.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// What the holder uses besides its repository and connectivity monitor. The application root
// hands its own objects; the functions may be empty while their services do not exist.
struct AppConfigEnvironment
{
    // The reachability probe, the version and transcript repositories.
    ApiClient *client = nullptr;
    // The API client's unreachable reports.
    NetworkStatus *networkStatus = nullptr;
    PersistedStateStore *store = nullptr;
    Clock *clock = nullptr;
    // The offline flag and the lifecycle state this holder writes.
    AppProcessState *processState = nullptr;
    // The application's lifecycle changes.
    AppLifecycleEvents *lifecycle = nullptr;
    // Flushes the learning outbox (LearningSync::flush in the program).
    std::function<void()> flushLearningSync;
    // Starts a refresh of the application's time zone.
    std::function<void()> refreshTimezone;
    // Retries the stored transcript diagnostics.
    std::function<void()> retryTranscriptDiagnostics;
};

class AppConfigCubit : public HydratedCubit<AppConfigState>
{
public:
    // The key of the holder's record in the persisted-state store.
    static QString storageKey() { return QStringLiteral("AppConfigCubit"); }

    static constexpr std::chrono::milliseconds kProbeLimit{4000};
    static constexpr std::chrono::milliseconds kOfflinePollInterval{20000};
    // API unreachable reports this soon after a successful probe are ignored.
    static constexpr std::chrono::milliseconds kReachableGrace{10000};
    static constexpr std::chrono::milliseconds kLanguageFetchDelay{2000};
    static constexpr int kLanguageFetchAttempts = 3;
    // A language list shorter than this is fetched again when the server returns.
    static constexpr qsizetype kCompleteLanguageListSize = 100;

    // Throws std::invalid_argument without a client, unreachable signal, store, clock, process
    // state or lifecycle events.
    AppConfigCubit(ConfigRepository &repository, ConnectivityMonitor &connectivity,
                   AppConfigEnvironment environment, QObject *parent = nullptr);
    ~AppConfigCubit() override;

    // User choices. The privacy consent is never withdrawn.
    void setPrivacyConsent();
    void setNotFirstLaunch();
    // True once per installation: the caller shows the guide only then.
    bool claimTranscriptionGuide();
    void setStarterEpisodeId(qint64 episodeId, std::optional<QString> accountId);
    void clearStarterEpisodeId();
    void clearCollection();
    void setAutoScrollToLastPlayed(bool enabled);
    void setYoutubeEnhanced(bool enabled);

    // Desktop shortcuts, under the modifier rules of the platform given (the theme's).
    std::optional<DesktopShortcutProblem>
    validateDesktopShortcut(DesktopShortcutAction action,
                            const std::optional<DesktopShortcutBinding> &binding,
                            DesktopShortcutPlatform platform) const;
    // Stores the binding unless it has a problem, which it returns: the action's default binding
    // removes the action's entry, none unbinds the action.
    std::optional<DesktopShortcutProblem>
    setDesktopShortcut(DesktopShortcutAction action,
                       const std::optional<DesktopShortcutBinding> &binding,
                       DesktopShortcutPlatform platform);

    // Server configuration. The language fetch runs in the background (one at a time); the
    // channel-flags fetch is shared by the callers that arrive while it runs. None of them fails.
    void getLanguageConfigWithRetry();
    QCoro::Task<void> fetchChannelFlags();
    QCoro::Task<void> fetchExpressionCatalog();
    QCoro::Task<void> getRecentTranscriptionLanguages(std::optional<QString> accountId);
    QCoro::Task<void> getLanguageSelectConfig();

    // The application's lifecycle: sets the process state; on resuming re-checks the network,
    // refreshes the time zone, flushes the outbox and retries the diagnostics.
    void didChangeAppLifecycleState(AppLifecycleState state);

    bool isLanguageConfigFetchRunning() const { return m_languageFetchRunning; }
    bool isOfflinePollRunning() const { return m_offlinePollTimer != nullptr; }

    // Stops listening, cancels the retry delay and the poll, and lets a waiting fetch stop.
    void close() override;

private:
    // The retry delay a fetch waits out: completed by its timer, or early by close().
    struct RetryDelay
    {
        std::unique_ptr<ScheduledTimer> timer;
        bool completed = false;
        AsyncEvent done;

        void complete()
        {
            if (completed)
                return;
            completed = true;
            if (timer)
                timer->cancel();
            done.notifyAll();
        }
    };

    void publish(AppConfigState next) { emitState(std::move(next)); }
    void onStateChanged();

    // Reachability.
    QCoro::Task<void> initNetworkStatus(bool onlineSideEffects);
    QCoro::Task<void> reconcileNetwork(bool connected, bool onlineSideEffects);
    QCoro::Task<bool> probeReachable();
    void setNetworkAvailable(bool reachable);
    void startOfflinePolling();
    QCoro::Task<void> pollOnce();
    void verifyAfterApiFailure();
    QCoro::Task<void> runApiFailureCheck();
    void runBackOnlineWork();
    bool reachedRecently() const;

    // Fetches.
    QCoro::Task<void> runLanguageConfigFetch();
    QCoro::Task<void> fetchLanguageConfigWithRetry();
    QCoro::Task<void> waitForRetryDelay(std::chrono::milliseconds duration);
    QCoro::Task<void> waitUntilOnline();
    void applyChannelFlags(const std::optional<ChannelFlags> &flags);

    ConfigRepository &m_repository;
    ConnectivityMonitor &m_connectivity;
    AppConfigEnvironment m_environment;
    ApiClient &m_client;
    Clock &m_clock;
    AppProcessState &m_processState;
    ApiHealthReachability m_reachability;
    // Over a VersionRepository with the prefix "/app-version".
    ChannelFlagsFetch m_channelFlags;

    QMetaObject::Connection m_lifecycleConnection;
    QMetaObject::Connection m_connectivityConnection;
    QMetaObject::Connection m_apiUnreachableConnection;

    std::shared_ptr<RetryDelay> m_retryDelay;
    bool m_languageFetchRunning = false;
    bool m_languageConfigRestart = false;

    std::unique_ptr<ScheduledTimer> m_offlinePollTimer;
    quint64 m_networkGeneration = 0;
    bool m_apiFailureSuspected = false;
    bool m_apiFailureCheckRunning = false;
    // The monotonic reading of the last successful probe.
    std::optional<std::chrono::nanoseconds> m_lastReachableAt;

    // Published records whose `networkAvailable` is true, and the point where waits for one
    // resume (after the turn that published it, or at close).
    quint64 m_onlineRecords = 0;
    std::shared_ptr<AsyncEvent> m_records = std::make_shared<AsyncEvent>();

    LifetimeGuard m_lifetime{"The application configuration holder"};
};

} // namespace velmo
