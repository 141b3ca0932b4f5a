#pragma once

// Douyin on the device: a share or video link becomes the video's play address (from the item
// record the page embeds, or from the web detail interface when the page lacks it), and a
// collection link becomes its list of episodes. What outlives one import (the cookie jar, the
// result cache, the header templates and the request playbook) lives in one DouyinImportContext
// that the composition root makes and hands to every service; tests make their own.
//
//     DouyinImportService service(context, client, token);
//     LinkImportResponse media = co_await service.parse(link, signer);

#include "core/api_client/cancel_token.h"
#include "core/api_client/web_http_client.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/utils/string_map.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/link_import/douyin_mix_import.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/repository/short_video_extraction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmo {

// Douyin's web hosts: the main site and the share site that also serves the web interfaces.
struct DouyinHosts
{
    QString mainDomain = QStringLiteral("douyin.com");
    QString mainHost = QStringLiteral("www.douyin.com");
    QString shareDomain = QStringLiteral("iesdouyin.com");
    QString shareHost = QStringLiteral("www.iesdouyin.com");

    QString homeUrl() const { return QStringLiteral("https://") + mainHost + QLatin1Char('/'); }
    QString mainOrigin() const { return QStringLiteral("https://") + mainHost; }
    QString shareOrigin() const { return QStringLiteral("https://") + shareHost; }
    // Whether the host is one of the two domains or a subdomain of one.
    bool isDouyinHost(const QString &host) const;
};

// The record of the last request to the web detail interface, sent to the server as a
// diagnostic; a play address in it becomes the import result.
struct DouyinDetailProbe
{
    QString url;
    std::optional<qint64> statusCode;
    qint64 bodyLength = 0;
    bool hasAwemeDetail = false;
    bool hasPlayAddr = false;
    std::optional<qint64> apiStatusCode;
    std::optional<QString> statusMsg;
    // "cookie_registration_failed", "sign_failed", "detail_identity_mismatch" or the HTTP
    // client's failure kind.
    std::optional<QString> error;
    std::optional<QString> cookieNames;
    std::optional<QString> signer;
    std::optional<QString> playAddrUrl;
    // Kept in memory only.
    std::optional<QString> description;
    std::optional<QString> cover;
    std::optional<double> duration;

    json::Object toJson() const;
};

struct DouyinMixInfo
{
    QString id;
    QString title;
    std::optional<QString> description;
    std::optional<QString> coverUrl;
    std::optional<QString> uploader;
    std::optional<qint64> totalEpisodes;

    json::Object toJson() const;
};

struct DouyinMixEpisode
{
    QString id;
    QString title;
    QString videoUrl;
    QString description;
    std::optional<QString> coverUrl;
    // Whole seconds.
    std::optional<qint64> duration;
    std::optional<QDateTime> publishedAt;
    std::optional<qint64> viewCount;

    json::Object toJson() const;
};

struct DouyinMixImportData
{
    DouyinMixInfo info;
    QList<DouyinMixEpisode> episodes;

    json::Object toJson() const;
};

using DouyinCookieJar = QList<std::pair<QString, QString>>;
using HeaderTemplate = QList<std::pair<QString, QString>>;

// What every Douyin service of the run shares.
class DouyinImportContext
{
public:
    static constexpr qsizetype kCacheCapacity = 64;
    static constexpr std::chrono::seconds kCacheLifetime{120};

    // `clientBase` gives the clock (and, in tests, the host map) of the clients a service makes
    // for itself.
    DouyinImportContext(Clock &clock, WebHttpClientSettings clientBase, DouyinHosts hosts = {});

    Clock &clock() const { return *m_clock; }
    const WebHttpClientSettings &clientBase() const { return m_clientBase; }
    const DouyinHosts &hosts() const { return m_hosts; }

    // Back to the start: an empty jar and cache, the built-in templates and playbook.
    void reset();

    const std::shared_ptr<DouyinCookieJar> &sharedCookies() const { return m_cookies; }

    const DouyinImportPlaybook &playbook() const { return m_playbook; }
    void setPlaybook(DouyinImportPlaybook playbook) { m_playbook = std::move(playbook); }

    HeaderTemplate defaultPageRequestHeaders() const;
    HeaderTemplate defaultMediaRequestHeaders() const;
    // Each non-empty map is merged over its built-in headers; an empty one leaves its template.
    void configureHeaderTemplates(const StringMap &mediaHeaders, const StringMap &pageHeaders);
    // The page template, with `referer` as "Referer" when it is not blank.
    HeaderTemplate pageRequestHeaders(const QString &referer = QString()) const;
    StringMap mediaRequestHeadersForMediaUrl() const;

    std::optional<LinkImportResponse> cachedResponse(const QString &url);
    void cacheResponse(const QString &url, const LinkImportResponse &response);
    qsizetype cacheSize() const { return m_cache.size(); }

private:
    struct CachedImport
    {
        QString url;
        LinkImportResponse response;
        std::chrono::nanoseconds storedAt;
    };
    void pruneCache();

