#pragma once

// Asks the server whether a newer version exists and offers it in the update dialog. "Update
// Later" records nothing, so the dialog comes back at the next home load; accepting the download
// page records the version under "last_version_prompted", after which it is offered again only
// when forced. Failures go to the debug output; the check then gives none.

#include "core/async/lifetime_guard.h"
#include "features/notices/version_update_dialog.h"
#include "shared/repository/version_repository.h"
#include "shared/storage/preferences_store.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class VersionCheckService
{
public:
    static constexpr char kLastVersionPromptedKey[] = "last_version_prompted";

    VersionCheckService(const VersionRepository &repository, PreferencesStore &preferences,
                        VersionUpdateServices dialogServices);

    QCoro::Task<std::optional<AppVersionInfo>> fetchVersionInfo();
    // None when the check failed, false without a newer version, true with one (shown or not).
    QCoro::Task<std::optional<bool>> checkAndShowUpdate(QPointer<QWidget> context,
                                                        bool force = false);

private:
    QCoro::Task<std::optional<bool>> check(QPointer<QWidget> context, bool force);

    const VersionRepository &m_repository;
    PreferencesStore &m_preferences;
    VersionUpdateServices m_dialogServices;
    LifetimeGuard m_lifetime{"The version check service"};
};

} // namespace velmo
