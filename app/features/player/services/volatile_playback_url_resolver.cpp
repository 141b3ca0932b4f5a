#include "features/player/services/volatile_playback_url_resolver.h"

#include "core/player/adapter/media_kit_diagnostics.h"
#include "core/utils/link_import_type.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "shared/models/config/link_import_config.h"
#include "shared/repository/config_repository.h"
#include "shared/repository/transcript_repository.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <coroutine>
#include <exception>
#include <utility>

namespace velmo {

Q_LOGGING_CATEGORY(lcVolatilePlaybackUrlResolver, "VolatilePlaybackUrlResolver")

QString VolatilePlaybackResult::toString() const
{
    return RecordText("VolatilePlaybackResult").field("url", url).field("headers", headers).take();
}

QString ReScrapeResult::toString() const
{
    return RecordText("ReScrapeResult")
        .field("url", url)
        .field("headers", headers)
        .field("alternates", alternates)
        .take();
}

VELMO_RECORD_HASH(VolatilePlaybackResult)
VELMO_RECORD_HASH(ReScrapeResult)

namespace {

StringMap overlay(const StringMap &base, const StringMap &over)
{
    StringMap out = base;
    for (const auto &[key, value] : over)
        out.insert(key, value);
    return out;
}

} // namespace

void TemplateShortVideoMediaHeaders::configureTikTokHeaderTemplates(StringMap mediaHeaders,
                                                                    StringMap)
{
    if (!mediaHeaders.isEmpty())
        m_tikTokMedia = overlay(m_tikTokMedia, mediaHeaders);
}

StringMap
TemplateShortVideoMediaHeaders::tikTokMediaRequestHeadersForMediaUrl(const QString &url) const
{
    const auto cached = m_tikTokByUrl.constFind(url);
    return cached != m_tikTokByUrl.cend() ? *cached : m_tikTokMedia;
}

void TemplateShortVideoMediaHeaders::configureDouyinHeaderTemplates(StringMap mediaHeaders,
                                                                    StringMap)
{
    if (!mediaHeaders.isEmpty())
        m_douyinMedia = overlay(m_douyinMedia, mediaHeaders);
}

StringMap TemplateShortVideoMediaHeaders::douyinMediaRequestHeaders() const
{
    return m_douyinMedia;
}

void TemplateShortVideoMediaHeaders::configureXiaohongshuHeaderTemplates(StringMap mediaHeaders,
                                                                         StringMap, StringMap)
{
    if (!mediaHeaders.isEmpty())
        m_xiaohongshuMedia = overlay(m_xiaohongshuMedia, mediaHeaders);
}

StringMap TemplateShortVideoMediaHeaders::xiaohongshuMediaRequestHeaders() const
{
    return m_xiaohongshuMedia;
}

void TemplateShortVideoMediaHeaders::cacheTikTokMediaHeaders(const QString &url, StringMap headers)
{
    m_tikTokByUrl.insert(url, std::move(headers));
}

namespace volatile_resolver_detail {

QString normalizedPlatform(const QString &platform)
{
    return platform.trimmed().toLower();
}

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// A probe that ended without an answer to judge: its kind for the server-media line, its text
// for the other.
struct ProbeFailure
{
    QString typeName;
    QString text;
};

bool sameKey(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

StringMap withoutKeys(const StringMap &headers, std::initializer_list<const char *> names)
{
    StringMap out;
    for (const auto &[key, value] : headers) {
        bool drop = false;
        for (const char *name : names)
            drop = drop || sameKey(key.trimmed(), name);
        if (!drop)
            out.insert(key, value);
    }
    return out;
}

QString originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(port);
}

// Waits for the status line and headers of a reply, its end, or the time limit.
class ReplyHeadersWait
{
public:
    struct State
    {
        std::coroutine_handle<> waiter;
        bool settled = false;
        bool timedOut = false;
        std::unique_ptr<ScheduledTimer> timer;
    };

    ReplyHeadersWait(QNetworkReply *reply, Clock &clock, std::chrono::milliseconds limit)
        : m_state(std::make_shared<State>())
    {
        // The waits reach the state weakly: the awaiter alone owns it, so the timer's callback
        // does not keep it alive.
        auto settle = [weak = std::weak_ptr<State>(m_state), reply](bool timedOut) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->settled)
                return;
            state->settled = true;
            state->timedOut = timedOut;
            if (std::coroutine_handle<> waiter = std::exchange(state->waiter, {}))
                QMetaObject::invokeMethod(
                    reply, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, settle] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                settle(false);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [settle] { settle(false); });
        QObject::connect(reply, &QNetworkReply::errorOccurred, reply,
                         [settle](QNetworkReply::NetworkError) { settle(false); });
        m_state->timer = clock.schedule(limit, [settle] { settle(true); });
    }