    Clock *m_clock;
    WebHttpClientSettings m_clientBase;
    DouyinHosts m_hosts;
    std::shared_ptr<DouyinCookieJar> m_cookies = std::make_shared<DouyinCookieJar>();
    QList<CachedImport> m_cache;
    DouyinImportPlaybook m_playbook;
    HeaderTemplate m_pageTemplate;
    HeaderTemplate m_mediaTemplate;
};

class DouyinImportService
{
public:
    // Given the video id, the browser identity and the msToken.
    using DetailSigner = ShortVideoExtraction::DouyinDetailSigner;
    using ArtifactParser = ShortVideoExtraction::DouyinArtifactParser;

    // Without a client the service makes its own (connect 12 s, receive 20 s, send 12 s);
    // without a token it uses one that nothing cancels. Both must outlive the calls.
    explicit DouyinImportService(DouyinImportContext &context, WebHttpClient *client = nullptr,
                                 std::optional<CancelToken> token = std::nullopt);
    ~DouyinImportService();
    DouyinImportService(const DouyinImportService &) = delete;
    DouyinImportService &operator=(const DouyinImportService &) = delete;

    // The media of a Douyin link (any pasted text). `remoteParser` takes the page text's place
    // when given; it falls back to the local parser on DouyinRemoteParseFallbackException.
    QCoro::Task<LinkImportResponse> parse(QString link, DetailSigner sign,
                                          std::optional<ArtifactParser> remoteParser = {});
    QCoro::Task<DouyinPageArtifact> fetchPageArtifact(QString link, DetailSigner sign);
    LinkImportResponse parseArtifact(const DouyinPageArtifact &artifact,
                                     const QString &videoId) const;
    // The result of a page's route data, with `mediaHeaders` as the media headers.
    static LinkImportResponse parseHtml(const QString &html, const QString &resolvedUrl,
                                        const QString &videoId, const StringMap &mediaHeaders);

    // A collection's episodes, reading its list pages signed by `sign`.
    QCoro::Task<DouyinMixImportData> fetchMixImportData(QString link, DouyinMixSigner sign);
    QCoro::Task<QString> parseMixId(QString link);
    static bool isDouyinUrl(const QString &text, const DouyinHosts &hosts = {});

    // The last all-digit path segment of the address, searched from the end.
    static std::optional<QString> videoIdFromUrl(const QString &url);

private:
    struct FetchedPage;
    QCoro::Task<FetchedPage> fetchPage(QString link, DetailSigner sign);
    QCoro::Task<WebResponse> fetchRaw(QString url, bool requireSuccess);
    QCoro::Task<DouyinDetailProbe> probeAwemeDetail(DetailSigner sign, bool fresh, QString pageUrl,
                                                    QString videoId);
    QCoro::Task<DouyinDetailProbe> probeAwemeDetailOnce(DetailSigner sign, QString pageUrl,
                                                        bool fresh, QString videoId);
    QCoro::Task<void> ensureTtwid();
    QCoro::Task<void> warmupDouyinWeb();
    struct MixPage;
    QCoro::Task<MixPage> fetchMixAwemePage(qint64 cursor, QString mixId, DouyinMixSigner sign);

    DouyinDetailProbe probeFromBody(const QString &body, const std::optional<QString> &signer,
                                    std::optional<qint64> status, const QString &url,
                                    std::optional<QString> error,
                                    std::optional<QString> expectedVideoId) const;
    LinkImportResponse responseFromProbe(const DouyinDetailProbe &probe, const QString &resolvedUrl,
                                         const QString &videoId) const;

    // One request's answer, or the transport failure it ended with.
    struct Sent
    {
        std::optional<WebResponse> answer;
        std::optional<TransportError> failure;
    };
    QCoro::Task<Sent> sendCatching(WebRequest request);
    void absorbSetCookies(const QList<QByteArray> &values);
    std::optional<QString> cookieHeader() const;
    std::optional<QString> cookieNames() const;
    std::optional<QString> cookie(const QString &name) const;
    void setCookie(const QString &name, const QString &value);
    HttpHeaders withCookie(const HeaderTemplate &headers) const;
    WebRequest douyinRequest(const QString &url, HttpHeaders headers) const;
    void throwIfCancelled() const;

    DouyinImportContext *m_context;
    std::unique_ptr<WebHttpClient> m_ownClient;
    WebHttpClient *m_client;
    CancelToken m_token;
    std::shared_ptr<DouyinCookieJar> m_cookies;
};

// The collection import of the content-source repository, over the Douyin service.
class DouyinMixImport final : public DouyinMixImportSource
{
public:
    explicit DouyinMixImport(DouyinImportContext &context)
        : m_context(&context)
    {}
    QCoro::Task<json::Object> fetchMixImportData(QString link, DouyinMixSigner signer) override;

private:
    DouyinImportContext *m_context;
};

} // namespace velmo
