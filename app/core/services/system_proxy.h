#pragma once

// The system's proxy for a request: the current user's Windows Internet settings ("ProxyEnable"
// and "ProxyServer"), read anew for every request, else the process environment's proxy. A
// decision is a directive: "PROXY host:port" or "DIRECT", several joined by ";".

#include "core/api_client/web_http_client.h"
#include "core/platform/internet_settings.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class SystemProxy
{
public:
    using SettingsReader = std::function<InternetSettingsRead()>;

    SystemProxy() = delete;

    // The registry's directive for the address, else the environment's ("PROXY ..." or "DIRECT").
    static QString resolveDirectiveFor(const QUrl &url,
                                       const SettingsReader &reader = readInternetSettings);
    // The endpoint of resolveDirectiveFor, or none.
    static std::optional<QString>
    resolveEndpointFor(const QUrl &url, const SettingsReader &reader = readInternetSettings);
    // The endpoint of the first "PROXY " item with a non-empty remainder, or none.
    static std::optional<QString> endpointFromDirective(const QString &directive);
    // A "PROXY " directive from the registry for a secure or plain request, or none. Failures are
    // logged and give none.
    static std::optional<QString>
    resolveDirective(bool secure, const SettingsReader &reader = readInternetSettings);
    // A "ProxyServer" value: one endpoint for every scheme, or "http=...;https=..." entries.
    static std::optional<QString> parseWindowsProxyServer(const QString &value, bool secure);
    // "host:port" with a port from 1 to 65535 out of an address that may carry a scheme and path.
    static std::optional<QString> normalizeEndpoint(const QString &address);
    // A client whose every request takes its proxy from resolveDirectiveFor.
    static std::unique_ptr<WebHttpClient> createHttpClient(WebHttpClientSettings settings);

    // The process environment's directive for the address.
    static QString environmentDirectiveFor(const QUrl &url);
};

} // namespace velmo
