#pragma once

// HTTP clients for traffic to YouTube's hosts: when the user's YouTube proxy is switched on and
// valid every request of a client goes through it (with Basic proxy credentials when a user name
// is set); otherwise the system's proxy settings decide per request.

#include "core/api_client/web_http_client.h"
#include "core/services/system_proxy.h"
#include "shared/storage/youtube_proxy_config_storage.h"

#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// Where a request's proxy comes from: none applies, the user's own profile, or the system.
enum class YoutubeProxySource { none, lab, system };

class YoutubeProxyHttpClientFactory
{
public:
    using ConfigSource = std::function<YoutubeProxyConfig()>;

    // Reads the stored configuration on every call.
    // `systemSettings` reads the system's proxy settings (the registry on Windows).
    explicit YoutubeProxyHttpClientFactory(
        const YoutubeProxyConfigStorage &storage,
        SystemProxy::SettingsReader systemSettings = readInternetSettings);
    explicit YoutubeProxyHttpClientFactory(
        ConfigSource config, SystemProxy::SettingsReader systemSettings = readInternetSettings)
        : m_config(std::move(config))
        , m_systemSettings(std::move(systemSettings))
    {}

    YoutubeProxyConfig getConfig() const { return m_config(); }

    // `lab` when the profile is switched on and valid, else `system` when the system names a
    // proxy for the address, else `none`.
    YoutubeProxySource resolveProxySource(const QUrl &url,
                                          std::optional<YoutubeProxyConfig> config = {}) const;

    // A client for YouTube traffic: every request through the profile's proxy when it is switched
    // on and valid (with its Basic credentials), else through the system's proxy decided per
    // request. `settings` gives the clock and time-outs; its proxy members are replaced.
    std::unique_ptr<WebHttpClient> createIoClient(std::optional<YoutubeProxyConfig> config,
                                                  std::chrono::milliseconds connectionTimeout,
                                                  bool autoUncompress = true,
                                                  WebHttpClientSettings settings = {}) const;
    // createIoClient with decompression on. The caller owns (and so closes) it.
    std::unique_ptr<WebHttpClient>
    create(std::optional<YoutubeProxyConfig> config = std::nullopt,
           std::chrono::milliseconds connectionTimeout = std::chrono::seconds(30),
           WebHttpClientSettings settings = {}) const;

    // The same proxy decision for a Qt network manager (the image cache's downloads).
    std::unique_ptr<QNetworkAccessManager> createNetworkAccessManager(
        std::optional<YoutubeProxyConfig> config = std::nullopt,
        std::chrono::milliseconds connectionTimeout = std::chrono::seconds(30)) const;

    // The system's directive for an address, as this factory reads the system settings.
    QString systemDirectiveFor(const QUrl &url) const;

    // The proxy for the media engine's requests to `mediaUrl`: the user's proxy when switched on
    // and valid ("http://[user:password@]host:port", user name and password percent-encoded),
    // else the system's proxy endpoint for that address ("http://host:port"), else none.
    std::optional<QString> getMediaPlaybackProxyUrl(const QString &mediaUrl) const;

    // Whether the address's host belongs to YouTube (its site, short links, images, video
    // delivery, API and user-content hosts, or a subdomain of one).
    static bool shouldUseProxyForUrl(const QString &url);

private:
    ConfigSource m_config;
    SystemProxy::SettingsReader m_systemSettings;
};

} // namespace velmo
