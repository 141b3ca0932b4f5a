#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QAuthenticator>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QUrl>

namespace velmo {

namespace youtube_proxy_factory_detail {

// The system's settings, asked again for every request.
class SystemProxyFactory final : public QNetworkProxyFactory
{
public:
    explicit SystemProxyFactory(SystemProxy::SettingsReader settings)
        : m_settings(std::move(settings))
    {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const std::optional<QString> endpoint = SystemProxy::endpointFromDirective(
            SystemProxy::resolveDirectiveFor(query.url(), m_settings));
        if (!endpoint)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const qsizetype colon = endpoint->lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon > 0 ? endpoint->mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port < 1 || port > 65535)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, endpoint->left(colon), quint16(port))};
    }

private:
    SystemProxy::SettingsReader m_settings;
};

} // namespace youtube_proxy_factory_detail

YoutubeProxyHttpClientFactory::YoutubeProxyHttpClientFactory(
    const YoutubeProxyConfigStorage &storage, SystemProxy::SettingsReader systemSettings)
    : m_config([&storage] { return storage.getConfig(); })
    , m_systemSettings(std::move(systemSettings))
{}

YoutubeProxySource
YoutubeProxyHttpClientFactory::resolveProxySource(const QUrl &url,
                                                  std::optional<YoutubeProxyConfig> config) const
{
    const YoutubeProxyConfig active = config ? *config : getConfig();
    if (active.enabled && active.isValid())
        return YoutubeProxySource::lab;
    if (SystemProxy::resolveEndpointFor(url, m_systemSettings))
        return YoutubeProxySource::system;
    return YoutubeProxySource::none;
}

QString YoutubeProxyHttpClientFactory::systemDirectiveFor(const QUrl &url) const
{
    return SystemProxy::resolveDirectiveFor(url, m_systemSettings);
}

std::unique_ptr<WebHttpClient> YoutubeProxyHttpClientFactory::createIoClient(
    std::optional<YoutubeProxyConfig> config, std::chrono::milliseconds connectionTimeout,
    bool autoUncompress, WebHttpClientSettings settings) const
{
    const YoutubeProxyConfig active = config ? *config : getConfig();
    settings.connectTimeout = connectionTimeout;
    settings.decompress = autoUncompress;
    settings.proxyUser.clear();
    settings.proxyPassword.clear();
    if (active.enabled && active.isValid()) {
        const QString directive = active.proxyDirective();
        settings.proxyDirective = [directive](const QUrl &) { return directive; };
        if (active.hasCredentials()) {
            settings.proxyUser = active.username.trimmed();
            settings.proxyPassword = active.password;
        }
    } else {
        settings.proxyDirective = [reader = m_systemSettings](const QUrl &url) {
            return SystemProxy::resolveDirectiveFor(url, reader);
        };
    }
    return std::make_unique<WebHttpClient>(std::move(settings));
}

std::unique_ptr<WebHttpClient>
YoutubeProxyHttpClientFactory::create(std::optional<YoutubeProxyConfig> config,
                                      std::chrono::milliseconds connectionTimeout,
                                      WebHttpClientSettings settings) const
{
    return createIoClient(std::move(config), connectionTimeout, true, std::move(settings));
}

std::unique_ptr<QNetworkAccessManager> YoutubeProxyHttpClientFactory::createNetworkAccessManager(
    std::optional<YoutubeProxyConfig> config, std::chrono::milliseconds connectionTimeout) const
{
    const YoutubeProxyConfig active = config ? *config : getConfig();
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setTransferTimeout(int(connectionTimeout.count()));
    if (active.enabled && active.isValid()) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, active.host.trimmed(), quint16(active.port));
        if (active.hasCredentials()) {
            proxy.setUser(active.username.trimmed());
            proxy.setPassword(active.password);
        }
        client->setProxy(proxy);
        if (active.hasCredentials()) {
            const QString username = active.username.trimmed();
            const QString password = active.password;
            QObject::connect(
                client.get(), &QNetworkAccessManager::proxyAuthenticationRequired, client.get(),
                [username, password](const QNetworkProxy &, QAuthenticator *authenticator) {
                    authenticator->setUser(username);
                    authenticator->setPassword(password);
                });
        }
    } else {
        client->setProxyFactory(
            new youtube_proxy_factory_detail::SystemProxyFactory(m_systemSettings));
    }
    return client;
}

std::optional<QString>
YoutubeProxyHttpClientFactory::getMediaPlaybackProxyUrl(const QString &mediaUrl) const
{
    const YoutubeProxyConfig active = getConfig();
    const QUrl url(mediaUrl);
    switch (resolveProxySource(url, active)) {
    case YoutubeProxySource::none:
        return std::nullopt;
    case YoutubeProxySource::lab:
        return active.mediaPlaybackProxyUrl();
    case YoutubeProxySource::system:
        break;
    }
    const std::optional<QString> endpoint = SystemProxy::resolveEndpointFor(url, m_systemSettings);
    if (!endpoint)
        return std::nullopt;
    return QStringLiteral("http://") + *endpoint;
}

bool YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(const QString &url)
{
    static const QLatin1String kDomains[] = {
        QLatin1String("youtube.com"),    QLatin1String("youtu.be"),
        QLatin1String("ytimg.com"),      QLatin1String("googlevideo.com"),
        QLatin1String("googleapis.com"), QLatin1String("ggpht.com")};
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString host = parsed.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QLatin1String domain : kDomains) {
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

} // namespace velmo