    bool await_ready() const noexcept { return m_state->settled; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiter = handle; }
    // Whether the time limit passed first.
    bool await_resume() const
    {
        if (m_state->timer)
            m_state->timer->cancel();
        m_state->timer.reset();
        return m_state->timedOut;
    }

private:
    std::shared_ptr<State> m_state;
};

bool isPlayableContentType(const QString &contentType, bool allowServerMedia)
{
    const QString lower = contentType.toLower();
    if (lower.startsWith(QLatin1String("video")))
        return true;
    if (!allowServerMedia)
        return false;
    if (lower.startsWith(QLatin1String("audio")))
        return true;
    const QString mediaType = lower.section(QLatin1Char(';'), 0, 0).trimmed();
    static const QStringList kServerMediaTypes = {QStringLiteral("application/octet-stream"),
                                                  QStringLiteral("binary/octet-stream"),
                                                  QStringLiteral("application/force-download"),
                                                  QStringLiteral("application/mp4"),
                                                  QStringLiteral("application/ogg"),
                                                  QStringLiteral("application/x-m4a")};
    return kServerMediaTypes.contains(mediaType);
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception &caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logReScrapeFailure(const QString &platform, const QString &cacheKey, const QString &error)
{
    static const QRegularExpression address(QStringLiteral("https?://\\S+"));
    QString hidden = error;
    hidden.replace(address, QStringLiteral("[url]"));
    qCWarning(lcVolatilePlaybackUrlResolver).noquote()
        << QStringLiteral("[volatile-resolve] re-scrape failed platform=") + platform +
               QStringLiteral(" cacheKey=") + cacheKey + QStringLiteral(" error=") + hidden;
}

void logProbeFailure(bool allowServerMedia, const QString &url, const ProbeFailure &failure)
{
    if (allowServerMedia) {
        qCWarning(lcVolatilePlaybackUrlResolver).noquote()
            << QStringLiteral("[volatile-resolve] server media probe failed: ") + failure.typeName;
        return;
    }
    // Signed addresses carry their secrets in the query: both the address and the error text go
    // through the redaction of media addresses.
    qCWarning(lcVolatilePlaybackUrlResolver).noquote()
        << QStringLiteral("[volatile-resolve] follow failed for ") +
               redactMediaUrlForDiagnostics(url) + QStringLiteral(": ") +
               redactMediaUrlsInText(failure.text);
}

QCoro::Task<std::optional<ReScrapeResult>>
reScrapeWithLinkImport(TranscriptRepository *transcripts, QString url, LinkImportType type,
                       std::optional<qint64> transcriptId)
{
    LinkImportOptions options;
    options.platform = type;
    options.forExistingContent = true;
    options.existingTranscriptId = transcriptId;
    const std::optional<LinkImportResponse> response =
        co_await transcripts->linkImport(url, std::move(options));
    if (!response)
        co_return std::nullopt;
    ReScrapeResult result;
    if (type == LinkImportType::serverMedia) {
        const QList<PlaybackCandidate> candidates = response->playbackCandidates();
        if (candidates.isEmpty()) {
            result.url = response->mediaUrl;
            result.headers = response->mediaHeaders;
        } else {
            result.url = candidates.first().url;
            result.headers =
                candidates.first().headers ? candidates.first().headers : response->mediaHeaders;
            result.alternates = candidates.mid(1);
        }
    } else {
        result.url = response->mediaUrl;
        result.headers = response->mediaHeaders;
    }
    co_return result;
}

QCoro::Task<std::optional<ReScrapeResult>>
reScrapeOnServer(TranscriptRepository *transcripts, QString url, std::optional<qint64> transcriptId)
{
    if (!transcriptId)
        co_return std::nullopt;
    const LinkImportResponse response =
        co_await transcripts->reparseSavedShortVideoOnServer(url, *transcriptId);
    co_return ReScrapeResult{response.mediaUrl, response.mediaHeaders, {}};
}

QCoro::Task<std::optional<StringMap>> headersFromBackendConfig(ConfigRepository *config,
                                                               ShortVideoMediaHeaders *templates,
                                                               QString platform, QString url)
{
    if (platform == QLatin1String("server-media"))
        co_return std::nullopt;
    std::optional<LinkImportConfig> linkConfig;
    try {
        linkConfig = co_await config->getLinkImportConfig();
    } catch (...) {
        linkConfig.reset();
    }
    if (platform == QLatin1String("tiktok")) {
        if (linkConfig && linkConfig->tiktokHeaders)
            templates->configureTikTokHeaderTemplates(
                linkConfig->tiktokHeaders->mediaRequestHeaders,
                linkConfig->tiktokHeaders->pageRequestHeaders);
        co_return templates->tikTokMediaRequestHeadersForMediaUrl(url);
    }
    if (platform == QLatin1String("xiaohongshu") || platform == QLatin1String("xhs")) {
        if (linkConfig && linkConfig->xiaohongshuHeaders)
            templates->configureXiaohongshuHeaderTemplates(
                linkConfig->xiaohongshuHeaders->mediaRequestHeaders,
                linkConfig->xiaohongshuHeaders->mobilePageRequestHeaders,
                linkConfig->xiaohongshuHeaders->pcPageRequestHeaders);
        co_return templates->xiaohongshuMediaRequestHeaders();
    }
    if (platform == QLatin1String("douyin")) {
        if (linkConfig && linkConfig->douyinHeaders)
            templates->configureDouyinHeaderTemplates(
                linkConfig->douyinHeaders->mediaRequestHeaders,
                linkConfig->douyinHeaders->pageRequestHeaders);
        co_return templates->douyinMediaRequestHeaders();
    }
    co_return std::nullopt;
}

} // namespace volatile_resolver_detail

