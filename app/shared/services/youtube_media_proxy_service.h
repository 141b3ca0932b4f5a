#pragma once

// Lets the media engine fetch YouTube media through the application's proxy choice (the user's
// YouTube proxy profile with its credentials, or the system's proxy chosen per request). When a
// proxy applies to a media address, preparePlaybackUrl registers the address under a random id
// and answers http://127.0.0.1:<port>/youtube-media/<id>; a small HTTP/1.1 server on the loopback
// address then relays the engine's GET and HEAD requests upstream through the proxy and streams
// the answers back as they arrive. When anything in the chain is missing the address comes back
// unchanged and the engine plays directly.
//
//     YoutubeMediaProxyService proxy(proxyClients, clock);
//     const QString url = co_await proxy.preparePlaybackUrl(mediaUrl);
//
// The server starts on first use and runs until the service goes. An entry lives until 2 hours
// after its last request (on the service's clock); its proxy profile is fixed when it is made,
// while the system's proxy is read again for every upstream request.

#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "shared/services/youtube_proxy_http_client_factory.h"
#include "shared/storage/youtube_proxy_config_storage.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <qcoro/qcorotask.h>

class QTcpServer;
class QTcpSocket;

namespace velmo {

class WebHttpClient;

namespace detail {
struct MediaProxyConnection;
struct MediaProxyRequest;
} // namespace detail

class YoutubeMediaProxyService
{
public:
    // An entry goes this long after its creation or its last request.
    static constexpr std::chrono::seconds kEntryIdleLifetime{7200};
    // Connecting upstream, and waiting for its status and headers.
    static constexpr std::chrono::seconds kUpstreamTimeout{15};
    // Each step of the test request through the loopback server.
    static constexpr std::chrono::seconds kPreflightTimeout{8};
    // Upstream body bytes held unread per request; reading upstream pauses beyond it.
    static constexpr qint64 kUpstreamReadBuffer = 256 * 1024;
    // Bytes queued for the player's socket beyond which no more is taken from upstream.
    static constexpr qint64 kSocketHighWater = 512 * 1024;
    // The longest request head the server reads.
    static constexpr qsizetype kMaxRequestHead = 32 * 1024;

    // `port` 0: the system chooses a free one (a fixed port serves tests of a failed start).
    YoutubeMediaProxyService(const YoutubeProxyHttpClientFactory &clients, Clock &clock,
                             quint16 port = 0);
    ~YoutubeMediaProxyService();
    YoutubeMediaProxyService(const YoutubeMediaProxyService &) = delete;
    YoutubeMediaProxyService &operator=(const YoutubeMediaProxyService &) = delete;

    // The loopback address for a YouTube media address when a proxy applies and a test request
    // through the loopback server succeeds; otherwise the address unchanged. Never throws.
    QCoro::Task<QString> preparePlaybackUrl(QString mediaUrl);

    // For tests and diagnostics.
    std::optional<quint16> serverPort() const;
    int serverStarts() const { return m_serverStarts; }
    int entryCount() const { return int(m_entries.size()); }
    bool hasEntry(const QString &id) const { return m_entries.contains(id); }

    static bool isSupportedMethod(QByteArrayView method);

private:
    struct Entry
    {
        QString url;
        YoutubeProxyConfig config;
    };

    // The running server's port, starting it when needed. Throws std::runtime_error when the
    // server cannot bind.
    quint16 ensureServer();
    void acceptConnections();
    QCoro::Task<bool> canServeLoopback(QString loopbackUrl);
    void scheduleEntryEviction(const QString &id);
    void removeEntry(const QString &id);
    void evictEntry(QString id);

    QCoro::Task<void> serveConnection(std::shared_ptr<detail::MediaProxyConnection> connection);
    QCoro::Task<void> handleRequest(std::shared_ptr<detail::MediaProxyConnection> connection,
                                    detail::MediaProxyRequest request);
    QCoro::Task<void> relayUpstream(std::shared_ptr<detail::MediaProxyConnection> connection,
                                    detail::MediaProxyRequest request, Entry entry);

    const YoutubeProxyHttpClientFactory &m_clients;
    Clock &m_clock;
    const quint16 m_port;
    QHash<QString, Entry> m_entries;
    std::map<QString, std::unique_ptr<ScheduledTimer>> m_evictionTimers;
    std::unique_ptr<QTcpServer> m_server;
    int m_serverStarts = 0;
    // What is in flight, ended when the service goes so no coroutine waits on.
    std::set<std::shared_ptr<WebHttpClient>> m_activeClients;
    std::set<std::shared_ptr<detail::MediaProxyConnection>> m_connections;

    LifetimeGuard m_lifetime{"The loopback media proxy"};
};

} // namespace velmo
