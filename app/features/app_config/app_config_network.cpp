// Whether the application server is reachable: the device's connectivity, the "/health" probe
// and the API client's unreachable reports, the poll while offline and the back-online work.

#include "features/app_config/app_config_cubit.h"

#include "core/api_client/api_exceptions.h"
#include "features/app_config/app_config_log.h"

namespace velmo {

QCoro::Task<void> AppConfigCubit::initNetworkStatus(bool onlineSideEffects)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<QString> failure;
    try {
        const QList<ConnectionKind> kinds = co_await m_connectivity.checkConnectivity();
        if (!alive || isClosed())
            co_return;
        co_await reconcileNetwork(ConnectivityMonitor::isConnected(kinds), onlineSideEffects);
    } catch (const std::exception &error) {
        failure = exceptionText(error);
    }
    if (failure && alive)
        app_config_log::warning(QStringLiteral("AppConfigCubit._initNetworkStatus failed: ") +
                                *failure);
}

QCoro::Task<void> AppConfigCubit::reconcileNetwork(bool connected, bool onlineSideEffects)
{
    const LifetimeToken alive = m_lifetime.token();
    // Only the latest reconciliation applies its result.
    const quint64 generation = ++m_networkGeneration;
    const bool trusted = connected && !m_apiFailureSuspected;
    bool reachable = true;
    if (!trusted) {
        reachable = co_await probeReachable();
        if (!alive)
            co_return;
    }
    if (isClosed() || generation != m_networkGeneration)
        co_return;
    if (reachable && !trusted) {
        m_apiFailureSuspected = false;
        m_lastReachableAt = m_clock.monotonic();
    }
    const bool wasOffline = !state().networkAvailable;
    setNetworkAvailable(reachable);
    if (reachable && onlineSideEffects && wasOffline)
        runBackOnlineWork();
}

QCoro::Task<bool> AppConfigCubit::probeReachable()
{
    try {
        co_return co_await m_reachability.isReachable();
    } catch (const std::exception &) {
        co_return false;
    }
}

void AppConfigCubit::setNetworkAvailable(bool reachable)
{
    m_processState.setAppOffline(!reachable);
    if (reachable != state().networkAvailable) {
        AppConfigState next = state();
        next.networkAvailable = reachable;
        publish(std::move(next));
    }
    if (reachable)
        m_offlinePollTimer.reset();
    else
        startOfflinePolling();
}

void AppConfigCubit::startOfflinePolling()
{
    if (m_offlinePollTimer || isClosed())
        return;
    m_offlinePollTimer = m_clock.schedulePeriodic(kOfflinePollInterval, [this] { pollOnce(); });
}

QCoro::Task<void> AppConfigCubit::pollOnce()
{
    if (isClosed())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const bool reachable = co_await probeReachable();
    if (!alive || isClosed() || !reachable)
        co_return;
    // The server answered: trust the connection, which ends the poll and, coming back from
    // offline, runs the back-online work.
    m_apiFailureSuspected = false;
    m_lastReachableAt = m_clock.monotonic();
    co_await reconcileNetwork(true, true);
}

bool AppConfigCubit::reachedRecently() const
{
    return m_lastReachableAt && m_clock.monotonic() - *m_lastReachableAt < kReachableGrace;
}

void AppConfigCubit::verifyAfterApiFailure()
{
    if (isClosed() || !state().networkAvailable || m_apiFailureCheckRunning)
        return;
    if (reachedRecently())
        return;
    // The suspicion makes the reconciliation probe instead of trusting the connection.
    m_apiFailureSuspected = true;
    m_apiFailureCheckRunning = true;
    runApiFailureCheck();
}

QCoro::Task<void> AppConfigCubit::runApiFailureCheck()
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await reconcileNetwork(true, false);
    } catch (const std::exception &) {
    }
    if (alive)
        m_apiFailureCheckRunning = false;
}

void AppConfigCubit::runBackOnlineWork()
{
    if (m_languageFetchRunning)
        m_languageConfigRestart = true;
    else if (state().languageConfig.size() < kCompleteLanguageListSize)
        getLanguageConfigWithRetry();
    fetchChannelFlags();
    fetchExpressionCatalog();
    if (m_environment.flushLearningSync)
        m_environment.flushLearningSync();
    if (m_environment.retryTranscriptDiagnostics)
        m_environment.retryTranscriptDiagnostics();
}

} // namespace velmo