using namespace volatile_resolver_detail;

VolatilePlaybackUrlResolver::Collaborators VolatilePlaybackUrlResolver::defaultCollaborators(
    std::function<TranscriptRepository &()> transcripts, std::function<ConfigRepository &()> config,
    ShortVideoMediaHeaders &mediaHeaders)
{
    auto linkImport = [transcripts](LinkImportType type) -> ReScraper {
        return [transcripts, type](QString url, std::optional<qint64> transcriptId) {
            return reScrapeWithLinkImport(&transcripts(), std::move(url), type, transcriptId);
        };
    };
    Collaborators collaborators;
    collaborators.reScrapers.insert(QStringLiteral("server-media"),
                                    linkImport(LinkImportType::serverMedia));
    collaborators.reScrapers.insert(QStringLiteral("douyin"), linkImport(LinkImportType::douyin));
    collaborators.reScrapers.insert(QStringLiteral("tiktok"), linkImport(LinkImportType::tiktok));
    collaborators.reScrapers.insert(QStringLiteral("xiaohongshu"),
                                    linkImport(LinkImportType::xiaohongshu));
    collaborators.reScrapers.insert(QStringLiteral("xhs"), linkImport(LinkImportType::xiaohongshu));
    collaborators.serverReScraper = [transcripts](QString url, std::optional<qint64> transcriptId) {
        return reScrapeOnServer(&transcripts(), std::move(url), transcriptId);
    };
    ShortVideoMediaHeaders *templates = &mediaHeaders;
    collaborators.headersProvider = [config, templates](QString platform, QString url) {
        return headersFromBackendConfig(&config(), templates, std::move(platform), std::move(url));
    };
    return collaborators;
}

VolatilePlaybackUrlResolver::VolatilePlaybackUrlResolver(Clock &clock,
                                                         TranscriptRepository &transcripts,
                                                         ConfigRepository &config,
                                                         ShortVideoMediaHeaders &mediaHeaders)
    : VolatilePlaybackUrlResolver(
          clock,
          defaultCollaborators([&transcripts]() -> TranscriptRepository & { return transcripts; },
                               [&config]() -> ConfigRepository & { return config; }, mediaHeaders))
{}

VolatilePlaybackUrlResolver::VolatilePlaybackUrlResolver(Clock &clock, Collaborators collaborators)
    : m_clock(clock)
    , m_collaborators(std::move(collaborators))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

VolatilePlaybackUrlResolver::~VolatilePlaybackUrlResolver() = default;

VolatilePlaybackUrlResolver &VolatilePlaybackUrlResolver::instance()
{
    return InstanceBinding::get("VolatilePlaybackUrlResolver::instance()");
}

bool VolatilePlaybackUrlResolver::hasInstance()
{
    return InstanceBinding::isBound();
}

