#pragma once

// TikTok on the device: a share or video link becomes the video's direct media address, read
// from the JSON the page embeds (or, failing that, from a media address anywhere in the page
// text), with the headers and cookies the media server expects. The application's server is not
// asked. What outlives one import (the cookie jar, the result and media-header caches, the header
// templates and the visitor-cookie flag) lives in one TikTokImportContext that the composition
// root makes and hands to every service; tests make their own.
//
//     TikTokImportService service(context);
//     LinkImportResponse media = co_await service.parse(pastedText);
//     context.cacheMediaHeadersFromLinkImport(media);

#include "core/api_client/api_exceptions.h"
#include "core/api_client/web_http_client.h"
#include "core/time/clock.h"
#include "core/utils/string_map.h"
#include "shared/models/link_import/link_import_response.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmo {

class PreferencesStore;

// TikTok's web host and the domain its cookies belong to.
struct TikTokHosts
{
    QString mainDomain = QStringLiteral("tiktok.com");
    QString webHost = QStringLiteral("www.tiktok.com");

    QString origin() const { return QStringLiteral("https://") + webHost; }
    QString homeUrl() const { return origin() + QLatin1Char('/'); }
};

// The page holds no video address. Its text form is the message alone.
class TikTokMediaNotFoundException : public MessageException
{
public:
    TikTokMediaNotFoundException()
        : MessageException(QString(), QStringLiteral("未找到 TikTok 视频直链"))
    {}
};

// What every TikTok service of the run shares.
class TikTokImportContext
{
public:
    static constexpr qsizetype kCacheCapacity = 64;
    static constexpr std::chrono::seconds kCacheLifetime{120};
    static constexpr char kDurableCookiesKey[] = "tiktok_import_durable_cookies_v1";

    // `preferences` keeps the durable cookies across runs (none: they live for the run only).
    // `clientBase` gives the clock (and, in tests, the host map) of the clients the services
    // make. Both must outlive the context.
    TikTokImportContext(Clock &clock, PreferencesStore *preferences,
                        WebHttpClientSettings clientBase, TikTokHosts hosts = {});

    Clock &clock() const { return *m_clock; }
    const WebHttpClientSettings &clientBase() const { return m_clientBase; }
    const TikTokHosts &hosts() const { return m_hosts; }

    // Back to the start of a run: empty jar and caches, built-in templates, the flag cleared and
    // the stored cookies not yet loaded.
    void reset();

    StringMap defaultPageRequestHeaders() const;
    StringMap defaultMediaRequestHeaders() const;
    // Each non-empty map is merged over its built-in headers; an empty one leaves its template.
    void configureHeaderTemplates(const StringMap &mediaHeaders, const StringMap &pageHeaders);
    // The page template with the jar as "Cookie" when the jar is not empty.
    StringMap pageRequestHeaders() const;
    // The media template with `pageUrl` (trimmed) as "Referer" and `cookie` (trimmed) as "Cookie"
    // when they are not blank.
    StringMap mediaRequestHeaders(const std::optional<QString> &pageUrl = std::nullopt,
                                  const std::optional<QString> &cookie = std::nullopt) const;
    // The headers kept for that media address, else the media template without a cookie.
    StringMap mediaRequestHeadersForMediaUrl(const QString &mediaUrl);
    // Keeps the media headers of a TikTok result for playback and takes its cookies.
    void cacheMediaHeadersFromLinkImport(const LinkImportResponse &response);

    // The cookie jar, in the order the names first arrived.
    const QList<std::pair<QString, QString>> &cookies() const { return m_cookies; }
    bool hasVisitorCookie() const { return m_visitorCookie; }
    // The jar as a Cookie header; none when empty.
    std::optional<QString> cookieHeaderFromJar() const;

    std::optional<LinkImportResponse> cachedResponse(const QString &url);
    void cacheResponse(const QString &url, const LinkImportResponse &response);
    std::optional<StringMap> cachedMediaHeaders(const QString &mediaUrl);
    void cacheMediaHeaders(const QString &mediaUrl, const StringMap &headers);

    // The stored durable cookies into the jar, once per run; cookies of this run win.
    void ensurePersistedCookiesLoaded();
    // Every set-cookie value's pair into the jar; `ttwid` sets the visitor-cookie flag.
    void updateCookieJarFromResponseHeaders(const QList<QByteArray> &setCookies);
    // Starts writing the jar's durable cookies; nothing waits for the write.
    void persistDurableCookies();

private:
    template<typename T>
    struct Cached
    {
        QString key;
        T value;
        std::chrono::nanoseconds storedAt;
    };
    void pruneCaches();
    void setCookie(const QString &name, const QString &value);
    void updateCookieJarFromCookieHeader(const QString &header);
    StringMap mergeHeaderTemplate(const StringMap &defaults, const StringMap &configured) const;

    Clock *m_clock;
    PreferencesStore *m_preferences;
    WebHttpClientSettings m_clientBase;
    TikTokHosts m_hosts;
    QList<std::pair<QString, QString>> m_cookies;
    // Least recently used first.
    QList<Cached<LinkImportResponse>> m_cache;
    QList<Cached<StringMap>> m_mediaHeadersCache;
    StringMap m_pageTemplate;
    StringMap m_mediaTemplate;
    bool m_visitorCookie = false;
    bool m_persistedLoaded = false;
};

class TikTokImportService
{
public:
    // Makes its own client: connect 12 s, receive 20 s, send 12 s.
    explicit TikTokImportService(TikTokImportContext &context);
    ~TikTokImportService();
    TikTokImportService(const TikTokImportService &) = delete;
    TikTokImportService &operator=(const TikTokImportService &) = delete;

    // The media of a TikTok link (any pasted text).
    QCoro::Task<LinkImportResponse> parse(QString url);

    // The result of one page's text; throws TikTokMediaNotFoundException without a media address.
    static LinkImportResponse parseHtml(const QString &html, const QString &resolvedUrl);
    // Whether the link in the text points to TikTok's domain or a subdomain of it.
    static bool isTikTokUrl(const QString &text, const TikTokHosts &hosts = {});

private:
    QCoro::Task<LinkImportResponse> fetchAndParse(QString link);
    QCoro::Task<void> warmUpCookiesIfNeeded();
    WebRequest pageRequest(const QString &url, int maxRedirects) const;

    TikTokImportContext *m_context;
    std::unique_ptr<WebHttpClient> m_client;
};

} // namespace velmo
