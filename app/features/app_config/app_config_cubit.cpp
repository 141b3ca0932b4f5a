#include "features/app_config/app_config_cubit.h"

#include "features/app_config/app_config_log.h"

#include <stdexcept>

namespace velmo {

namespace {

AppConfigEnvironment checked(AppConfigEnvironment environment)
{
    if (!environment.client || !environment.networkStatus || !environment.store ||
        !environment.clock || !environment.processState || !environment.lifecycle)
        throw std::invalid_argument(
            "the application configuration holder needs a client, the unreachable signal, the "
            "persisted-state store, a clock, the process state and the lifecycle events");
    return environment;
}

void callIfSet(const std::function<void()> &function)
{
    if (function)
        function();
}

} // namespace

AppConfigCubit::AppConfigCubit(ConfigRepository &repository, ConnectivityMonitor &connectivity,
                               AppConfigEnvironment environment, QObject *parent)
    : HydratedCubit(AppConfigState{}, *checked(environment).store, storageKey(), parent)
    , m_repository(repository)
    , m_connectivity(connectivity)
    , m_environment(std::move(environment))
    , m_client(*m_environment.client)
    , m_clock(*m_environment.clock)
    , m_processState(*m_environment.processState)
    , m_reachability(m_client, kProbeLimit)
    , m_channelFlags(VersionRepository(m_client), lcAppConfigCubit())
{
    // The stored record (or the initial one) is in place and written back by the base.
    connect(this, &CubitBase::stateChanged, this, [this] { onStateChanged(); });

    m_lifecycleConnection =
        connect(m_environment.lifecycle, &AppLifecycleEvents::lifecycleStateChanged, this,
                [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
    m_connectivityConnection =
        connect(&m_connectivity, &ConnectivityMonitor::connectivityChanged, this,
                [this](const QList<ConnectionKind> &kinds) {
                    reconcileNetwork(ConnectivityMonitor::isConnected(kinds), true);
                });
    m_apiUnreachableConnection =
        connect(m_environment.networkStatus, &NetworkStatus::apiUnreachable, this,
                [this] { verifyAfterApiFailure(); });

    fetchChannelFlags();
    initNetworkStatus(false);
    ExpressionTypeConfig::setCatalog(
        state().expressionCatalog.value_or(ExpressionCatalog::builtIn()));
    fetchExpressionCatalog();
}

AppConfigCubit::~AppConfigCubit()
{
    // Work resumed from here finds its owner gone and touches nothing.
    m_lifetime.release();
    close();
}

void AppConfigCubit::onStateChanged()
{
    if (!state().networkAvailable)
        return;
    ++m_onlineRecords;
    // Waiting work resumes in a later turn, after the publisher has finished its own steps.
    QMetaObject::invokeMethod(
        this, [records = m_records] { records->notifyAll(); }, Qt::QueuedConnection);
}

void AppConfigCubit::setPrivacyConsent()
{
    AppConfigState next = state();
    next.privacyConsent = true;
    publish(std::move(next));
}

void AppConfigCubit::setNotFirstLaunch()
{
    AppConfigState next = state();
    next.firstLaunch = false;
    publish(std::move(next));
}

bool AppConfigCubit::claimTranscriptionGuide()
{
    if (state().hasSeenTranscriptionGuide)
        return false;
    AppConfigState next = state();
    next.hasSeenTranscriptionGuide = true;
    publish(std::move(next));
    return true;
}

void AppConfigCubit::setStarterEpisodeId(qint64 episodeId, std::optional<QString> accountId)
{
    AppConfigState next = state();
    next.starterEpisodeId = episodeId;
    next.starterEpisodeUserId = std::move(accountId);
    publish(std::move(next));
}

void AppConfigCubit::clearStarterEpisodeId()
{
    AppConfigState next = state();
    next.starterEpisodeId.reset();
    next.starterEpisodeUserId.reset();
    publish(std::move(next));
}

void AppConfigCubit::clearCollection()
{
    AppConfigState next = state();
    next.collectionId.reset();
    next.collectionName.reset();
    publish(std::move(next));
}

void AppConfigCubit::setAutoScrollToLastPlayed(bool enabled)
{
    AppConfigState next = state();
    next.autoScrollToLastPlayed = enabled;
    publish(std::move(next));
}

void AppConfigCubit::setYoutubeEnhanced(bool enabled)
{
    AppConfigState next = state();
    next.youtubeEnhanced = enabled;
    publish(std::move(next));
}

std::optional<DesktopShortcutProblem>
AppConfigCubit::validateDesktopShortcut(DesktopShortcutAction action,
                                        const std::optional<DesktopShortcutBinding> &binding,
                                        DesktopShortcutPlatform platform) const
{
    return DesktopShortcuts::validate(action, binding, state().desktopShortcutBindings, platform);
}

std::optional<DesktopShortcutProblem>
AppConfigCubit::setDesktopShortcut(DesktopShortcutAction action,
                                   const std::optional<DesktopShortcutBinding> &binding,
                                   DesktopShortcutPlatform platform)
{
    if (std::optional<DesktopShortcutProblem> problem =
            validateDesktopShortcut(action, binding, platform))
        return problem;
    AppConfigState next = state();
    // Changing the map detaches it from the records that share it.
    DesktopShortcutBindings bindings = next.desktopShortcutBindings;
    if (binding == DesktopShortcuts::defaultBinding(action))
        bindings.remove(action);
    else
        bindings.insert(action, binding);
    next.desktopShortcutBindings = std::move(bindings);
    publish(std::move(next));
    return std::nullopt;
}

void AppConfigCubit::didChangeAppLifecycleState(AppLifecycleState lifecycleState)
{
    AppVisibility::setLifecycleState(lifecycleState);
    m_processState.setAppInBackground(lifecycleState != AppLifecycleState::resumed);
    if (lifecycleState != AppLifecycleState::resumed)
        return;
    callIfSet(m_environment.refreshTimezone);
    initNetworkStatus(false);
    callIfSet(m_environment.flushLearningSync);
    callIfSet(m_environment.retryTranscriptDiagnostics);
}

void AppConfigCubit::close()
{
    if (isClosed())
        return;
    disconnect(m_lifecycleConnection);
    HydratedCubit::close();
    m_offlinePollTimer.reset();
    // A fetch waiting out its retry delay resumes now, finds the holder closed and stops.
    if (const std::shared_ptr<RetryDelay> delay = m_retryDelay)
        delay->complete();
    disconnect(m_connectivityConnection);
    disconnect(m_apiUnreachableConnection);
    // The records end: waits for the server's return stop too.
    m_records->notifyAll();
}

} // namespace velmo