bool VolatilePlaybackUrlResolver::supportsPlatform(const std::optional<QString> &platform)
{
    if (!platform)
        return false;
    static const QStringList kPlatforms = {QStringLiteral("douyin"), QStringLiteral("tiktok"),
                                           QStringLiteral("xiaohongshu"), QStringLiteral("xhs"),
                                           QStringLiteral("server-media")};
    return kPlatforms.contains(normalizedPlatform(*platform));
}

std::optional<VolatilePlaybackResult> VolatilePlaybackUrlResolver::cached(const QString &key)
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.cend())
        return std::nullopt;
    m_order.removeOne(key);
    m_order.append(key);
    return *found;
}

void VolatilePlaybackUrlResolver::cacheResult(const QString &key,
                                              const VolatilePlaybackResult &result)
{
    m_order.removeOne(key);
    m_cache.insert(key, result);
    m_order.append(key);
    while (m_order.size() > kCacheCapacity)
        m_cache.remove(m_order.takeFirst());
}

QCoro::Task<std::optional<VolatilePlaybackResult>>
VolatilePlaybackUrlResolver::resolve(VolatileResolveRequest request)
{
    const QString platform = normalizedPlatform(request.platform);
    if (!supportsPlatform(platform))
        co_return std::nullopt;

    if (request.forceRefresh) {
        m_cache.remove(request.cacheKey);
        m_order.removeOne(request.cacheKey);
    } else if (std::optional<VolatilePlaybackResult> hit = cached(request.cacheKey)) {
        co_return hit;
    }

    const LifetimeToken alive = m_lifetime.token();
    const QString mediaUrl = trimmedOrEmpty(request.mediaUrl);
    const QString headerTarget = !mediaUrl.isEmpty() ? mediaUrl : trimmedOrEmpty(request.sourceUrl);
    std::optional<StringMap> baseHeaders;
    if (m_collaborators.headersProvider) {
        try {
            baseHeaders = co_await m_collaborators.headersProvider(platform, headerTarget);
        } catch (...) {
            baseHeaders.reset();
        }
        if (!alive)
            co_return std::nullopt;
    }

    const bool serverMedia = platform == QLatin1String("server-media");
    std::optional<VolatilePlaybackResult> stored =
        co_await followToPlayable(mediaUrl, baseHeaders, serverMedia);
    if (!alive)
        co_return std::nullopt;
    if (stored) {
        cacheResult(request.cacheKey, *stored);
        co_return stored;
    }

    std::optional<VolatilePlaybackResult> fresh;
    try {
        fresh = co_await reScrapeAndProbe(request, platform, baseHeaders);
    } catch (...) {
        if (!alive)
            co_return std::nullopt;
        logReScrapeFailure(platform, request.cacheKey, errorText(std::current_exception()));
        co_return std::nullopt;
    }
    if (!alive)
        co_return std::nullopt;
    if (fresh)
        cacheResult(request.cacheKey, *fresh);
    co_return fresh;
}

QCoro::Task<std::optional<VolatilePlaybackResult>>
VolatilePlaybackUrlResolver::reScrapeAndProbe(const VolatileResolveRequest &request,
                                              const QString &platform,
                                              const std::optional<StringMap> &baseHeaders)
{
    const LifetimeToken alive = m_lifetime.token();
    const QString sourceUrl = trimmedOrEmpty(request.sourceUrl);
    const auto reScraper = m_collaborators.reScrapers.constFind(platform);
    if (reScraper == m_collaborators.reScrapers.cend() || sourceUrl.isEmpty())
        co_return std::nullopt;

    const ReScraper scrape = *reScraper;
    const std::optional<ReScrapeResult> answer =
        co_await scrape(sourceUrl, request.existingTranscriptId);
    if (!alive)
        co_return std::nullopt;
    if (!answer || answer->url.trimmed().isEmpty())
        co_return std::nullopt;

    const bool serverMedia = platform == QLatin1String("server-media");
    QList<PlaybackCandidate> candidates;
    PlaybackCandidate first;
    first.url = answer->url;
    first.headers = answer->headers;
    candidates.append(first);
    candidates.append(answer->alternates);
    for (const PlaybackCandidate &candidate : std::as_const(candidates)) {
        std::optional<VolatilePlaybackResult> played = co_await followToPlayable(
            candidate.url, candidate.headers ? candidate.headers : baseHeaders, serverMedia);
        if (!alive)
            co_return std::nullopt;
        if (played)
            co_return played;
    }

    const bool serverFallback =
        request.allowServerFallbackWhenUnplayable &&
        (platform == QLatin1String("douyin") || platform == QLatin1String("xiaohongshu") ||
         platform == QLatin1String("xhs"));
    if (!serverFallback || !m_collaborators.serverReScraper)
        co_return std::nullopt;
    const ReScraper server = m_collaborators.serverReScraper;
    const std::optional<ReScrapeResult> reparsed =
        co_await server(sourceUrl, request.existingTranscriptId);
    if (!alive)
        co_return std::nullopt;
    if (!reparsed || reparsed->url.trimmed().isEmpty())
        co_return std::nullopt;
    co_return co_await followToPlayable(reparsed->url,
                                        reparsed->headers ? reparsed->headers : baseHeaders, false);
}

