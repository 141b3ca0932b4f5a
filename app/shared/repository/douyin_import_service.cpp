#include "shared/repository/douyin_import_service.h"

#include "core/api_client/api_exceptions.h"
#include "core/api_client/cancellable_wait.h"
#include "core/utils/url_text.h"
#include "shared/repository/repository_log.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

const QString kMobileUserAgent = QStringLiteral(
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) EdgiOS/121.0.2277.107 Version/17.0 Mobile/15E148 Safari/604.1");
constexpr QByteArrayView kJsonAccept = "application/json, text/plain, */*";

QString accessRestricted()
{
    return QStringLiteral("抖音访问受限，请稍后重试");
}

const QStringList &forbiddenTemplateNames()
{
    static const QStringList names = {QStringLiteral("authorization"),
                                      QStringLiteral("connection"),
                                      QStringLiteral("content-length"),
                                      QStringLiteral("cookie"),
                                      QStringLiteral("host"),
                                      QStringLiteral("proxy-authorization"),
                                      QStringLiteral("range"),
                                      QStringLiteral("set-cookie"),
                                      QStringLiteral("transfer-encoding")};
    return names;
}

HeaderTemplate mergeHeaderTemplate(const HeaderTemplate &defaults, const StringMap &configured)
{
    HeaderTemplate merged = defaults;
    for (const auto &[rawName, rawValue] : configured) {
        const QString name = rawName.trimmed();
        const QString value = rawValue.trimmed();
        if (name.isEmpty() || value.isEmpty() || forbiddenTemplateNames().contains(name.toLower()))
            continue;
        merged.removeIf(
            [&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
        merged.append({name, value});
    }
    return merged;
}

void setHeader(HeaderTemplate &headers, const QString &name, const QString &value)
{
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry = {name, value};
            return;
        }
    }
    headers.append({name, value});
}

StringMap toStringMap(const HeaderTemplate &headers)
{
    StringMap map;
    for (const auto &[name, value] : headers)
        map.insert(name, value);
    return map;
}

// Value readers over decoded JSON.

const json::Value *member(const json::Value &value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    return value.get_object().if_contains(key);
}

const json::Value *path(const json::Value &value, std::initializer_list<std::string_view> keys)
{
    const json::Value *at = &value;
    for (std::string_view key : keys) {
        at = member(*at, key);
        if (!at)
            return nullptr;
    }
    return at;
}

QString numberText(const json::Value &value)
{
    if (value.is_int64())
        return QString::number(value.get_int64());
    if (value.is_uint64())
        return QString::number(value.get_uint64());
    return QString::number(value.get_double(), 'g', 17);
}

std::optional<QString> firstString(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string()) {
        const QString text = json::toQString(value->get_string()).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    if (value->is_number())
        return numberText(*value);
    return std::nullopt;
}

std::optional<QString> normalizeUrl(const QString &text)
{
    QString url = text.trimmed();
    url.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    if (url.startsWith(QStringLiteral("http://")) || url.startsWith(QStringLiteral("https://")))
        return url;
    return std::nullopt;
}

std::optional<QString> firstUrl(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return normalizeUrl(json::toQString(value->get_string()));
    if (value->is_array()) {
        for (const json::Value &element : value->get_array()) {
            if (auto url = firstUrl(&element))
                return url;
        }
        return std::nullopt;
    }
    if (value->is_object()) {
        for (std::string_view key :
             {"url_list", "urlList", "UrlList", "urls", "url", "uri", "Url"}) {
            if (auto url = firstUrl(member(*value, key)))
                return url;
        }
    }
    return std::nullopt;
}

