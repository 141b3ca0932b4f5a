#include "features/notices/changelog_service.h"

#include "core/async/await_commit.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "features/notices/changelog_content.h"
#include "features/notices/notices_log.h"
#include "l10n/app_localizations.h"
#include "shared/storage/small_preference_stores.h"

#include <exception>

namespace velmo {

QCoro::Task<void> ChangelogDialog::show(Changelog changelog, const QWidget *context)
{
    AdaptiveDialogOptions options;
    options.title = AppLocalizations::of(context).changelogTitle(changelog.appVersion);
    options.scrollable = true;
    options.coverTabBar = true;
    options.barrierDismissible = !changelog.forceUpdate;
    if (AdaptiveDialog::resolveShowType(context, std::nullopt) ==
        AdaptiveDialogShowType::bottomSheet)
        options.heightFactor = kSheetHeightFactor;
    options.routeName = QStringLiteral("changelog");
    auto *content = new ChangelogContent(changelog.changelogSections, changelog.changelogs,
                                         std::nullopt, kTopSpacing);
    co_await AdaptiveDialog::show(content, context, std::move(options));
}

ChangelogService::ChangelogService(const ChangelogRepository &repository,
                                   PreferencesStore &preferences, QString version)
    : m_repository(repository)
    , m_preferences(preferences)
    , m_version(std::move(version))
{}

QCoro::Task<void> ChangelogService::initializeForLaunch(bool firstLaunch)
{
    if (!firstLaunch)
        co_return;
    std::exception_ptr error;
    try {
        co_await awaitCommit(ChangelogStorage(m_preferences).markVersionAsShown(m_version));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        notices_log::debug(QStringLiteral("Failed to initialize changelog: ") +
                           notices_log::describe(error));
}

QCoro::Task<void> ChangelogService::checkAndShowChangelog(QPointer<QWidget> context)
{
    std::exception_ptr error;
    try {
        co_await showIfDue(context);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        notices_log::debug(QStringLiteral("Failed to show changelog: ") +
                           notices_log::describe(error));
}

QCoro::Task<void> ChangelogService::showIfDue(QPointer<QWidget> context)
{
    const LifetimeToken alive = m_lifetime.token().with(m_preferences.lifetime());
    if (ChangelogStorage(m_preferences).hasVersionBeenShown(m_version))
        co_return;
    const std::optional<Changelog> changelog = co_await m_repository.getChangelog();
    alive.throwIfGone();
    if (!changelog || changelog->appVersion != m_version || !context)
        co_return;
    co_await ChangelogDialog::show(*changelog, context);
    alive.throwIfGone();
    co_await awaitCommit(ChangelogStorage(m_preferences).markVersionAsShown(m_version));
}

} // namespace velmo
