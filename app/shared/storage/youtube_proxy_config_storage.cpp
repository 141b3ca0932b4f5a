#include "shared/storage/youtube_proxy_config_storage.h"

#include "core/async/await_commit.h"
#include "core/async/lifetime_guard.h"
#include "core/json/json_reader.h"
#include "core/logging/log.h"
#include "core/logging/url_redaction.h"
#include "shared/storage/storage_log.h"

#include <QSet>
#include <QUrl>

#include "core/utils/record_hash.h"
#include <limits>

namespace velmo {

namespace youtube_proxy_detail {

QString proxyKey(const char *name)
{
    return QLatin1String(name);
}

// The text form of a member: text as it is, other values as JSON; empty when absent or null.
QString textOf(const json::Object &object, const char *name)
{
    const json::Value *value = object.if_contains(name);
    if (!value || value->is_null())
        return QString();
    if (value->is_string())
        return json::toQString(value->get_string());
    return QString::fromUtf8(json::toText(*value));
}

void logSaved(bool enabled, const YoutubeProxyConfig &active)
{
    qCInfo(lcStorage).noquote() << logEvent(
        QStringLiteral("youtube_proxy_saved"),
        {{QStringLiteral("enabled"), enabled ? QStringLiteral("true") : QStringLiteral("false")},
         {QStringLiteral("proxy"), redactUrlUserInfo(active.mediaPlaybackProxyUrl())}});
}

void logPasswordRemoveFailed(const QString &key, const QString &error)
{
    qCWarning(lcStorage).noquote()
        << logEvent(QStringLiteral("youtube_proxy_password_remove_failed"),
                    {{QStringLiteral("key"), key}, {QStringLiteral("error"), error}});
}

// A password no longer wanted leaves the credential store. Settings without passwords do not
// need that store: an entry known to be absent is left alone, and a removal that fails is logged,
// not passed on.
QCoro::Task<void> forgetPassword(GuardedRef<SecretStore> secrets, QString key)
{
    if (!secrets->value(key) && secrets->isKnownAbsent(key))
        co_return;
    try {
        co_await secrets->remove(key);
    } catch (const CredentialStoreError &error) {
        // Logged outside the coroutine: the logging macro's holder must not live in its frame.
        logPasswordRemoveFailed(key, QString::fromUtf8(error.what()));
    }
}

int portOf(const json::Object &object)
{
    const json::Value *value = object.if_contains("port");
    if (!value)
        return 0;
    if (json::isInteger(*value)) {
        const qint64 port = value->is_int64()
                                ? value->get_int64()
                                : qint64(std::min<quint64>(value->get_uint64(), 1ULL << 62));
        return port >= 0 && port <= std::numeric_limits<int>::max() ? int(port) : 0;
    }
    bool ok = false;
    const int parsed = textOf(object, "port").toInt(&ok, 10);
    return ok ? parsed : 0;
}

} // namespace youtube_proxy_detail

using namespace youtube_proxy_detail;

bool YoutubeProxyConfig::isValid() const
{
    return !host.trimmed().isEmpty() && port >= 1 && port <= 65535;
}

bool YoutubeProxyConfig::hasCredentials() const
{
    return !username.trimmed().isEmpty();
}

QString YoutubeProxyConfig::address() const
{
    return isValid() ? host.trimmed() + QLatin1Char(':') + QString::number(port) : QString();
}

QString YoutubeProxyConfig::proxyDirective() const
{
    return isValid() ? QStringLiteral("PROXY ") + address() : QStringLiteral("DIRECT");
}

QString YoutubeProxyConfig::mediaPlaybackProxyUrl() const
{
    if (!isValid())
        return QString();
    QString url = QStringLiteral("http://");
    if (hasCredentials()) {
        url += QString::fromLatin1(QUrl::toPercentEncoding(username.trimmed())) + QLatin1Char(':') +
               QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@');
    }
    return url + address();
}

std::optional<YoutubeProxyConfig> YoutubeProxyConfig::fromParts(const QString &host,
                                                                const QString &port,
                                                                const QString &username,
                                                                const QString &password)
{
    bool ok = false;
    const int parsed = port.trimmed().toInt(&ok, 10);
    if (host.trimmed().isEmpty() || !ok || parsed < 1 || parsed > 65535)
        return std::nullopt;
    return YoutubeProxyConfig{true, host.trimmed(), parsed, username.trimmed(), password};
}

QString YoutubeProxyConfig::toString() const
{
    return QStringLiteral("YoutubeProxyConfig(enabled: %1, host: %2, port: %3, username: %4)")
        .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"), host,
             QString::number(port), username);
}