std::optional<double> firstNumber(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->to_number<double>();
    if (value->is_string()) {
        bool ok = false;
        const double number = json::toQString(value->get_string()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

std::optional<double> durationSeconds(const json::Value *value)
{
    std::optional<double> number;
    if (value && value->is_number())
        number = value->to_number<double>();
    else if (value && value->is_string()) {
        bool ok = false;
        const double parsed = json::toQString(value->get_string()).trimmed().toDouble(&ok);
        if (ok)
            number = parsed;
    }
    if (!number || !std::isfinite(*number) || *number <= 0)
        return std::nullopt;
    return *number > 1000 ? *number / 1000 : *number;
}

std::optional<QString> firstFilterReason(const json::Value &container)
{
    const json::Value *list = member(container, "filter_list");
    if (!list || !list->is_array())
        return std::nullopt;
    for (const json::Value &element : list->get_array()) {
        if (!element.is_object())
            continue;
        if (auto reason = firstString(member(element, "filter_reason")))
            return reason;
    }
    return std::nullopt;
}

bool hasImages(const json::Value &item)
{
    const json::Value *images = member(item, "images");
    return images && images->is_array() && !images->get_array().empty();
}

QString playFromPlaywm(QString url)
{
    const qsizetype at = url.indexOf(QStringLiteral("playwm"));
    if (at >= 0)
        url.replace(at, 6, QStringLiteral("play"));
    return url;
}

qint64 roundHalfAway(double value)
{
    return static_cast<qint64>(std::round(value));
}

std::optional<QString> digitsSegment(const QUrl &url)
{
    if (!url.isValid())
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QStringList segments = url.path().split(QLatin1Char('/'));
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (digits.match(segments[i]).hasMatch())
            return segments[i];
    }
    return std::nullopt;
}

bool isTimeout(TransportErrorKind kind)
{
    return kind == TransportErrorKind::connectionTimeout ||
           kind == TransportErrorKind::sendTimeout || kind == TransportErrorKind::receiveTimeout;
}

QString statusText(std::optional<int> status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

json::Value decodeObject(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')))
        return json::Value();
    try {
        json::Value value = json::parse(trimmed.toUtf8());
        if (value.is_object())
            return value;
    } catch (const std::exception &) {
    }
    return json::Value();
}

bool acceptBelow500(int status)
{
    return status < 500;
}

bool acceptUpTo399(int status)
{
    return status >= 200 && status <= 399;
}

// The collection id of a text: all digits, else the first pattern that matches.
std::optional<QString> mixIdFrom(const QString &text)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("/collection/(\\d+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("/mix/detail/(\\d+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("/playlet/detail/(\\d+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("[?&]mix_id=(\\d+)"),
                           QRegularExpression::CaseInsensitiveOption)};
    static const QRegularExpression allDigits(QStringLiteral("^\\d+$"));
    const QString trimmed = text.trimmed();
    if (allDigits.match(trimmed).hasMatch())
        return trimmed;
    for (const QRegularExpression &pattern : patterns) {
        if (const QRegularExpressionMatch match = pattern.match(trimmed); match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

void logLine(const QString &line)
{
    qCInfo(lcDouyinImport).noquote() << line;
}

// The first match of "window\._ROUTER_DATA\s*=\s*(.*?)</script>", found without a regular
// expression over the whole page: the route data usually comes last in a page of megabytes.
std::optional<QStringView> routerData(const QString &html)
{
    static const QString marker = QStringLiteral("window._ROUTER_DATA");
    static const QString end = QStringLiteral("</script>");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = html.indexOf(marker, from);
        if (at < 0)
            return std::nullopt;
        qsizetype i = at + marker.size();
        while (i < html.size() && html[i].isSpace())
            ++i;
        if (i < html.size() && html[i] == QLatin1Char('=')) {
            ++i;
            while (i < html.size() && html[i].isSpace())
                ++i;
            const qsizetype close = html.indexOf(end, i);
            if (close >= 0)
                return QStringView(html).mid(i, close - i);
        }
        from = at + 1;
    }
}

bool hasChallengeMarkers(const QString &html)
{
    static const QStringList markers = {QStringLiteral("WAFJS"), QStringLiteral("waf-jschallenge"),
                                        QStringLiteral("_wafchallengeid")};
    for (const QString &marker : markers) {
        if (html.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool DouyinHosts::isDouyinHost(const QString &host) const
{
    const QString lower = host.toLower();
    for (const QString &domain : {mainDomain, shareDomain}) {
        if (lower == domain || lower.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

json::Object DouyinDetailProbe::toJson() const
{
    json::Object out;
    out["url"] = json::fromQString(url);
    if (statusCode)
        out["statusCode"] = *statusCode;
    out["bodyLength"] = bodyLength;
    out["hasAwemeDetail"] = hasAwemeDetail;
    out["hasPlayAddr"] = hasPlayAddr;
    if (apiStatusCode)
        out["apiStatusCode"] = *apiStatusCode;
    for (const auto &[key, value] :
         {std::pair{"statusMsg", &statusMsg}, std::pair{"error", &error},
          std::pair{"cookieNames", &cookieNames}, std::pair{"signer", &signer},
          std::pair{"playAddrUrl", &playAddrUrl}}) {
        if (*value)
            out[key] = json::fromQString(**value);
    }
    return out;
}

json::Object DouyinMixInfo::toJson() const
{
    json::Object out;
    out["id"] = json::fromQString(id);
    out["title"] = json::fromQString(title);
    if (description && !description->isEmpty())
        out["description"] = json::fromQString(*description);
    if (coverUrl && !coverUrl->isEmpty())
        out["coverUrl"] = json::fromQString(*coverUrl);
    if (uploader && !uploader->isEmpty())
        out["uploader"] = json::fromQString(*uploader);
    if (totalEpisodes)
        out["totalEpisodes"] = *totalEpisodes;
    return out;
}

json::Object DouyinMixEpisode::toJson() const
{
    json::Object out;
    out["id"] = json::fromQString(id);
    out["title"] = json::fromQString(title);
    out["videoUrl"] = json::fromQString(videoUrl);
    out["description"] = json::fromQString(description);
    if (coverUrl && !coverUrl->isEmpty())
        out["coverUrl"] = json::fromQString(*coverUrl);
    if (duration)
        out["duration"] = *duration;
    if (publishedAt)
        out["publishedAt"] = json::fromQString(
            publishedAt->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    if (viewCount)
        out["viewCount"] = *viewCount;
    return out;
}

json::Object DouyinMixImportData::toJson() const
{
    json::Object out;
    out["info"] = info.toJson();
    json::Array list;
    for (const DouyinMixEpisode &episode : episodes)
        list.push_back(episode.toJson());
    out["episodes"] = std::move(list);
    return out;
}

// The context.

DouyinImportContext::DouyinImportContext(Clock &clock, WebHttpClientSettings clientBase,
                                         DouyinHosts hosts)
    : m_clock(&clock)
    , m_clientBase(std::move(clientBase))
    , m_hosts(std::move(hosts))
{
    reset();
}

void DouyinImportContext::reset()
{
    m_cookies->clear();
    m_cache.clear();
    m_playbook = DouyinImportPlaybook();
    m_pageTemplate = defaultPageRequestHeaders();
    m_mediaTemplate = defaultMediaRequestHeaders();
}

HeaderTemplate DouyinImportContext::defaultPageRequestHeaders() const
{
    return {{QStringLiteral("Accept"),
             QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
            {QStringLiteral("Accept-Language"), QStringLiteral("zh-CN,zh;q=0.9")},
            {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")},
            {QStringLiteral("Pragma"), QStringLiteral("no-cache")},
            {QStringLiteral("Referer"), m_hosts.homeUrl()},
            {QStringLiteral("User-Agent"), kMobileUserAgent}};
}

HeaderTemplate DouyinImportContext::defaultMediaRequestHeaders() const
{
    return {{QStringLiteral("Accept"), QStringLiteral("*/*")},
            {QStringLiteral("Accept-Language"), QStringLiteral("zh-CN,zh;q=0.9")},
            {QStringLiteral("Referer"), m_hosts.homeUrl()},
            {QStringLiteral("User-Agent"), kMobileUserAgent}};
}

void DouyinImportContext::configureHeaderTemplates(const StringMap &mediaHeaders,
                                                   const StringMap &pageHeaders)
{
    if (!pageHeaders.isEmpty())
        m_pageTemplate = mergeHeaderTemplate(defaultPageRequestHeaders(), pageHeaders);
    if (!mediaHeaders.isEmpty())
        m_mediaTemplate = mergeHeaderTemplate(defaultMediaRequestHeaders(), mediaHeaders);
}

HeaderTemplate DouyinImportContext::pageRequestHeaders(const QString &referer) const
{
    HeaderTemplate headers = m_pageTemplate;
    if (!referer.trimmed().isEmpty())
        setHeader(headers, QStringLiteral("Referer"), referer.trimmed());
    return headers;
}

StringMap DouyinImportContext::mediaRequestHeadersForMediaUrl() const
{
    return toStringMap(m_mediaTemplate);
}

void DouyinImportContext::pruneCache()
{
    const auto now = m_clock->monotonic();
    m_cache.removeIf(
        [&](const CachedImport &entry) { return now - entry.storedAt > kCacheLifetime; });
    while (m_cache.size() > kCacheCapacity)
        m_cache.removeFirst();
}

std::optional<LinkImportResponse> DouyinImportContext::cachedResponse(const QString &url)
{
    pruneCache();
    for (qsizetype i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].url == url) {
            CachedImport entry = m_cache.takeAt(i);
            LinkImportResponse response = entry.response;
            m_cache.append(std::move(entry));
            return response;
        }
    }
    return std::nullopt;
}

void DouyinImportContext::cacheResponse(const QString &url, const LinkImportResponse &response)
{
    if (url.isEmpty())
        return;
    m_cache.removeIf([&](const CachedImport &entry) { return entry.url == url; });
    m_cache.append({url, response, m_clock->monotonic()});
    pruneCache();
}

// The service.

struct DouyinImportService::FetchedPage
{
    DouyinPageArtifact artifact;
    QString videoId;
    std::optional<DouyinDetailProbe> probe;
};

struct DouyinImportService::MixPage
{
    QList<json::Value> items;
    qint64 cursor = 0;
    bool hasMore = false;
};

DouyinImportService::DouyinImportService(DouyinImportContext &context, WebHttpClient *client,
                                         std::optional<CancelToken> token)
    : m_context(&context)
    , m_client(client)
    , m_token(token.value_or(CancelToken()))
    , m_cookies(context.sharedCookies())
{
    if (!m_client) {
        WebHttpClientSettings settings = context.clientBase();
        settings.connectTimeout = std::chrono::seconds(12);
        settings.receiveTimeout = std::chrono::seconds(20);
        settings.sendTimeout = std::chrono::seconds(12);
        settings.requestHooks.clear();
        m_ownClient = std::make_unique<WebHttpClient>(std::move(settings));
        m_client = m_ownClient.get();
    }
}

DouyinImportService::~DouyinImportService() = default;

void DouyinImportService::throwIfCancelled() const
{
    m_token.throwIfCancelled();
}

std::optional<QString> DouyinImportService::cookie(const QString &name) const
{
    for (const auto &[key, value] : *m_cookies) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

void DouyinImportService::setCookie(const QString &name, const QString &value)
{
    for (auto &entry : *m_cookies) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_cookies->append({name, value});
}

QCoro::Task<DouyinImportService::Sent> DouyinImportService::sendCatching(WebRequest request)
{
    Sent sent;
    try {
        sent.answer = co_await m_client->send(std::move(request));
    } catch (const HttpException &error) {
        sent.failure = error.error();
    }
    co_return sent;
}

void DouyinImportService::absorbSetCookies(const QList<QByteArray> &values)
{
    for (const QByteArray &raw : values) {
        const QString line = QString::fromUtf8(raw);
        const QString pair = line.left(line.indexOf(QLatin1Char(';'))).trimmed();
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString name = pair.left(equals).trimmed();
        const QString value = pair.mid(equals + 1).trimmed();
        if (!name.isEmpty() && !value.isEmpty())
            setCookie(name, value);
    }
}

std::optional<QString> DouyinImportService::cookieHeader() const
{
    if (m_cookies->isEmpty())
        return std::nullopt;
    QStringList parts;
    for (const auto &[name, value] : *m_cookies)
        parts.append(name + QLatin1Char('=') + value);
    return parts.join(QStringLiteral("; "));
}

std::optional<QString> DouyinImportService::cookieNames() const
{
    if (m_cookies->isEmpty())
        return std::nullopt;
    QStringList names;
    for (const auto &entry : *m_cookies)
        names.append(entry.first);
    names.sort();
    return names.join(QLatin1Char(','));
}

HttpHeaders DouyinImportService::withCookie(const HeaderTemplate &headers) const
{
    HttpHeaders out;
    for (const auto &[name, value] : headers)
        out.append(name.toUtf8(), value.toUtf8());
    if (const auto header = cookieHeader())
        out.set("Cookie", header->toUtf8());
    return out;
}

WebRequest DouyinImportService::douyinRequest(const QString &url, HttpHeaders headers) const
{
    WebRequest request{QUrl(url)};
    request.headers = std::move(headers);
    request.cookieDomains = {m_context->hosts().mainDomain, m_context->hosts().shareDomain};
    request.cancelToken = m_token;
    return request;
}

std::optional<QString> DouyinImportService::videoIdFromUrl(const QString &url)
{
    return digitsSegment(QUrl(url));
}

bool DouyinImportService::isDouyinUrl(const QString &text, const DouyinHosts &hosts)
{
    const QUrl url(urlFromPasteOrTrim(text));
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return hosts.isDouyinHost(url.host());
}

QCoro::Task<WebResponse> DouyinImportService::fetchRaw(QString url, bool requireSuccess)
{
    WebRequest request = douyinRequest(url, withCookie(m_context->pageRequestHeaders()));
    request.maxRedirects = 10;
    request.validateStatus = acceptBelow500;
    auto [answer, failure] = co_await sendCatching(std::move(request));
    if (failure) {
        absorbSetCookies(WebResponse{0, failure->responseHeaders, {}, {}}.values("set-cookie"));
        const std::optional<int> status = failure->statusCode;
        logLine(QStringLiteral("Failed to fetch Douyin page: url=") + url +
                QStringLiteral(", status=") + statusText(status) + QStringLiteral(", type=") +
                transportErrorKindName(failure->kind));
        if (failure->kind == TransportErrorKind::cancel && m_token.isCancelled())
            throw RequestCancelledError();
        if (status == 403 || status == 429)
            throw PlainException(accessRestricted());
        if (status)
            throw PlainException(QStringLiteral("抖音页面访问失败（HTTP %1）").arg(*status));
        if (isTimeout(failure->kind))
            throw PlainException(QStringLiteral("抖音页面访问超时"));
        throw PlainException(QStringLiteral("抖音页面暂时无法访问"));
    }
    absorbSetCookies(answer->values("set-cookie"));
    const int status = answer->statusCode;
    if (requireSuccess && status >= 400) {
        if (status == 403 || status == 429)
            throw PlainException(accessRestricted());
        throw PlainException(QStringLiteral("抖音页面访问失败（HTTP %1）").arg(status));
    }
    co_return std::move(*answer);
}

QCoro::Task<DouyinImportService::FetchedPage> DouyinImportService::fetchPage(QString link,
                                                                             DetailSigner sign)
{
    const QString url = urlFromPasteOrTrim(link);
    if (url.isEmpty())
        throw PlainException(QStringLiteral("Invalid Douyin URL"));
    const WebResponse response = co_await fetchRaw(url, false);
    const QString finalUrl = response.url.toString();
    const QString resolvedUrl = finalUrl.trimmed().isEmpty() ? url : finalUrl;
    std::optional<QString> videoId = videoIdFromUrl(resolvedUrl);
    if (!videoId)
        videoId = videoIdFromUrl(url);
    if (!videoId) {
        if (response.statusCode == 403 || response.statusCode == 429)
            throw PlainException(accessRestricted());
        throw PlainException(QStringLiteral("无法解析视频 ID"));
    }
    // A challenge page is not answered here: it goes on like any page without item data.
    const QString html = response.text();
    logLine(QStringLiteral("Fetched Douyin page: url=") + url + QStringLiteral(", videoId=") +
            *videoId + QStringLiteral(", bytes=") + QString::number(html.size()));
    const bool fresh =
        m_context->playbook().acChallengeStrategy == QStringLiteral("fresh_signed_detail") &&
        html.contains(QStringLiteral("__ac_signature"));
    FetchedPage page;
    page.videoId = *videoId;
    page.artifact.sourceUrl = url;
    page.artifact.resolvedUrl = resolvedUrl;
    page.artifact.html = html;
    if (!html.contains(QStringLiteral("videoInfoRes"))) {
        if (fresh) {
            DouyinImportService freshService(*m_context, m_client, m_token);
            freshService.m_cookies = std::make_shared<DouyinCookieJar>();
            page.probe = co_await freshService.probeAwemeDetail(sign, true, resolvedUrl, *videoId);
        } else {
            page.probe = co_await probeAwemeDetail(sign, false, resolvedUrl, *videoId);
        }
        page.artifact.detailProbe = page.probe->toJson();
    }
    co_return page;
}

QCoro::Task<DouyinPageArtifact> DouyinImportService::fetchPageArtifact(QString link,
                                                                       DetailSigner sign)
{
    FetchedPage page = co_await fetchPage(std::move(link), std::move(sign));
    co_return page.artifact;
}

QCoro::Task<LinkImportResponse>
DouyinImportService::parse(QString link, DetailSigner sign,
                           std::optional<ArtifactParser> remoteParser)
{
    const QString url = urlFromPasteOrTrim(link);
    if (url.isEmpty())
        throw PlainException(QStringLiteral("Invalid Douyin URL"));
    if (std::optional<LinkImportResponse> cached = m_context->cachedResponse(url)) {
        logLine(QStringLiteral("Using cached Douyin import: url=") + url);
        co_return std::move(*cached);
    }
    throwIfCancelled();
    const FetchedPage page = co_await fetchPage(url, std::move(sign));
    throwIfCancelled();
    const DouyinPageArtifact &artifact = page.artifact;
    if (page.probe && page.probe->playAddrUrl && !page.probe->playAddrUrl->trimmed().isEmpty()) {
        LinkImportResponse response =
            responseFromProbe(*page.probe, artifact.resolvedUrl, page.videoId);
        m_context->cacheResponse(artifact.sourceUrl, response);
        m_context->cacheResponse(artifact.resolvedUrl, response);
        co_return response;
    }
    std::optional<LinkImportResponse> parsed;
    if (!remoteParser) {
        parsed = parseArtifact(artifact, page.videoId);
    } else {
        bool fallBack = false;
        try {
            parsed = co_await (*remoteParser)(artifact);
        } catch (const DouyinRemoteParseFallbackException &) {
            fallBack = true;
        }
        if (fallBack) {
            logLine(QStringLiteral("Remote Douyin artifact parse failed; using local parser: "
                                   "videoId=") +
                    page.videoId);
            parsed = parseArtifact(artifact, page.videoId);
        }
    }
    throwIfCancelled();
    m_context->cacheResponse(artifact.sourceUrl, *parsed);
    m_context->cacheResponse(artifact.resolvedUrl, *parsed);
    co_return std::move(*parsed);
}

LinkImportResponse DouyinImportService::parseArtifact(const DouyinPageArtifact &artifact,
                                                      const QString &videoId) const
{
    return parseHtml(artifact.html, artifact.resolvedUrl, videoId,
                     m_context->mediaRequestHeadersForMediaUrl());
}

namespace {

LinkImportResponse buildResponse(const QString &resolvedUrl, const QString &videoId,
                                 const QString &playUrl, const std::optional<QString> &description,
                                 std::optional<QString> cover, std::optional<double> duration,
                                 const StringMap &mediaHeaders)
{
    LinkImportResponse response;
    response.platform = QStringLiteral("douyin");
    response.sourceUrl = resolvedUrl;
    response.mediaUrl = playUrl;
    const QString text = description.value_or(QString());
    response.title = text.isEmpty() ? QStringLiteral("douyin_") + videoId : text;
    response.mediaType = QStringLiteral("video");
    response.serverManaged = false;
    response.cover = std::move(cover);
    response.lowMediaUrl = playUrl;
    response.description = text;
    response.duration = duration;
    response.videoId = videoId;
    response.mediaHeaders = mediaHeaders;
    return response;
}

} // namespace

LinkImportResponse DouyinImportService::parseHtml(const QString &html, const QString &resolvedUrl,
                                                  const QString &videoId,
                                                  const StringMap &mediaHeaders)
{
    const std::optional<QStringView> data = routerData(html);
    if (!data) {
        if (hasChallengeMarkers(html))
            throw PlainException(QStringLiteral("抖音访问受限，请稍后再试"));
        throw PlainException(QStringLiteral("抖音视频解析失败，请稍后重试"));
    }
    json::Value decoded;
    try {
        decoded = json::parse(data->trimmed().toUtf8());
    } catch (const std::exception &error) {
        logLine(QStringLiteral("Failed to parse Douyin _ROUTER_DATA: ") +
                QString::fromUtf8(error.what()));
        throw PlainException(QStringLiteral("抖音视频解析失败，请稍后重试"));
    }
    const json::Value *loader = member(decoded, "loaderData");
    static const json::Value emptyObject = json::Object();
    const json::Value &route = loader ? *loader : emptyObject;
    const json::Value *container = path(route, {"video_(id)/page", "videoInfoRes"});
    if (!container)
        container = path(route, {"note_(id)/page", "videoInfoRes"});
    const json::Value *item = nullptr;
    if (container) {
        const json::Value *list = member(*container, "item_list");
        if (list && list->is_array() && !list->get_array().empty() &&
            list->get_array().front().is_object())
            item = &list->get_array().front();
    }
    if (!item) {
        throw ShortVideoItemUnavailableException(
            QStringLiteral("douyin"), QStringLiteral("无法从JSON中解析视频或图集信息"), videoId,
            container ? firstFilterReason(*container) : std::nullopt, resolvedUrl);
    }
    if (hasImages(*item))
        throw PlainException(QStringLiteral("这是图文笔记，暂仅支持视频"));
    std::optional<QString> play = firstUrl(path(*item, {"video", "play_addr"}));
    if (!play || play->isEmpty())
        throw PlainException(QStringLiteral("未找到视频播放地址"));
    const QString playUrl = playFromPlaywm(*play);
    const std::optional<QString> description = firstString(member(*item, "desc"));
    std::optional<QString> cover = firstUrl(path(*item, {"video", "cover"}));
    if (!cover)
        cover = firstUrl(path(*item, {"video", "origin_cover"}));
    if (!cover)
        cover = firstUrl(path(*item, {"video", "dynamic_cover"}));
    if (!cover)
        cover = firstUrl(member(*item, "cover"));
    const json::Value *durationValue = path(*item, {"video", "duration"});
    if (!durationValue)
        durationValue = member(*item, "duration");
    return buildResponse(resolvedUrl, videoId, playUrl, description, std::move(cover),
                         durationSeconds(durationValue), mediaHeaders);
}

LinkImportResponse DouyinImportService::responseFromProbe(const DouyinDetailProbe &probe,
                                                          const QString &resolvedUrl,
                                                          const QString &videoId) const
{
    return buildResponse(resolvedUrl, videoId, probe.playAddrUrl.value_or(QString()).trimmed(),
                         probe.description, probe.cover, probe.duration,
                         m_context->mediaRequestHeadersForMediaUrl());
}

// The detail probe.

QCoro::Task<DouyinDetailProbe> DouyinImportService::probeAwemeDetail(DetailSigner sign, bool fresh,
                                                                     QString pageUrl,
                                                                     QString videoId)
{
    if (!fresh && cookie(QStringLiteral("ttwid")).value_or(QString()).isEmpty())
        co_await warmupDouyinWeb();
    throwIfCancelled();
    co_await ensureTtwid();
    throwIfCancelled();
    if (fresh && cookie(QStringLiteral("ttwid")).value_or(QString()).isEmpty()) {
        DouyinDetailProbe probe;
        probe.url = pageUrl;
        probe.error = QStringLiteral("cookie_registration_failed");
        co_return probe;
    }
    const DouyinImportPlaybook playbook = m_context->playbook();
    const qint64 attempts = std::max<qint64>(1, playbook.maxDetailAttempts);
    for (qint64 attempt = 1;; ++attempt) {
        throwIfCancelled();
        DouyinDetailProbe probe = co_await probeAwemeDetailOnce(sign, pageUrl, fresh, videoId);
        throwIfCancelled();
        if ((probe.playAddrUrl && !probe.playAddrUrl->isEmpty()) || attempt >= attempts)
            co_return probe;
        const bool transient = probe.statusCode == 403 || probe.statusCode == 429 ||
                               (probe.statusCode == 200 && probe.bodyLength == 0);
        if (!transient)
            co_return probe;
        logLine(QStringLiteral("Douyin aweme/detail transient miss, retrying %1/%2: status=%3 "
                               "bytes=%4")
                    .arg(attempt + 1)
                    .arg(attempts)
                    .arg(statusText(probe.statusCode ? std::optional<int>(int(*probe.statusCode))
                                                     : std::nullopt))
                    .arg(probe.bodyLength));
        if (attempt - 1 < playbook.retryDelayMs.size()) {
            std::vector<CancelToken> tokens(1, m_token);
            const bool cancelled = co_await waitUnlessCancelled(
                m_context->clock(),
                std::chrono::milliseconds(playbook.retryDelayMs[qsizetype(attempt - 1)]),
                std::move(tokens));
            if (cancelled)
                throw RequestCancelledError();
        }
    }
}

QCoro::Task<void> DouyinImportService::ensureTtwid()
{
    if (!cookie(QStringLiteral("ttwid")).value_or(QString()).isEmpty())
        co_return;
    const DouyinImportPlaybook playbook = m_context->playbook();
    HttpHeaders headers{{"Content-Type", "application/json"},
                        {"User-Agent", playbook.pcWebUserAgent.toUtf8()}};
    WebRequest request{QUrl(playbook.ttwidRegisterUrl), "POST"};
    request.headers = std::move(headers);
    request.body = RequestBody::fromJson(playbook.ttwidRegisterBody);
    request.cancelToken = m_token;
    request.validateStatus = acceptBelow500;
    auto [answer, failure] = co_await sendCatching(std::move(request));
    if (failure) {
        absorbSetCookies(WebResponse{0, failure->responseHeaders, {}, {}}.values("set-cookie"));
        logLine(QStringLiteral("Douyin ttwid register failed: status=") +
                statusText(failure->statusCode) + QStringLiteral(" type=") +
                transportErrorKindName(failure->kind));
        co_return;
    }
    absorbSetCookies(answer->values("set-cookie"));
    logLine(QStringLiteral("Douyin ttwid register: status=%1 hasTtwid=%2")
                .arg(answer->statusCode)
                .arg(cookie(QStringLiteral("ttwid")) ? QStringLiteral("true")
                                                     : QStringLiteral("false")));
}

QCoro::Task<void> DouyinImportService::warmupDouyinWeb()
{
    const DouyinImportPlaybook playbook = m_context->playbook();
    HeaderTemplate headers = m_context->pageRequestHeaders(playbook.detailReferer);
    setHeader(headers, QStringLiteral("User-Agent"), playbook.pcWebUserAgent);
    HttpHeaders lines;
    for (const auto &[name, value] : headers)
        lines.append(name.toUtf8(), value.toUtf8());
    WebRequest request = douyinRequest(playbook.warmupUrl, std::move(lines));
    request.maxRedirects = 5;
    request.validateStatus = acceptBelow500;
    auto [answer, failure] = co_await sendCatching(std::move(request));
    if (failure) {
        absorbSetCookies(WebResponse{0, failure->responseHeaders, {}, {}}.values("set-cookie"));
        logLine(QStringLiteral("Douyin web warmup failed: status=") +
                statusText(failure->statusCode) + QStringLiteral(" type=") +
                transportErrorKindName(failure->kind));
        co_return;
    }
    absorbSetCookies(answer->values("set-cookie"));
    logLine(QStringLiteral("Warmed Douyin web: status=%1 cookies=%2")
                .arg(answer->statusCode)
                .arg(cookieNames().value_or(QStringLiteral("null"))));
}

QCoro::Task<DouyinDetailProbe> DouyinImportService::probeAwemeDetailOnce(DetailSigner sign,
                                                                         QString pageUrl,
                                                                         bool fresh,
                                                                         QString videoId)
{
    const DouyinImportPlaybook playbook = m_context->playbook();
    QString address = m_context->hosts().shareOrigin() +
                      QStringLiteral("/aweme/v1/web/aweme/detail/?aweme_id=") + videoId +
                      QStringLiteral("&aid=6383&device_platform=webapp");
    const QString unsignedAddress = address;
    std::optional<QString> signer;
    HeaderTemplate headers = m_context->pageRequestHeaders(pageUrl);
    std::optional<DouyinSignedDetail> signedDetail;
    std::optional<QString> signFailure;
    try {
        DouyinSignedDetail detail =
            co_await sign(videoId, playbook.pcWebUserAgent, cookie(QStringLiteral("msToken")));
        if (fresh) {
            const QUrl signedUrl(detail.signedUrl);
            if (!signedUrl.isValid() || signedUrl.scheme() != QStringLiteral("https") ||
                !m_context->hosts().isDouyinHost(signedUrl.host()))
                throw json::FormatError("Untrusted Douyin signed URL");
        }
        signedDetail = std::move(detail);
    } catch (const RequestCancelledError &) {
        throw;
    } catch (const std::exception &error) {
        signFailure = exceptionText(error);
    }
    throwIfCancelled();
    if (signedDetail) {
        address = signedDetail->signedUrl;
        signer = signedDetail->signer;
        if (!signedDetail->userAgent.isEmpty()) {
            setHeader(headers, QStringLiteral("User-Agent"), signedDetail->userAgent);
            setHeader(headers, QStringLiteral("Referer"), playbook.detailReferer);
        }
        if (signedDetail->msToken && !signedDetail->msToken->trimmed().isEmpty())
            setCookie(QStringLiteral("msToken"), signedDetail->msToken->trimmed());
    } else if (fresh) {
        DouyinDetailProbe probe;
        probe.url = unsignedAddress;
        probe.error = QStringLiteral("sign_failed");
        co_return probe;
    } else {
        logLine(QStringLiteral("Douyin detail sign failed, probing unsigned: ") +
                signFailure.value_or(QString()));
    }

    HttpHeaders lines = withCookie(headers);
    lines.set("Accept", kJsonAccept.toByteArray());
    if (const auto header = cookieHeader())
        lines.set("Cookie", header->toUtf8());
    WebRequest request = douyinRequest(address, std::move(lines));
    request.followRedirects = !fresh;
    request.validateStatus = acceptBelow500;
    auto [answer, failure] = co_await sendCatching(std::move(request));
    if (failure) {
        if (failure->kind == TransportErrorKind::cancel && m_token.isCancelled())
            throw RequestCancelledError();
        logLine(QStringLiteral("Douyin aweme/detail probe failed: videoId=") + videoId +
                QStringLiteral(", status=") + statusText(failure->statusCode) +
                QStringLiteral(", type=") + transportErrorKindName(failure->kind));
        const QString kind = transportErrorKindName(failure->kind);
        const QString body = QString::fromUtf8(failure->responseBody);
        std::optional<qint64> status;
        if (failure->statusCode)
            status = *failure->statusCode;
        if (!fresh && !body.isEmpty())
            co_return probeFromBody(body, signer, status, address, kind, std::nullopt);
        DouyinDetailProbe probe;
        probe.url = address;
        probe.statusCode = status;
        probe.error = kind;
        probe.cookieNames = cookieNames();
        probe.signer = signer;
        co_return probe;
    }
    absorbSetCookies(answer->values("set-cookie"));
    if (fresh && answer->statusCode != 200) {
        DouyinDetailProbe probe;
        probe.url = address;
        probe.statusCode = answer->statusCode;
        co_return probe;
    }
    co_return probeFromBody(answer->text(), signer, answer->statusCode, address, std::nullopt,
                            fresh ? std::optional<QString>(videoId) : std::nullopt);
}

DouyinDetailProbe DouyinImportService::probeFromBody(
    const QString &body, const std::optional<QString> &signer, std::optional<qint64> status,
    const QString &url, std::optional<QString> error, std::optional<QString> expectedVideoId) const
{
    const json::Value decoded = decodeObject(body);
    const json::Value *detail = member(decoded, "aweme_detail");
    if (detail && !detail->is_object())
        detail = nullptr;
    DouyinDetailProbe probe;
    probe.url = url;
    probe.statusCode = status;
    if (decoded.is_object() && expectedVideoId) {
        const json::Value *code = member(decoded, "status_code");
        const bool ok = code && code->is_number() && code->to_number<double>() == 0 && detail &&
                        firstString(member(*detail, "aweme_id")) == *expectedVideoId;
        if (!ok) {
            probe.error = QStringLiteral("detail_identity_mismatch");
            return probe;
        }
    }
    if (decoded.is_object()) {
        probe.hasAwemeDetail = detail != nullptr;
        if (detail) {
            if (auto play = firstUrl(path(*detail, {"video", "play_addr"})))
                probe.playAddrUrl = playFromPlaywm(*play);
            probe.description = firstString(member(*detail, "desc"));
            probe.cover = firstUrl(path(*detail, {"video", "cover"}));
            if (!probe.cover)
                probe.cover = firstUrl(path(*detail, {"video", "origin_cover"}));
            const json::Value *duration = path(*detail, {"video", "duration"});
            probe.duration = durationSeconds(duration ? duration : member(*detail, "duration"));
        }
        probe.hasPlayAddr = probe.playAddrUrl.has_value();
        if (const json::Value *code = member(decoded, "status_code"); code && code->is_number())
            probe.apiStatusCode = roundHalfAway(code->to_number<double>());
        if (auto message = firstString(member(decoded, "status_msg")))
            probe.statusMsg = message->left(200);
    }
    logLine(QStringLiteral("Douyin aweme/detail probe: status=%1 signer=%2 hasDetail=%3 "
                           "hasPlayAddr=%4 apiStatus=%5 msg=%6 bytes=%7")
                .arg(statusText(status ? std::optional<int>(int(*status)) : std::nullopt),
                     signer.value_or(QStringLiteral("null")),
                     probe.hasAwemeDetail ? QStringLiteral("true") : QStringLiteral("false"),
                     probe.hasPlayAddr ? QStringLiteral("true") : QStringLiteral("false"),
                     probe.apiStatusCode ? QString::number(*probe.apiStatusCode)
                                         : QStringLiteral("null"),
                     probe.statusMsg.value_or(QStringLiteral("null")),
                     QString::number(body.size())));
    probe.bodyLength = body.size();
    probe.error = std::move(error);
    probe.cookieNames = cookieNames();
    probe.signer = signer;
    return probe;
}

// The collection import.

QCoro::Task<QString> DouyinImportService::parseMixId(QString link)
{
    const QString url = urlFromPasteOrTrim(link);
    if (const std::optional<QString> id = mixIdFrom(url))
        co_return *id;
    if (isDouyinUrl(url, m_context->hosts())) {
        const WebResponse response = co_await fetchRaw(url.trimmed(), true);
        if (const std::optional<QString> id = mixIdFrom(response.url.toString()))
            co_return *id;
    }
    throw PlainException(QStringLiteral("无法解析抖音合集 ID"));
}

QCoro::Task<DouyinImportService::MixPage>
DouyinImportService::fetchMixAwemePage(qint64 cursor, QString mixId, DouyinMixSigner sign)
{
    const DouyinImportPlaybook playbook = m_context->playbook();
    const QString shareOrigin = m_context->hosts().shareOrigin();
    HeaderTemplate headers =
        m_context->pageRequestHeaders(shareOrigin + QStringLiteral("/share/mix/detail/") + mixId);
    QUrl address(shareOrigin + QStringLiteral("/web/api/mix/item/list/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mix_id"), mixId);
    query.addQueryItem(QStringLiteral("cursor"), QString::number(cursor));
    query.addQueryItem(QStringLiteral("count"), QStringLiteral("20"));
    address.setQuery(query);

    std::optional<DouyinSignedDetail> signedDetail;
    std::optional<QString> signFailure;
    try {
        signedDetail = co_await sign(DouyinMixSignRequest{
            mixId, cursor, 20, playbook.pcWebUserAgent, cookie(QStringLiteral("msToken"))});
    } catch (const RequestCancelledError &) {
        throw;
    } catch (const std::exception &error) {
        signFailure = exceptionText(error);
    }
    if (signedDetail) {
        address = QUrl(signedDetail->signedUrl);
        if (!signedDetail->userAgent.isEmpty())
            setHeader(headers, QStringLiteral("User-Agent"), signedDetail->userAgent);
        if (signedDetail->referer && !signedDetail->referer->isEmpty())
            setHeader(headers, QStringLiteral("Referer"), *signedDetail->referer);
        if (signedDetail->msToken && !signedDetail->msToken->trimmed().isEmpty())
            setCookie(QStringLiteral("msToken"), signedDetail->msToken->trimmed());
    } else {
        logLine(QStringLiteral("Douyin mix sign failed, fetching default mix/item/list: ") +
                signFailure.value_or(QString()));
    }
    HttpHeaders lines = withCookie(headers);
    lines.set("Accept", kJsonAccept.toByteArray());
    WebRequest request = douyinRequest(address.toString(QUrl::FullyEncoded), std::move(lines));
    request.url = address;
    request.validateStatus = acceptUpTo399;
    auto [answer, failure] = co_await sendCatching(std::move(request));
    if (failure) {
        if (failure->kind == TransportErrorKind::cancel && m_token.isCancelled())
            throw RequestCancelledError();
        const QString what = failure->statusCode ? QString::number(*failure->statusCode)
                                                 : transportErrorKindName(failure->kind);
        throw PlainException(QStringLiteral("抖音合集请求失败（") + what + QStringLiteral("）"));
    }
    absorbSetCookies(answer->values("set-cookie"));
    const json::Value body = decodeObject(answer->text());
    if (const json::Value *code = member(body, "status_code");
        code && code->is_number() && code->to_number<double>() != 0) {
        if (auto message = firstString(member(body, "status_msg")))
            throw PlainException(*message);
        throw PlainException(QStringLiteral("抖音合集请求失败: ") + numberText(*code));
    }
    MixPage page;
    if (const json::Value *list = member(body, "aweme_list"); list && list->is_array()) {
        for (const json::Value &element : list->get_array()) {
            if (element.is_object())
                page.items.append(element);
        }
    }
    if (auto next = firstNumber(member(body, "cursor")))
        page.cursor = static_cast<qint64>(*next);
    if (const json::Value *more = member(body, "has_more")) {
        page.hasMore = (more->is_bool() && more->get_bool()) ||
                       (more->is_number() && more->to_number<double>() == 1);
    }
    co_return page;
}

namespace {

std::optional<QString> mixCover(const json::Value &item)
{
    for (std::string_view key : {"cover", "origin_cover", "dynamic_cover"}) {
        if (auto url = firstUrl(path(item, {"video", key})))
            return url;
    }
    return firstUrl(member(item, "cover"));
}

std::optional<DouyinMixEpisode> normalizeMixEpisode(const json::Value &raw,
                                                    const QString &mainOrigin)
{
    if (hasImages(raw))
        return std::nullopt;
    std::optional<QString> id = firstString(member(raw, "aweme_id"));
    if (!id)
        id = firstString(member(raw, "awemeId"));
    if (!id)
        id = firstString(member(raw, "id"));
    if (!id)
        return std::nullopt;
    DouyinMixEpisode episode;
    episode.id = *id;
    std::optional<QString> text = firstString(member(raw, "desc"));
    if (!text)
        text = firstString(member(raw, "caption"));
    if (!text)
        text = firstString(member(raw, "title"));
    episode.title = text.value_or(QStringLiteral("douyin_") + *id);
    episode.description = episode.title;
    std::optional<double> duration = firstNumber(path(raw, {"video", "duration"}));
    if (!duration)
        duration = firstNumber(member(raw, "duration"));
    if (duration)
        episode.duration = roundHalfAway(*duration / 1000);
    std::optional<double> created = firstNumber(member(raw, "create_time"));
    if (!created)
        created = firstNumber(member(raw, "createTime"));
    if (created)
        episode.publishedAt =
            QDateTime::fromMSecsSinceEpoch(roundHalfAway(*created * 1000), Qt::UTC);
    std::optional<double> plays = firstNumber(path(raw, {"statistics", "play_count"}));
    if (!plays)
        plays = firstNumber(path(raw, {"statistics", "playCount"}));
    if (plays)
        episode.viewCount = roundHalfAway(*plays);
    episode.coverUrl = mixCover(raw);
    episode.videoUrl = mainOrigin + QStringLiteral("/video/") + *id;
    return episode;
}

DouyinMixInfo normalizeMixInfo(const QString &mixId, const QList<json::Value> &rawItems)
{
    static const json::Value emptyObject = json::Object();
    const json::Value &first = rawItems.isEmpty() ? emptyObject : rawItems.front();
    const json::Value *collection = member(first, "mix_info");
    const json::Value &mix = collection ? *collection : emptyObject;
    const json::Value *author = member(first, "author");
    if (!author)
        author = member(mix, "author");
    const auto firstOf =
        [](const json::Value &object,
           std::initializer_list<std::string_view> keys) -> std::optional<QString> {
        for (std::string_view key : keys) {
            if (auto text = firstString(member(object, key)))
                return text;
        }
        return std::nullopt;
    };
    DouyinMixInfo info;
    info.id = mixId;
    std::optional<QString> title = firstOf(mix, {"mix_name", "mixName", "title"});
    if (!title)
        title = firstString(member(first, "mix_name"));
    info.title = title.value_or(QStringLiteral("抖音合集 ") + mixId);
    info.description = firstOf(mix, {"desc", "mix_desc", "mixDesc", "description"});
    info.coverUrl = firstUrl(member(mix, "cover_url"));
    if (!info.coverUrl)
        info.coverUrl = firstUrl(member(mix, "coverUrl"));
    if (!info.coverUrl)
        info.coverUrl = firstString(member(mix, "cover"));
    if (!info.coverUrl)
        info.coverUrl = mixCover(first);
    for (std::string_view key : {"aweme_count", "awemeCount", "mix_item_count", "mixItemCount"}) {
        if (auto count = firstNumber(member(mix, key))) {
            info.totalEpisodes = roundHalfAway(*count);
            break;
        }
    }
    if (author)
        info.uploader = firstOf(*author, {"nickname", "unique_id", "short_id"});
    return info;
}

} // namespace

QCoro::Task<DouyinMixImportData> DouyinImportService::fetchMixImportData(QString link,
                                                                         DouyinMixSigner sign)
{
    constexpr int kMaxPages = 10;
    constexpr qsizetype kMaxItems = 200;
    const QString mixId = co_await parseMixId(std::move(link));
    QList<json::Value> rawItems;
    qint64 cursor = 0;
    int pages = 0;
    bool hasMore = true;
    while (hasMore && pages < kMaxPages && rawItems.size() < kMaxItems) {
        throwIfCancelled();
        MixPage page = co_await fetchMixAwemePage(cursor, mixId, sign);
        ++pages;
        rawItems.append(page.items);
        cursor = page.cursor;
        hasMore = page.hasMore;
        if (hasMore) {
            std::vector<CancelToken> tokens(1, m_token);
            const bool cancelled = co_await waitUnlessCancelled(
                m_context->clock(), std::chrono::milliseconds(150), std::move(tokens));
            if (cancelled)
                throw RequestCancelledError();
        }
        if (page.items.isEmpty())
            break;
    }
    DouyinMixImportData data;
    const QString mainOrigin = m_context->hosts().mainOrigin();
    for (const json::Value &raw : rawItems) {
        if (data.episodes.size() >= kMaxItems)
            break;
        if (std::optional<DouyinMixEpisode> episode = normalizeMixEpisode(raw, mainOrigin))
            data.episodes.append(std::move(*episode));
    }
    if (data.episodes.isEmpty())
        throw PlainException(QStringLiteral("抖音合集内没有可导入的视频"));
    logLine(QStringLiteral("Fetched Douyin mix: mixId=%1, awemes=%2, episodes=%3")
                .arg(mixId)
                .arg(rawItems.size())
                .arg(data.episodes.size()));
    data.info = normalizeMixInfo(mixId, rawItems);
    co_return data;
}

QCoro::Task<json::Object> DouyinMixImport::fetchMixImportData(QString link, DouyinMixSigner signer)
{
    DouyinImportService service(*m_context);
    const DouyinMixImportData data =
        co_await service.fetchMixImportData(std::move(link), std::move(signer));
    co_return data.toJson();
}

} // namespace velmo
