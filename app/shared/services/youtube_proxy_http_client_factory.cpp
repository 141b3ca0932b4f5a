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
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

} // namespace youtube_proxy_factory_detail

YoutubeProxyHttpClientFactory::YoutubeProxyHttpClientFactory(
    const YoutubeProxyConfigStorage &storage)
    : m_config([&storage] { return storage.getConfig(); })
{}

std::unique_ptr<QNetworkAccessManager>
YoutubeProxyHttpClientFactory::create(std::optional<YoutubeProxyConfig> config,
                                      std::chrono::milliseconds connectionTimeout) const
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
        client->setProxyFactory(new youtube_proxy_factory_detail::SystemProxyFactory);
    }
    return client;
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
