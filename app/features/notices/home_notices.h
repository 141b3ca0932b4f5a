#pragma once

// What the home screen shows on its own after its first load, in turn: the update check, then the
// release notes of a newly installed version, then one server announcement not yet shown in this
// run. The home screen calls run() once per home screen; each notice keeps its own limits (the
// update dialog until the user takes it, the notes once per version, an announcement once per
// run).

#include "core/async/lifetime_guard.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmo {

class AnnouncementService;
class ChangelogService;
class VersionCheckService;

class HomeNotices
{
public:
    HomeNotices(VersionCheckService &versions, ChangelogService &changelog,
                AnnouncementService &announcements);

    // `firstLaunch`: the application configuration's first-launch flag. The release notes'
    // first-launch step starts at once; the update check runs first, then, once that step ended,
    // the notes, then, while `home` is still shown, the announcement. Never fails.
    QCoro::Task<void> run(QPointer<QWidget> home, bool firstLaunch);

private:
    VersionCheckService &m_versions;
    ChangelogService &m_changelog;
    AnnouncementService &m_announcements;
    LifetimeGuard m_lifetime{"The home notices"};
};

} // namespace velmo
