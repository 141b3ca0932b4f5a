// The server's configuration: the learnable languages with retries, the channel flags, the
// expression catalog, the recent transcription languages and the selectable upload languages.

#include "features/app_config/app_config_cubit.h"

#include "core/api_client/api_exceptions.h"
#include "features/app_config/app_config_log.h"
#include "shared/repository/transcript_repository.h"

namespace velmo {

void AppConfigCubit::getLanguageConfigWithRetry()
{
    if (isClosed() || m_languageFetchRunning)
        return;
    if (!state().privacyConsent) {
        app_config_log::info(QStringLiteral("用户未同意隐私政策，跳过网络请求"));
        return;
    }
    fetchExpressionCatalog();
    m_languageFetchRunning = true;
    runLanguageConfigFetch();
}

QCoro::Task<void> AppConfigCubit::runLanguageConfigFetch()
{
    const LifetimeToken alive = m_lifetime.token();
    co_await fetchLanguageConfigWithRetry();
    if (alive)
        m_languageFetchRunning = false;
}

QCoro::Task<void> AppConfigCubit::fetchLanguageConfigWithRetry()
{
    const LifetimeToken alive = m_lifetime.token();
    co_await waitForRetryDelay(kLanguageFetchDelay);
    if (!alive)
        co_return;
    int attempt = 0;
    while (!isClosed() && attempt < kLanguageFetchAttempts) {
        co_await initNetworkStatus(true);
        if (!alive || isClosed())
            co_return;
        if (!state().networkAvailable) {
            // Waiting for the network uses up no attempt.
            app_config_log::info(QStringLiteral("网络不可用，等待网络连接..."));
            co_await waitUntilOnline();
            if (!alive)
                co_return;
            continue;
        }

        m_languageConfigRestart = false;
        QString failure;
        try {
            QList<LanguageConfig> languages = co_await m_repository.getLanguageConfig();
            if (!alive || isClosed())
                co_return;
            AppConfigState next = state();
            next.languageConfig = std::move(languages);
            publish(std::move(next));
            app_config_log::info(QStringLiteral("成功获取语言配置"));
            co_return;
        } catch (const std::exception &error) {
            failure = exceptionText(error);
        }
        if (!alive || isClosed())
            co_return;
        if (m_languageConfigRestart) {
            // The server came back during this attempt: count afresh, at once.
            attempt = 0;
            continue;
        }
        ++attempt;
        app_config_log::warning(QStringLiteral("获取语言配置失败 (尝试 %1/%2): %3")
                                    .arg(attempt)
                                    .arg(kLanguageFetchAttempts)
                                    .arg(failure));
        if (attempt >= kLanguageFetchAttempts) {
            app_config_log::warning(QStringLiteral("获取语言配置失败，使用默认配置"));
            co_return;
        }
        co_await waitForRetryDelay(kLanguageFetchDelay * attempt);
        if (!alive)
            co_return;
    }
}

QCoro::Task<void> AppConfigCubit::waitForRetryDelay(std::chrono::milliseconds duration)
{
    if (isClosed())
        co_return;
    auto delay = std::make_shared<RetryDelay>();
    delay->timer = m_clock.schedule(duration, [weak = std::weak_ptr<RetryDelay>(delay)] {
        if (const std::shared_ptr<RetryDelay> pending = weak.lock())
            pending->complete();
    });
    m_retryDelay = delay;
    const LifetimeToken alive = m_lifetime.token();
    while (!delay->completed)
        co_await delay->done.wait();
    delay->timer.reset();
    if (alive && m_retryDelay == delay)
        m_retryDelay.reset();
}

QCoro::Task<void> AppConfigCubit::waitUntilOnline()
{
    if (isClosed() || state().networkAvailable)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const std::shared_ptr<AsyncEvent> records = m_records;
    const quint64 seen = m_onlineRecords;
    do {
        co_await records->wait();
    } while (alive && !isClosed() && m_onlineRecords == seen);
}

QCoro::Task<void> AppConfigCubit::fetchChannelFlags()
{
    if (isClosed())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<ChannelFlags> flags = co_await m_channelFlags.fetch();
    if (!alive || isClosed())
        co_return;
    applyChannelFlags(flags);
}

void AppConfigCubit::applyChannelFlags(const std::optional<ChannelFlags> &flags)
{
    AppConfigState next = state();
    if (!flags) {
        // Without an answer the analytics stay off; every other flag keeps its value.
        next.enablePosthogLifecycleEvents.reset();
        next.enablePosthogScreenEvents.reset();
        next.enablePosthogRageclickEvents.reset();
    } else {
        next.hideYoutubeSync = flags->hideYoutubeSync;
        next.hiddenLinkImportPlatforms = flags->hiddenLinkImportPlatforms;
        next.enablePosthogLifecycleEvents = flags->enablePosthogLifecycleEvents;
        next.enablePosthogScreenEvents = flags->enablePosthogScreenEvents;
        next.enablePosthogRageclickEvents = flags->enablePosthogRageclickEvents;
        next.disableMediaKitAndroidAudiotrack = flags->disableMediaKitAndroidAudiotrack;
        if (flags->hiddenCloudBackupPlatforms)
            next.hiddenCloudBackupPlatforms = flags->hiddenCloudBackupPlatforms;
    }
    publish(std::move(next));
}

QCoro::Task<void> AppConfigCubit::fetchExpressionCatalog()
{
    if (!state().privacyConsent)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    std::optional<ExpressionCatalog> catalog;
    try {
        catalog = co_await m_repository.getExpressionCatalog();
    } catch (const std::exception &) {
    }
    if (!catalog || !alive || isClosed())
        co_return;
    AppConfigState next = state();
    next.expressionCatalog = catalog;
    publish(std::move(next));
    ExpressionTypeConfig::setCatalog(*catalog);
}

QCoro::Task<void> AppConfigCubit::getRecentTranscriptionLanguages(std::optional<QString> accountId)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<RecentTranscriptionLanguages> recent;
    try {
        // A repository of its own for each call.
        const TranscriptRepository repository(m_client);
        recent = co_await repository.getRecentLanguages();
    } catch (const std::exception &error) {
        app_config_log::plainWarning(exceptionText(error));
        co_return;
    }
    if (!recent || !alive || isClosed())
        co_return;
    AppConfigState next = state();
    next.recentTranscriptionLanguages = std::move(recent);
    next.recentLanguagesUserId = std::move(accountId);
    publish(std::move(next));
}

QCoro::Task<void> AppConfigCubit::getLanguageSelectConfig()
{
    const LifetimeToken alive = m_lifetime.token();
    QString failure;
    try {
        QList<LanguageSelectConfig> languages = co_await m_repository.getLanguageSelectConfig();
        if (!alive || isClosed())
            co_return;
        AppConfigState next = state();
        next.languageSelectConfig = std::move(languages);
        publish(std::move(next));
        co_return;
    } catch (const std::exception &error) {
        failure = exceptionText(error);
    }
    if (alive)
        app_config_log::plainWarning(failure);
}

} // namespace velmo