std::optional<YoutubeProxyProfile> YoutubeProxyProfile::fromJson(const json::Value &value)
{
    if (!value.is_object())
        return std::nullopt;
    const json::Object &object = value.get_object();
    YoutubeProxyProfile profile;
    profile.id = textOf(object, "id");
    profile.config.host = textOf(object, "host");
    profile.config.username = textOf(object, "username");
    profile.config.password = textOf(object, "password");
    profile.config.port = portOf(object);
    const json::Value *enabled = object.if_contains("enabled");
    profile.config.enabled = enabled && enabled->is_bool() ? enabled->get_bool() : true;
    if (profile.id.isEmpty() || !profile.config.isValid())
        return std::nullopt;
    return profile;
}

json::Object YoutubeProxyProfile::toJson() const
{
    json::Object object;
    object["id"] = json::fromQString(id);
    object["enabled"] = config.enabled;
    object["host"] = json::fromQString(config.host);
    object["port"] = config.port;
    object["username"] = json::fromQString(config.username);
    return object;
}

std::optional<YoutubeProxyProfile> YoutubeProxySettings::selectedProfile() const
{
    if (profiles.isEmpty())
        return std::nullopt;
    for (const YoutubeProxyProfile &profile : profiles) {
        if (profile.id == selectedProfileId)
            return profile;
    }
    return profiles.first();
}

YoutubeProxyConfig YoutubeProxySettings::activeConfig() const
{
    const std::optional<YoutubeProxyProfile> selected = selectedProfile();
    if (!selected)
        return {};
    YoutubeProxyConfig config = selected->config;
    config.enabled = enabled;
    return config;
}

YoutubeProxySettings YoutubeProxySettings::normalized() const
{
    YoutubeProxySettings result;
    for (const YoutubeProxyProfile &profile : profiles) {
        if (profile.config.isValid())
            result.profiles.append(profile);
    }
    if (result.profiles.isEmpty())
        return {};
    result.enabled = enabled;
    result.selectedProfileId = result.profiles.first().id;
    for (const YoutubeProxyProfile &profile : result.profiles) {
        if (profile.id == selectedProfileId) {
            result.selectedProfileId = selectedProfileId;
            break;
        }
    }
    return result;
}

YoutubeProxySettings
YoutubeProxySettings::copyWith(std::optional<bool> newEnabled,
                               std::optional<QString> newSelectedProfileId,
                               std::optional<QList<YoutubeProxyProfile>> newProfiles) const
{
    YoutubeProxySettings copy = *this;
    if (newEnabled)
        copy.enabled = *newEnabled;
    if (newSelectedProfileId)
        copy.selectedProfileId = *newSelectedProfileId;
    if (newProfiles)
        copy.profiles = *newProfiles;
    return copy.normalized();
}

