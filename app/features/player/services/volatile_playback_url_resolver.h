#pragma once

// Turns a stored short-video or server-managed media link, whose platform address expires, into
// an address that plays now. The stored media address is checked first with a two-byte ranged
// request; when it does not answer with playable media the link is extracted again (on the
// device through the link import, or on the server) and each new candidate is checked the same
// way. The first that plays is remembered under the caller's key (64 keys, least recently used
// first out) until a caller asks for a fresh resolution.
//
// The check follows redirects itself: Cookie and Authorization are dropped as soon as a redirect
// leaves the origin, and left out of the result when the playable address is on another origin
// than the stored one.

#include "core/async/lifetime_guard.h"
#include "core/scope/root_binding.h"
#include "core/time/clock.h"
#include "core/utils/string_map.h"
#include "shared/models/link_import/link_import_response.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace velmo {

class ConfigRepository;
class TranscriptRepository;

Q_DECLARE_LOGGING_CATEGORY(lcVolatilePlaybackUrlResolver)

struct VolatilePlaybackResult
{
    // The playable address, after redirects.
    QString url;
    // The request headers to send when playing it; may be empty.
    StringMap headers;

    bool operator==(const VolatilePlaybackResult &) const = default;
    QString toString() const;
};

size_t qHash(const VolatilePlaybackResult &record, size_t seed = 0) noexcept;

struct ReScrapeResult
{
    QString url;
    std::optional<StringMap> headers;
    // Further candidates, in order; empty for most platforms.
    QList<PlaybackCandidate> alternates;

    bool operator==(const ReScrapeResult &) const = default;
    QString toString() const;
};

size_t qHash(const ReScrapeResult &record, size_t seed = 0) noexcept;

// The media request headers of the device-side short-video extractors, with the templates the
// server's link-import configuration installs.
class ShortVideoMediaHeaders
{
public:
    virtual ~ShortVideoMediaHeaders() = default;
    virtual void configureTikTokHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) = 0;
    // The headers kept for that media address, else the TikTok media template.
    virtual StringMap tikTokMediaRequestHeadersForMediaUrl(const QString &url) const = 0;
    virtual void configureDouyinHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) = 0;
    virtual StringMap douyinMediaRequestHeaders() const = 0;
    virtual void configureXiaohongshuHeaderTemplates(StringMap mediaHeaders,
                                                     StringMap mobilePageHeaders,
                                                     StringMap pcPageHeaders) = 0;
    virtual StringMap xiaohongshuMediaRequestHeaders() const = 0;
};

// The templates in memory: each platform's media headers are the last non-empty template given,
// laid over its built-in headers (none).
class TemplateShortVideoMediaHeaders final : public ShortVideoMediaHeaders
{
public:
    void configureTikTokHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) override;
    StringMap tikTokMediaRequestHeadersForMediaUrl(const QString &url) const override;
    void configureDouyinHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) override;
    StringMap douyinMediaRequestHeaders() const override;
    void configureXiaohongshuHeaderTemplates(StringMap mediaHeaders, StringMap mobilePageHeaders,
                                             StringMap pcPageHeaders) override;
    StringMap xiaohongshuMediaRequestHeaders() const override;
    // Kept per media address, as the TikTok extraction answers them.
    void cacheTikTokMediaHeaders(const QString &url, StringMap headers);

private:
    StringMap m_tikTokMedia;
    StringMap m_douyinMedia;
    StringMap m_xiaohongshuMedia;
    QHash<QString, StringMap> m_tikTokByUrl;
};

struct VolatileResolveRequest
{
    // "transcript-<id>" for transcripts.
    QString cacheKey;
    std::optional<qint64> existingTranscriptId;
    std::optional<QString> mediaUrl;
    QString platform;
    std::optional<QString> sourceUrl;
    bool forceRefresh = false;
    // Lets Douyin and Xiaohongshu links ask the server to extract them again.
    bool allowServerFallbackWhenUnplayable = false;
};

class VolatilePlaybackUrlResolver
{
public:
    // Given the trimmed source address and the transcript id, when there is one.
    using ReScraper = std::function<QCoro::Task<std::optional<ReScrapeResult>>(
        QString sourceUrl, std::optional<qint64> transcriptId)>;
    // Given the platform and the address the headers are for.
    using HeadersProvider =
        std::function<QCoro::Task<std::optional<StringMap>>(QString platform, QString url)>;

    static constexpr std::chrono::milliseconds kTimeout{12000};
    static constexpr int kMaxRedirects = 10;
    static constexpr qsizetype kCacheCapacity = 64;
    static constexpr char kProbeCancelReason[] = "Video headers checked";

    struct Collaborators
    {
        // By trimmed, lower-case platform name.
        QHash<QString, ReScraper> reScrapers;
        ReScraper serverReScraper;
        HeadersProvider headersProvider;
    };

    // The link import and the configuration of these repositories, the extractors' templates.
    // All three must outlive the resolver.
    VolatilePlaybackUrlResolver(Clock &clock, TranscriptRepository &transcripts,
                                ConfigRepository &config, ShortVideoMediaHeaders &mediaHeaders);
    VolatilePlaybackUrlResolver(Clock &clock, Collaborators collaborators);
    ~VolatilePlaybackUrlResolver();
    VolatilePlaybackUrlResolver(const VolatilePlaybackUrlResolver &) = delete;
    VolatilePlaybackUrlResolver &operator=(const VolatilePlaybackUrlResolver &) = delete;

    // The shared instance the application root binds (InstanceBinding). Throws
    // RootNotReadyError while none is bound.
    static VolatilePlaybackUrlResolver &instance();
    static bool hasInstance();

    using InstanceBinding = RootBinding<VolatilePlaybackUrlResolver>;

    // "douyin", "tiktok", "xiaohongshu", "xhs" and "server-media", trimmed and in any case.
    static bool supportsPlatform(const std::optional<QString> &platform);

    // A playable address for the link, or none. Never throws.
    QCoro::Task<std::optional<VolatilePlaybackResult>> resolve(VolatileResolveRequest request);

    // The cached keys, oldest first.
    QStringList cachedKeys() const { return m_order; }

    // The default re-scrapers and header provider over these collaborators, each reached when
    // first needed.
    static Collaborators defaultCollaborators(std::function<TranscriptRepository &()> transcripts,
                                              std::function<ConfigRepository &()> config,
                                              ShortVideoMediaHeaders &mediaHeaders);

private:
    QCoro::Task<std::optional<VolatilePlaybackResult>>
    followToPlayable(QString url, std::optional<StringMap> headers, bool allowServerMedia);
    QCoro::Task<std::optional<VolatilePlaybackResult>>
    reScrapeAndProbe(const VolatileResolveRequest &request, const QString &platform,
                     const std::optional<StringMap> &baseHeaders);
    void cacheResult(const QString &key, const VolatilePlaybackResult &result);
    std::optional<VolatilePlaybackResult> cached(const QString &key);

    Clock &m_clock;
    Collaborators m_collaborators;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QHash<QString, VolatilePlaybackResult> m_cache;
    QStringList m_order;
    LifetimeGuard m_lifetime{"The volatile playback address resolver"};
};

} // namespace velmo
