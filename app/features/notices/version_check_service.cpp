#include "features/notices/version_check_service.h"

#include "core/async/await_commit.h"
#include "features/notices/notices_log.h"

#include <exception>

namespace velmo {

VersionCheckService::VersionCheckService(const VersionRepository &repository,
                                         PreferencesStore &preferences,
                                         VersionUpdateServices dialogServices)
    : m_repository(repository)
    , m_preferences(preferences)
    , m_dialogServices(std::move(dialogServices))
{}

QCoro::Task<std::optional<AppVersionInfo>> VersionCheckService::fetchVersionInfo()
{
    std::exception_ptr error;
    try {
        co_return co_await m_repository.checkVersion();
    } catch (...) {
        error = std::current_exception();
    }
    notices_log::debug(QStringLiteral("Failed to fetch version: ") + notices_log::describe(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> VersionCheckService::checkAndShowUpdate(QPointer<QWidget> context,
                                                                         bool force)
{
    std::exception_ptr error;
    try {
        co_return co_await check(context, force);
    } catch (...) {
        error = std::current_exception();
    }
    notices_log::debug(QStringLiteral("Failed to check version: ") + notices_log::describe(error));
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> VersionCheckService::check(QPointer<QWidget> context, bool force)
{
    const LifetimeToken alive = m_lifetime.token().with(m_preferences.lifetime());
    const std::optional<AppVersionInfo> info = co_await fetchVersionInfo();
    alive.throwIfGone();
    if (!info)
        co_return std::nullopt;
    if (!info->needUpdate)
        co_return false;
    const QString key = QString::fromLatin1(kLastVersionPromptedKey);
    if (m_preferences.getString(key) == info->latestVersion && !info->forceUpdate && !force)
        co_return true;
    if (!context)
        co_return true;
    const std::optional<bool> accepted =
        co_await VersionUpdateDialog::show(context, *info, m_dialogServices);
    alive.throwIfGone();
    if (accepted == true)
        co_await awaitCommit(m_preferences.setString(key, info->latestVersion));
    co_return true;
}

} // namespace velmo