YoutubeProxySettings YoutubeProxySettings::upsertProfile(const YoutubeProxyProfile &profile) const
{
    QList<YoutubeProxyProfile> list = profiles;
    bool replaced = false;
    for (YoutubeProxyProfile &existing : list) {
        if (existing.id == profile.id) {
            existing = profile;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        list.append(profile);
    return copyWith(true, profile.id, list);
}

YoutubeProxySettings YoutubeProxySettings::deleteProfile(const QString &profileId) const
{
    QList<YoutubeProxyProfile> list;
    for (const YoutubeProxyProfile &profile : profiles) {
        if (profile.id != profileId)
            list.append(profile);
    }
    if (list.isEmpty())
        return {};
    YoutubeProxySettings result = *this;
    result.profiles = list;
    if (selectedProfileId == profileId)
        result.selectedProfileId = list.first().id;
    return result.normalized();
}

QString YoutubeProxyConfigStorage::passwordKey(const QString &profileId)
{
    return QStringLiteral("youtube_proxy_password:") + profileId;
}

QList<YoutubeProxyProfile> YoutubeProxyConfigStorage::storedProfiles() const
{
    const QString text = m_preferences.getString(proxyKey(kProfilesKey)).value_or(QString());
    if (text.trimmed().isEmpty())
        return {};
    try {
        const json::Value value = json::parse(text.toUtf8());
        if (!value.is_array())
            return {};
        QList<YoutubeProxyProfile> profiles;
        for (const json::Value &element : value.get_array()) {
            if (element.is_object()) {
                const json::Value *enabled = element.get_object().if_contains("enabled");
                if (enabled && !enabled->is_bool())
                    return {};
            }
            if (std::optional<YoutubeProxyProfile> profile =
                    YoutubeProxyProfile::fromJson(element)) {
                if (const std::optional<QString> secret = m_secrets.value(passwordKey(profile->id)))
                    profile->config.password = *secret;
                profiles.append(*profile);
            }
        }
        return profiles;
    } catch (const std::exception &) {
        return {};
    }
}

QCoro::Task<void> YoutubeProxyConfigStorage::prepare()
{
    QSet<QString> ids{proxyKey(kLegacyProfileId)};
    const QString text = m_preferences.getString(proxyKey(kProfilesKey)).value_or(QString());
    try {
        const json::Value value = json::parse(text.toUtf8());
        if (value.is_array()) {
            for (const json::Value &element : value.get_array()) {
                if (const std::optional<YoutubeProxyProfile> profile =
                        YoutubeProxyProfile::fromJson(element))
                    ids.insert(profile->id);
            }
        }
    } catch (const std::exception &) {
        // No readable profiles: only the older single proxy's password may be stored.
    }
    const GuardedRef secrets(m_secrets);
    for (const QString &id : ids) {
        if (!secrets.isAlive())
            co_return;
        co_await secrets->load(passwordKey(id));
    }
}

YoutubeProxySettings YoutubeProxyConfigStorage::getSettings() const
{
    const bool enabled = m_preferences.getBool(proxyKey(kEnabledKey)).value_or(false);
    const QList<YoutubeProxyProfile> profiles = storedProfiles();
    if (!profiles.isEmpty()) {
        YoutubeProxySettings settings;
        settings.enabled = enabled;
        settings.selectedProfileId =
            m_preferences.getString(proxyKey(kSelectedProfileIdKey)).value_or(QString());
        settings.profiles = profiles;
        return settings.normalized();
    }
    YoutubeProxyConfig legacy;
    legacy.enabled = true;
    legacy.host = m_preferences.getString(proxyKey(kLegacyHostKey)).value_or(QString());
    const qint64 port = m_preferences.getInt(proxyKey(kLegacyPortKey)).value_or(0);
    legacy.port = port >= 0 && port <= 65535 ? int(port) : 0;
    legacy.username = m_preferences.getString(proxyKey(kLegacyUsernameKey)).value_or(QString());
    legacy.password =
        m_secrets.value(passwordKey(proxyKey(kLegacyProfileId)))
            .value_or(m_preferences.getString(proxyKey(kLegacyPasswordKey)).value_or(QString()));
    if (!legacy.isValid())
        return {};
    YoutubeProxySettings settings;
    settings.enabled = enabled;
    settings.selectedProfileId = proxyKey(kLegacyProfileId);
    settings.profiles = {{proxyKey(kLegacyProfileId), legacy}};
    return settings.normalized();
}

QCoro::Task<void> YoutubeProxyConfigStorage::saveSettings(YoutubeProxySettings settings)
{
    settings = settings.normalized();
    // The stores are reached through guarded references only: this view may be gone after a wait.
    const GuardedRef preferences(m_preferences);
    const GuardedRef secrets(m_secrets);

    // Passwords first, so that the plain copies of older versions go only once they are safe.
    QSet<QString> earlierIds{proxyKey(kLegacyProfileId)};
    for (const YoutubeProxyProfile &profile : storedProfiles())
        earlierIds.insert(profile.id);
    QSet<QString> keptIds;
    for (const YoutubeProxyProfile &profile : settings.profiles) {
        keptIds.insert(profile.id);
        if (profile.config.password.isEmpty())
            co_await forgetPassword(secrets, passwordKey(profile.id));
        else
            co_await secrets->write(passwordKey(profile.id), profile.config.password);
    }
    for (const QString &id : earlierIds) {
        if (!keptIds.contains(id))
            co_await forgetPassword(secrets, passwordKey(id));
    }

    json::Array profiles;
    for (const YoutubeProxyProfile &profile : settings.profiles)
        profiles.push_back(profile.toJson());
    co_await awaitCommit(preferences->setBool(proxyKey(kEnabledKey), settings.enabled));
    co_await awaitCommit(
        preferences->setString(proxyKey(kSelectedProfileIdKey), settings.selectedProfileId));
    co_await awaitCommit(preferences->setString(
        proxyKey(kProfilesKey), QString::fromUtf8(json::toText(json::Value(std::move(profiles))))));

    const YoutubeProxyConfig active = settings.activeConfig();
    if (active.isValid()) {
        co_await awaitCommit(
            preferences->setString(proxyKey(kLegacyHostKey), active.host.trimmed()));
        co_await awaitCommit(preferences->setInt(proxyKey(kLegacyPortKey), active.port));
        co_await awaitCommit(
            preferences->setString(proxyKey(kLegacyUsernameKey), active.username.trimmed()));
    } else {
        co_await awaitCommit(preferences->remove(proxyKey(kLegacyHostKey)));
        co_await awaitCommit(preferences->remove(proxyKey(kLegacyPortKey)));
        co_await awaitCommit(preferences->remove(proxyKey(kLegacyUsernameKey)));
    }
    co_await awaitCommit(preferences->remove(proxyKey(kLegacyPasswordKey)));
    logSaved(settings.enabled, active);
}

VELMO_RECORD_HASH(YoutubeProxyConfig)
VELMO_RECORD_HASH(YoutubeProxyProfile)
VELMO_RECORD_HASH(YoutubeProxySettings)

} // namespace velmo
