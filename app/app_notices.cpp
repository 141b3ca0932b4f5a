#include "app_notices.h"

#include "core/api_client/api_client.h"
#include "shared/storage/preferences_store.h"

#include <stdexcept>

namespace velmo {

namespace {

const AppNoticesEnvironment &requireEnvironment(const AppNoticesEnvironment &environment)
{
    if (!environment.client || !environment.preferences || !environment.clock)
        throw std::invalid_argument("the notices need the API client, the preferences and a clock");
    return environment;
}

} // namespace

bool isExternalWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !address.host().isEmpty();
}

AppNotices::AppNotices(AppNoticesEnvironment environment)
    : m_announcementRepository(*requireEnvironment(environment).client)
    , m_changelogRepository(*environment.client)
    , m_versionRepository(*environment.client)
    , m_updater(environment.updater)
    , m_versions(m_versionRepository, *environment.preferences,
                 VersionUpdateServices{
                     [updater = &m_updater](QString address, QString version, CancelToken cancel,
                                            InstallerProgressCallback onProgress) {
                         return updater->downloadInstaller(std::move(address), std::move(version),
                                                           std::move(cancel),
                                                           std::move(onProgress));
                     },
                     [updater = &m_updater](const QString &path) {
                         updater->launchInstallerAndExit(path);
                     },
                     environment.canOpen, environment.openExternal, environment.copyToClipboard})
    , m_changelog(m_changelogRepository, *environment.preferences, environment.version)
    , m_announcements(m_announcementRepository, m_shownAnnouncements,
                      AnnouncementDialogServices{environment.capture,
                                                 environment.canOpen,
                                                 environment.openExternal,
                                                 environment.navigate,
                                                 {}})
    , m_reviewPrompt(*environment.preferences, m_review, *environment.clock, environment.capture,
                     environment.version, environment.development)
    , m_home(m_versions, m_changelog, m_announcements)
{}

} // namespace velmo
