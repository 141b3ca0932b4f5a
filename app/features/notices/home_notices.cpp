#include "features/notices/home_notices.h"

#include "features/notices/announcement_service.h"
#include "features/notices/changelog_service.h"
#include "features/notices/version_check_service.h"

namespace velmo {

HomeNotices::HomeNotices(VersionCheckService &versions, ChangelogService &changelog,
                         AnnouncementService &announcements)
    : m_versions(versions)
    , m_changelog(changelog)
    , m_announcements(announcements)
{}

QCoro::Task<void> HomeNotices::run(QPointer<QWidget> home, bool firstLaunch)
{
    const LifetimeToken alive = m_lifetime.token();
    // Started now, awaited before the notes: a fresh installation marks its own version first.
    QCoro::Task<void> launch = m_changelog.initializeForLaunch(firstLaunch);
    co_await m_versions.checkAndShowUpdate(home);
    co_await std::move(launch);
    if (!alive)
        co_return;
    co_await m_changelog.checkAndShowChangelog(home);
    if (!alive || !home)
        co_return;
    co_await m_announcements.checkAndShow(home);
}

} // namespace velmo
