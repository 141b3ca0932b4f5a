#pragma once

// The user's own HTTP proxies for YouTube traffic: named profiles, the selected one and a master
// switch, kept in the preferences store. The profiles' passwords never go into the preferences
// file: each lives in the credential store under "youtube_proxy_password:" + the profile id.
// Settings of older versions (a plain `password` member, the single proxy under
// "youtube_proxy_host", "youtube_proxy_port", "youtube_proxy_username" and
// "youtube_proxy_password") are still read, and moved over at the next save.

#include "core/json/json.h"
#include "shared/storage/credential_store.h"
#include "shared/storage/preferences_store.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct YoutubeProxyConfig
{
    bool enabled = false;
    QString host;
    int port = 0;
    QString username;
    QString password;

    // A blank-free host and a port from 1 to 65535.
    bool isValid() const;
    bool hasCredentials() const;
    // "host:port" when valid, else empty.
    QString address() const;
    // "PROXY host:port" when valid, else "DIRECT".
    QString proxyDirective() const;
    // "http://[user:password@]host:port" with both credentials as URI components; empty when not
    // valid. Holds the password: never log it unredacted.
    QString mediaPlaybackProxyUrl() const;

    // From the settings dialog's four texts; nothing for a blank host or a port that is not a
    // whole number from 1 to 65535.
    static std::optional<YoutubeProxyConfig> fromParts(const QString &host, const QString &port,
                                                       const QString &username,
                                                       const QString &password);

    bool operator==(const YoutubeProxyConfig &) const = default;
    // Without the password.
    QString toString() const;
};

size_t qHash(const YoutubeProxyConfig &record, size_t seed = 0) noexcept;

struct YoutubeProxyProfile
{
    QString id;
    YoutubeProxyConfig config;

    QString address() const { return config.address(); }

    // Nothing for a value that is not an object, an empty id or an invalid configuration. Reads
    // a `password` member that older versions stored.
    static std::optional<YoutubeProxyProfile> fromJson(const json::Value &value);
    // `id`, `enabled`, `host`, `port`, `username`: never the password.
    json::Object toJson() const;

    bool operator==(const YoutubeProxyProfile &) const = default;
};

size_t qHash(const YoutubeProxyProfile &record, size_t seed = 0) noexcept;

struct YoutubeProxySettings
{
    bool enabled = false;
    QString selectedProfileId;
    QList<YoutubeProxyProfile> profiles;

    // The profile named by the selected id, else the first; nothing without profiles.
    std::optional<YoutubeProxyProfile> selectedProfile() const;
    // The selected profile's configuration switched by the master switch; empty without one.
    YoutubeProxyConfig activeConfig() const;
    // Only valid profiles; the empty settings when none is left; a selected id that names a kept
    // profile, else the first one's.
    YoutubeProxySettings normalized() const;
    YoutubeProxySettings
    copyWith(std::optional<bool> enabled, std::optional<QString> selectedProfileId = std::nullopt,
             std::optional<QList<YoutubeProxyProfile>> profiles = std::nullopt) const;
    // Added or replaced in place, selected, and the switch on.
    YoutubeProxySettings upsertProfile(const YoutubeProxyProfile &profile) const;
    YoutubeProxySettings deleteProfile(const QString &profileId) const;

    bool operator==(const YoutubeProxySettings &) const = default;
};

size_t qHash(const YoutubeProxySettings &record, size_t seed = 0) noexcept;

class YoutubeProxyConfigStorage
{
public:
    static constexpr char kProfilesKey[] = "youtube_proxy_profiles";
    static constexpr char kEnabledKey[] = "youtube_proxy_enabled";
    static constexpr char kSelectedProfileIdKey[] = "youtube_proxy_selected_profile_id";
    static constexpr char kLegacyHostKey[] = "youtube_proxy_host";
    static constexpr char kLegacyPortKey[] = "youtube_proxy_port";
    static constexpr char kLegacyUsernameKey[] = "youtube_proxy_username";
    static constexpr char kLegacyPasswordKey[] = "youtube_proxy_password";
    static constexpr char kLegacyProfileId[] = "legacy";

    YoutubeProxyConfigStorage(PreferencesStore &preferences, SecretStore &secrets)
        : m_preferences(preferences)
        , m_secrets(secrets)
    {}

    // Runs at start-up before the first read: loads the stored profiles' passwords from the
    // credential store so that reads are synchronous. Never throws.
    QCoro::Task<void> prepare();

    // The stored settings, normalised; never fails on stored data.
    YoutubeProxySettings getSettings() const;
    YoutubeProxyConfig getConfig() const { return getSettings().activeConfig(); }
    // Passwords into the credential store first, then the switch, the selected id, the profiles
    // and the older single-proxy keys, each write waited for. Throws PreferencesError, or
    // CredentialStoreError when a password cannot be stored; what was written before stays
    // written. Passwords no longer wanted are removed where the credential store allows it
    // (failures are logged), so settings without passwords save without that store.
    QCoro::Task<void> saveSettings(YoutubeProxySettings settings);

    // The credential store's key of a profile's password.
    static QString passwordKey(const QString &profileId);

private:
    // The stored profile list, empty when unreadable.
    QList<YoutubeProxyProfile> storedProfiles() const;

    PreferencesStore &m_preferences;
    SecretStore &m_secrets;
};

} // namespace velmo