QCoro::Task<std::optional<VolatilePlaybackResult>>
VolatilePlaybackUrlResolver::followToPlayable(QString url, std::optional<StringMap> headers,
                                              bool allowServerMedia)
{
    const QString requestUrl = url.trimmed();
    if (requestUrl.isEmpty() || !requestUrl.startsWith(QLatin1String("http")))
        co_return std::nullopt;

    const LifetimeToken alive = m_lifetime.token();
    const StringMap given = withoutKeys(headers.value_or(StringMap()), {"Range"});
    StringMap hopHeaders = given;
    const QUrl firstUrl(requestUrl);
    QUrl current = firstUrl;
    std::optional<ProbeFailure> failure;
    std::optional<VolatilePlaybackResult> result;

    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        for (const auto &[key, value] : hopHeaders) {
            if (isHeaderSafe(key) && isHeaderSafe(value))
                request.setRawHeader(key.trimmed().toUtf8(), value.toUtf8());
        }
        request.setRawHeader("Range", "bytes=0-1");
        QNetworkReply *reply = m_network->get(request);
        const bool timedOut = co_await ReplyHeadersWait(reply, m_clock, kTimeout);
        if (!alive) {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
            co_return std::nullopt;
        }
        // Only the waits' own connections: the reply's inner ones carry the abort.
        QObject::disconnect(reply, nullptr, reply, nullptr);
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.isValid() ? statusValue.toInt() : 0;
        const QString contentType = QString::fromLatin1(reply->rawHeader("Content-Type"));
        const QByteArray location = reply->rawHeader("Location");
        const QNetworkReply::NetworkError networkError = reply->error();
        const QString networkErrorText = reply->errorString();
        // The status and headers are all the check needs: the transfer ends here.
        reply->setProperty("velmoCancelReason", QLatin1String(kProbeCancelReason));
        if (reply->isRunning() && networkError == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();

        if (timedOut) {
            failure = ProbeFailure{QStringLiteral("TimeoutError"),
                                   QStringLiteral("receive timeout after ") +
                                       QString::number(kTimeout.count()) + QStringLiteral(" ms: ") +
                                       current.toString()};
            break;
        }
        if (status == 0) {
            failure = ProbeFailure{QStringLiteral("ConnectionError"),
                                   networkError == QNetworkReply::NoError
                                       ? QStringLiteral("no answer from ") + current.toString()
                                       : networkErrorText};
            break;
        }
        if (status >= 500) {
            failure = ProbeFailure{QStringLiteral("BadResponseError"),
                                   QStringLiteral("status ") + QString::number(status) +
                                       QStringLiteral(" from ") + current.toString()};
            break;
        }
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            if (redirects >= kMaxRedirects) {
                failure =
                    ProbeFailure{QStringLiteral("RedirectLimitError"),
                                 QStringLiteral("more than ") + QString::number(kMaxRedirects) +
                                     QStringLiteral(" redirects from ") + requestUrl};
                break;
            }
            const QUrl next = current.resolved(QUrl::fromEncoded(location));
            // Credentials meant for one site never follow a redirect to another.
            if (originOf(next) != originOf(current))
                hopHeaders = withoutKeys(hopHeaders, {"Cookie", "Authorization"});
            current = next;
            continue;
        }
        if (status >= 200 && status < 300 && isPlayableContentType(contentType, allowServerMedia)) {
            VolatilePlaybackResult playable;
            playable.url = current.toString();
            if (playable.url.isEmpty())
                playable.url = requestUrl;
            // The address played without the credentials of the first site.
            playable.headers = originOf(current) == originOf(firstUrl)
                                   ? given
                                   : withoutKeys(given, {"Cookie", "Authorization"});
            result = std::move(playable);
        }
        break;
    }

    if (failure)
        logProbeFailure(allowServerMedia, requestUrl, *failure);
    co_return result;
}

} // namespace velmo
