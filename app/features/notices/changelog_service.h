#pragma once

// The release notes of the running version, shown once after an update: the first home load
// after it shows them in a dialog and marks the version shown once the dialog closes. A fresh
// installation marks the version it was installed with, so its notes never show. Failures go to
// the debug output and never reach the home screen.

#include "core/async/lifetime_guard.h"
#include "shared/models/announcement/changelog.h"
#include "shared/repository/changelog_repository.h"
#include "shared/storage/preferences_store.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmo {

class ChangelogDialog
{
public:
    static constexpr qreal kSheetHeightFactor = 0.85;
    static constexpr int kTopSpacing = 16;

    // Completes when the dialog closes. A forced update's notes cannot be closed from outside.
    static QCoro::Task<void> show(Changelog changelog, const QWidget *context);
};

class ChangelogService
{
public:
    // `version`: the running version.
    ChangelogService(const ChangelogRepository &repository, PreferencesStore &preferences,
                     QString version);

    // On the first launch the running version counts as shown.
    QCoro::Task<void> initializeForLaunch(bool firstLaunch);
    // Shows the running version's notes once, over the window of `context` while it exists.
    QCoro::Task<void> checkAndShowChangelog(QPointer<QWidget> context);

private:
    QCoro::Task<void> showIfDue(QPointer<QWidget> context);

    const ChangelogRepository &m_repository;
    PreferencesStore &m_preferences;
    QString m_version;
    LifetimeGuard m_lifetime{"The changelog service"};
};

} // namespace velmo
