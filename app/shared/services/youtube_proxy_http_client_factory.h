#pragma once

// HTTP clients for traffic to YouTube's hosts: when the user's YouTube proxy is switched on and
// valid every request of a client goes through it (with Basic proxy credentials when a user name
// is set); otherwise the system's proxy settings decide per request.

#include "shared/storage/youtube_proxy_config_storage.h"

#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class YoutubeProxyHttpClientFactory
{
public:
    using ConfigSource = std::function<YoutubeProxyConfig()>;

    // Reads the stored configuration on every call.
    explicit YoutubeProxyHttpClientFactory(const YoutubeProxyConfigStorage &storage);
    explicit YoutubeProxyHttpClientFactory(ConfigSource config)
        : m_config(std::move(config))
    {}

    YoutubeProxyConfig getConfig() const { return m_config(); }

    // A new client; `config` replaces the stored configuration. Never fails for configuration
    // reasons. The caller owns (and so closes) it.
    std::unique_ptr<QNetworkAccessManager>
    create(std::optional<YoutubeProxyConfig> config = std::nullopt,
           std::chrono::milliseconds connectionTimeout = std::chrono::seconds(30)) const;

    // Whether the address's host belongs to YouTube (its site, short links, images, video
    // delivery, API and user-content hosts, or a subdomain of one).
    static bool shouldUseProxyForUrl(const QString &url);

private:
    ConfigSource m_config;
};

} // namespace velmo
