#pragma once

// The notices as the application runs them: the announcements, the release notes, the version
// check with the Windows update, the review prompt, and the run of the first three after the home
// screen's first load. The composition root makes them once, with the providers, from the shared
// API client, the preferences, product analytics, the router and the system's browser; nothing
// else makes a second one.

#include "core/platform/in_app_review.h"
#include "features/notices/announcement_dialog.h"
#include "features/notices/announcement_service.h"
#include "features/notices/changelog_service.h"
#include "features/notices/home_notices.h"
#include "features/notices/review_prompt_service.h"
#include "features/notices/version_check_service.h"
#include "shared/repository/announcement_repository.h"
#include "shared/repository/changelog_repository.h"
#include "shared/repository/version_repository.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/services/windows_updater_service.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

namespace velmo {

class ApiClient;
class Clock;
class PreferencesStore;

struct AppNoticesEnvironment
{
    ApiClient *client = nullptr;
    PreferencesStore *preferences = nullptr;
    Clock *clock = nullptr;
    ProductEventCapture capture;
    // Whether the system can open the address in the external browser, and opening it there.
    std::function<QCoro::Task<bool>(QUrl address)> canOpen;
    std::function<QCoro::Task<void>(QUrl address)> openExternal;
    // The announcements' call to action inside the application.
    std::function<void(const AnnouncementRouteTarget &target)> navigate;
    std::function<void(const QString &text)> copyToClipboard;
    WindowsUpdaterEnvironment updater;
    // The running version; whether this is a development build.
    QString version;
    bool development = true;
};

class AppNotices
{
public:
    // Throws std::invalid_argument without a client, preferences or clock.
    explicit AppNotices(AppNoticesEnvironment environment);
    AppNotices(const AppNotices &) = delete;
    AppNotices &operator=(const AppNotices &) = delete;

    VersionCheckService &versionCheck() { return m_versions; }
    ChangelogService &changelog() { return m_changelog; }
    AnnouncementService &announcements() { return m_announcements; }
    ReviewPromptService &reviewPrompt() { return m_reviewPrompt; }
    HomeNotices &home() { return m_home; }

private:
    AnnouncementRepository m_announcementRepository;
    ChangelogRepository m_changelogRepository;
    VersionRepository m_versionRepository;
    AnnouncementSessionStorage m_shownAnnouncements;
    WindowsUpdaterService m_updater;
    // This platform has no in-app review facility.
    UnavailableInAppReview m_review;
    VersionCheckService m_versions;
    ChangelogService m_changelog;
    AnnouncementService m_announcements;
    ReviewPromptService m_reviewPrompt;
    HomeNotices m_home;
};

// http and https addresses with a host: the only ones the notices hand to the external browser.
bool isExternalWebAddress(const QUrl &address);

} // namespace velmo
