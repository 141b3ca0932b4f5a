#include "core/services/system_proxy.h"

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

Q_LOGGING_CATEGORY(lcSystemProxy, "system_proxy")

namespace velmo {

QString SystemProxy::resolveDirectiveFor(const QUrl &url, const SettingsReader &reader)
{
    const bool secure = url.scheme().toLower() != QLatin1String("http");
    if (const std::optional<QString> directive = resolveDirective(secure, reader))
        return *directive;
    return environmentDirectiveFor(url);
}

std::optional<QString> SystemProxy::resolveEndpointFor(const QUrl &url,
                                                       const SettingsReader &reader)
{
    return endpointFromDirective(resolveDirectiveFor(url, reader));
}

std::optional<QString> SystemProxy::endpointFromDirective(const QString &directive)
{
    for (const QString &part : directive.split(QLatin1Char(';'))) {
        const QString item = part.trimmed();
        if (!item.toUpper().startsWith(QLatin1String("PROXY ")))
            continue;
        const QString endpoint = item.mid(6).trimmed();
        if (!endpoint.isEmpty())
            return endpoint;
    }
    return std::nullopt;
}

std::optional<QString> SystemProxy::resolveDirective(bool secure, const SettingsReader &reader)
{
    InternetSettingsRead read;
    try {
        read = reader();
    } catch (const std::exception &error) {
        read.supported = true;
        read.error = error.what();
    }
    if (!read.supported)
        return std::nullopt;
    if (!read.error.empty()) {
        qCWarning(lcSystemProxy).noquote()
            << QStringLiteral("read system proxy failed: ") + QString::fromStdString(read.error);
        return std::nullopt;
    }
    if (read.proxyEnable.value_or(0) != 1 || !read.proxyServer)
        return std::nullopt;
    return parseWindowsProxyServer(QString::fromStdWString(*read.proxyServer), secure);
}

std::optional<QString> SystemProxy::parseWindowsProxyServer(const QString &value, bool secure)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.contains(QLatin1Char('='))) {
        const std::optional<QString> endpoint = normalizeEndpoint(trimmed);
        if (!endpoint)
            return std::nullopt;
        return QStringLiteral("PROXY ") + *endpoint;
    }
    std::optional<QString> http;
    std::optional<QString> https;
    for (const QString &entry : trimmed.split(QLatin1Char(';'))) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString scheme = entry.left(equals).trimmed().toLower();
        std::optional<QString> *slot = scheme == QLatin1String("http")    ? &http
                                       : scheme == QLatin1String("https") ? &https
                                                                          : nullptr;
        if (!slot || slot->has_value())
            continue;
        if (const std::optional<QString> endpoint = normalizeEndpoint(entry.mid(equals + 1)))
            *slot = endpoint;
    }
    const std::optional<QString> chosen = secure ? (https ? https : http) : (http ? http : https);
    if (!chosen)
        return std::nullopt;
    return QStringLiteral("PROXY ") + *chosen;
}

std::optional<QString> SystemProxy::normalizeEndpoint(const QString &address)
{
    QString text = address.trimmed();
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        text = text.mid(scheme + 3);
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        text = text.left(slash);
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon >= text.size() - 1)
        return std::nullopt;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return text;
}

QString SystemProxy::environmentDirectiveFor(const QUrl &url)
{
    for (const QNetworkProxy &proxy :
         QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))) {
        if (proxy.type() == QNetworkProxy::HttpProxy && !proxy.hostName().isEmpty() &&
            proxy.port() > 0)
            return QStringLiteral("PROXY %1:%2").arg(proxy.hostName()).arg(proxy.port());
    }
    return QStringLiteral("DIRECT");
}

std::unique_ptr<WebHttpClient> SystemProxy::createHttpClient(WebHttpClientSettings settings)
{
    settings.proxyDirective = [](const QUrl &url) { return resolveDirectiveFor(url); };
    return std::make_unique<WebHttpClient>(std::move(settings));
}

} // namespace velmo
