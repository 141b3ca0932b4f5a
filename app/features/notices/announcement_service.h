#pragma once

// The server's announcements for this platform: after the home screen's first load, one active
// announcement not yet shown in this run opens in a dialog. The user's choice goes to product
// analytics; "Don't show again" also tells the server. Failures are logged under
// "AnnouncementService" and never reach the caller.

#include "core/async/lifetime_guard.h"
#include "features/notices/announcement_dialog.h"
#include "shared/repository/announcement_repository.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmo {

// The ids shown during this run; in memory only, empty at every start.
class AnnouncementSessionStorage
{
public:
    bool hasShownThisSession(qint64 id) const { return m_shown.contains(id); }
    void markShownThisSession(qint64 id) { m_shown.insert(id); }

private:
    QSet<qint64> m_shown;
};

class AnnouncementService
{
public:
    // `dialogServices` serve the dialog's call to action; its capture also records the
    // service's own events.
    AnnouncementService(const AnnouncementRepository &repository,
                        AnnouncementSessionStorage &session,
                        AnnouncementDialogServices dialogServices);

    // Shows at most one announcement over the window of `context`, while it exists.
    QCoro::Task<void> checkAndShow(QPointer<QWidget> context);

private:
    QCoro::Task<void> showNext(QPointer<QWidget> context);

    const AnnouncementRepository &m_repository;
    AnnouncementSessionStorage &m_session;
    AnnouncementDialogServices m_dialogServices;
    LifetimeGuard m_lifetime{"The announcement service"};
};

} // namespace velmo
