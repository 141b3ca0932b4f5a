#include "shared/services/tiktok_import_service.h"

#include "core/json/json.h"
#include "core/utils/url_text.h"
#include "shared/services/services_log.h"
#include "shared/storage/preferences_store.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <span>

namespace velmo {

namespace {

const QString kIphoneUserAgent = QStringLiteral(
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.0 Mobile/15E148 Safari/604.1");

const QString kDurableCookieNames[] = {QStringLiteral("ttwid"), QStringLiteral("tt_chain_token"),
                                       QStringLiteral("tt_csrf_token")};

void tikTokLog(const QString &line)
{
    qCInfo(lcTikTokImport).noquote() << line;
}

void tikTokWarning(const QString &line)
{
    qCWarning(lcTikTokImport).noquote() << line;
}

// A cookie pair "name=value": none when there is no "=" or it stands first, or either side is
// blank.
std::optional<std::pair<QString, QString>> cookiePair(const QString &text)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    const QString name = text.left(equals).trimmed();
    const QString value = text.mid(equals + 1).trimmed();
    if (name.isEmpty() || value.isEmpty())
        return std::nullopt;
    return std::pair{name, value};
}

QString beforeSemicolon(const QString &text)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    return (semicolon < 0 ? text : text.left(semicolon)).trimmed();
}

HttpHeaders tikTokHeaders(const StringMap &headers)
{
    HttpHeaders out;
    for (const auto &[name, value] : headers)
        out.append(name.toUtf8(), value.toUtf8());
    return out;
}

// The page's text readers.

QString decodeHtmlEntities(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#34;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#x22;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text;
}

std::optional<QString> normalizeUrl(const QString &raw)
{
    QString text = decodeHtmlEntities(raw).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    text.replace(QStringLiteral("\\u002F"), QStringLiteral("/"));
    text.replace(QStringLiteral("\\u002f"), QStringLiteral("/"));
    text.replace(QStringLiteral("\\u0026"), QStringLiteral("&"));
    if (text.startsWith(QStringLiteral("https%3A")) || text.startsWith(QStringLiteral("http%3A"))) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(text.toUtf8());
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decodedText = decoder.decode(decoded);
        if (!decoder.hasError())
            text = decodedText;
    }
    if (text.startsWith(QStringLiteral("http://")) || text.startsWith(QStringLiteral("https://")))
        return text;
    return std::nullopt;
}

const json::Value *member(const json::Value &value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    return value.get_object().if_contains(key);
}

std::optional<QString> urlFromValue(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return normalizeUrl(json::toQString(value->get_string()));
    if (value->is_array()) {
        for (const json::Value &element : value->get_array()) {
            if (auto url = urlFromValue(&element))
                return url;
        }
        return std::nullopt;
    }
    if (value->is_object()) {
        for (std::string_view key : {"urlList", "url_list", "UrlList", "urls", "url", "Url", "href",
                                     "downloadAddr", "playAddr"}) {
            if (auto url = urlFromValue(member(*value, key)))
                return url;
        }
    }
    return std::nullopt;
}

std::optional<QString> extractMediaUrl(const json::Value &record)
{
    const json::Value *video = member(record, "video");
    const bool hasVideo = video && video->is_object();
    const json::Value &source = hasVideo ? *video : record;
    static constexpr std::string_view withVideo[] = {"downloadAddr", "playAddr", "playAddrH264",
                                                     "playUrl",      "mediaUrl", "url"};
    const std::span<const std::string_view> keys(withVideo, hasVideo ? 6 : 5);
    for (std::string_view key : keys) {
        if (auto url = urlFromValue(member(source, key)))
            return url;
    }
    const json::Value *bitrates = member(source, "bitrateInfo");
    if (bitrates && bitrates->is_array()) {
        for (const json::Value &element : bitrates->get_array()) {
            if (!element.is_object())
                continue;
            if (auto url = urlFromValue(member(element, "PlayAddr")))
                return url;
            if (auto url = urlFromValue(member(element, "playAddr")))
                return url;
        }
    }
    return std::nullopt;
}

const json::Value *findItem(const json::Value *value, int depth)
{
    if (!value || depth > 16)
        return nullptr;
    if (value->is_object()) {
        for (std::string_view key : {"itemStruct", "itemInfo", "ItemInfo", "videoData"}) {
            if (const json::Value *found = findItem(member(*value, key), depth + 1))
                return found;
        }
        const json::Value *module = member(*value, "ItemModule");
        if (module && module->is_object()) {
            for (const auto &entry : module->get_object()) {
                if (const json::Value *found = findItem(&entry.value(), depth + 1))
                    return found;
            }
        }
        if (extractMediaUrl(*value))
            return value;
        for (const auto &entry : value->get_object()) {
            if (const json::Value *found = findItem(&entry.value(), depth + 1))
                return found;
        }
        return nullptr;
    }
    if (value->is_array()) {
        for (const json::Value &element : value->get_array()) {
            if (const json::Value *found = findItem(&element, depth + 1))
                return found;
        }
    }
    return nullptr;
}

std::optional<QString> firstString(const json::Value &record,
                                   std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const json::Value *value = member(record, key);
        if (!value)
            continue;
        if (value->is_string()) {
            const QString text = decodeHtmlEntities(json::toQString(value->get_string())).trimmed();
            if (!text.isEmpty())
                return text;
        } else if (value->is_int64()) {
            return QString::number(value->get_int64());
        } else if (value->is_uint64()) {
            return QString::number(value->get_uint64());
        } else if (value->is_double()) {
            return QString::number(value->get_double(), 'g', 17);
        }
    }
    return std::nullopt;
}

std::optional<QString> videoIdFromUrl(const QString &url)
{
    static const QRegularExpression pattern(QStringLiteral("/video/(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(url);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<double> durationSeconds(const json::Value *value)
{
    std::optional<double> number;
    if (value && value->is_number()) {
        number = value->to_number<double>();
    } else if (value && value->is_string()) {
        bool ok = false;
        const double parsed = json::toQString(value->get_string()).trimmed().toDouble(&ok);
        if (ok)
            number = parsed;
    }
    if (!number || !std::isfinite(*number) || *number <= 0)
        return std::nullopt;
    return *number > 1000 ? *number / 1000 : *number;
}

// The embedded JSON document of the script element with that id, decoded.
std::optional<json::Value> extractScriptJson(const QString &html, const QString &id)
{
    const QRegularExpression open(QStringLiteral("<script\\b[^>]*\\bid\\s*=\\s*([\"'])") +
                                      QRegularExpression::escape(id) + QStringLiteral("\\1[^>]*>"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = open.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype start = match.capturedEnd();
    const qsizetype end = html.indexOf(QStringLiteral("</script"), start, Qt::CaseInsensitive);
    const QString content = html.mid(start, end < 0 ? -1 : end - start).trimmed();
    if (content.isEmpty())
        return std::nullopt;
    try {
        return json::parse(content.toUtf8());
    } catch (const std::exception &) {
    }
    try {
        return json::parse(decodeHtmlEntities(content).toUtf8());
    } catch (const std::exception &error) {
        tikTokWarning(QStringLiteral("Failed to parse TikTok script ") + id + QStringLiteral(": ") +
                      QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

std::optional<QString> findMediaUrlInHtml(const QString &html)
{
    for (const char *key : {"downloadAddr", "playAddr", "playAddrH264"}) {
        const QRegularExpression pattern(
            QStringLiteral("\"") + QLatin1String(key) +
                QStringLiteral("\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(html);
        if (!match.hasMatch())
            continue;
        const QString raw = match.captured(1);
        QString decoded = raw;
        try {
            const json::Value value =
                json::parse(QByteArray(QByteArray("\"") + raw.toUtf8() + '"'));
            if (value.is_string())
                decoded = json::toQString(value.get_string());
        } catch (const std::exception &) {
        }
        if (auto url = normalizeUrl(decoded))
            return url;
    }
    return std::nullopt;
}

} // namespace

// The context.

TikTokImportContext::TikTokImportContext(Clock &clock, PreferencesStore *preferences,
                                         WebHttpClientSettings clientBase, TikTokHosts hosts)
    : m_clock(&clock)
    , m_preferences(preferences)
    , m_clientBase(std::move(clientBase))
    , m_hosts(std::move(hosts))
{
    reset();
}

void TikTokImportContext::reset()
{
    m_cookies.clear();
    m_cache.clear();
    m_mediaHeadersCache.clear();
    m_pageTemplate = defaultPageRequestHeaders();
    m_mediaTemplate = defaultMediaRequestHeaders();
    m_visitorCookie = false;
    m_persistedLoaded = false;
}

StringMap TikTokImportContext::defaultPageRequestHeaders() const
{
    return {{QStringLiteral("Accept"),
             QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
            {QStringLiteral("Accept-Language"), QStringLiteral("en-US,en;q=0.9")},
            {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")},
            {QStringLiteral("Pragma"), QStringLiteral("no-cache")},
            {QStringLiteral("Referer"), m_hosts.homeUrl()},
            {QStringLiteral("User-Agent"), kIphoneUserAgent}};
}

StringMap TikTokImportContext::defaultMediaRequestHeaders() const
{
    return {{QStringLiteral("Accept"), QStringLiteral("*/*")},
            {QStringLiteral("Accept-Language"), QStringLiteral("en-US,en;q=0.9")},
            {QStringLiteral("Origin"), m_hosts.origin()},
            {QStringLiteral("Referer"), m_hosts.homeUrl()},
            {QStringLiteral("User-Agent"), kIphoneUserAgent}};
}

StringMap TikTokImportContext::mergeHeaderTemplate(const StringMap &defaults,
                                                   const StringMap &configured) const
{
    StringMap merged = defaults;
    for (const auto &[name, value] : configured) {
        if (name.trimmed().isEmpty() || value.trimmed().isEmpty())
            continue;
        const QString lower = name.trimmed().toLower();
        if (lower == QLatin1String("cookie") || lower == QLatin1String("set-cookie"))
            continue;
        merged.insert(name, value);
    }
    return merged;
}

void TikTokImportContext::configureHeaderTemplates(const StringMap &mediaHeaders,
                                                   const StringMap &pageHeaders)
{
    if (!pageHeaders.isEmpty())
        m_pageTemplate = mergeHeaderTemplate(defaultPageRequestHeaders(), pageHeaders);
    if (!mediaHeaders.isEmpty())
        m_mediaTemplate = mergeHeaderTemplate(defaultMediaRequestHeaders(), mediaHeaders);
}

StringMap TikTokImportContext::pageRequestHeaders() const
{
    StringMap headers = m_pageTemplate;
    if (const auto cookie = cookieHeaderFromJar())
        headers.insert(QStringLiteral("Cookie"), *cookie);
    return headers;
}

StringMap TikTokImportContext::mediaRequestHeaders(const std::optional<QString> &pageUrl,
                                                   const std::optional<QString> &cookie) const
{
    StringMap headers = m_mediaTemplate;
    const QString referer = pageUrl.value_or(QString()).trimmed();
    if (!referer.isEmpty())
        headers.insert(QStringLiteral("Referer"), referer);
    else
        headers.insert(
            QStringLiteral("Referer"),
            m_mediaTemplate.value(QStringLiteral("Referer")).value_or(m_hosts.homeUrl()));
    const QString cookieText = cookie.value_or(QString()).trimmed();
    if (!cookieText.isEmpty())
        headers.insert(QStringLiteral("Cookie"), cookieText);
    return headers;
}

StringMap TikTokImportContext::mediaRequestHeadersForMediaUrl(const QString &mediaUrl)
{
    if (auto cached = cachedMediaHeaders(mediaUrl))
        return *cached;
    return mediaRequestHeaders();
}

void TikTokImportContext::cacheMediaHeadersFromLinkImport(const LinkImportResponse &response)
{
    if (response.platform.trimmed().toLower() != QLatin1String("tiktok") ||
        !response.mediaHeaders || response.mediaHeaders->isEmpty())
        return;
    const StringMap &headers = *response.mediaHeaders;
    cacheMediaHeaders(response.mediaUrl, headers);
    const QString low = response.lowMediaUrl.value_or(QString()).trimmed();
    if (!low.isEmpty())
        cacheMediaHeaders(low, headers);
    std::optional<QString> cookie = headers.value(QStringLiteral("Cookie"));
    if (!cookie)
        cookie = headers.value(QStringLiteral("cookie"));
    if (cookie)
        updateCookieJarFromCookieHeader(*cookie);
}

std::optional<QString> TikTokImportContext::cookieHeaderFromJar() const
{
    if (m_cookies.isEmpty())
        return std::nullopt;
    QStringList parts;
    parts.reserve(m_cookies.size());
    for (const auto &[name, value] : m_cookies)
        parts.append(name + QLatin1Char('=') + value);
    return parts.join(QStringLiteral("; "));
}

void TikTokImportContext::setCookie(const QString &name, const QString &value)
{
    for (auto &entry : m_cookies) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_cookies.append({name, value});
}

void TikTokImportContext::updateCookieJarFromResponseHeaders(const QList<QByteArray> &setCookies)
{
    for (const QByteArray &raw : setCookies) {
        const auto pair = cookiePair(beforeSemicolon(QString::fromUtf8(raw)));
        if (!pair)
            continue;
        setCookie(pair->first, pair->second);
        if (pair->first == QLatin1String("ttwid"))
            m_visitorCookie = true;
    }
}

void TikTokImportContext::updateCookieJarFromCookieHeader(const QString &header)
{
    for (const QString &piece : header.split(QLatin1Char(';'))) {
        if (const auto pair = cookiePair(piece.trimmed()))
            setCookie(pair->first, pair->second);
    }
}

void TikTokImportContext::ensurePersistedCookiesLoaded()
{
    if (m_persistedLoaded)
        return;
    m_persistedLoaded = true;
    if (!m_preferences)
        return;
    try {
        const auto stored = m_preferences->getString(QString::fromLatin1(kDurableCookiesKey));
        if (!stored || stored->isEmpty())
            return;
        const json::Value value = json::parse(stored->toUtf8());
        if (!value.is_object())
            return;
        for (const auto &entry : value.get_object()) {
            const QString name = json::toQString(entry.key());
            QString cookieValue;
            if (entry.value().is_string())
                cookieValue = json::toQString(entry.value().get_string());
            else if (!entry.value().is_null())
                cookieValue = QString::fromUtf8(json::toText(entry.value()));
            if (name.isEmpty() || cookieValue.isEmpty())
                continue;
            const bool known =
                std::any_of(m_cookies.cbegin(), m_cookies.cend(),
                            [&](const auto &cookie) { return cookie.first == name; });
            if (!known)
                m_cookies.append({name, cookieValue});
        }
    } catch (const std::exception &error) {
        tikTokWarning(QStringLiteral("Failed to load persisted TikTok cookies: ") +
                      QString::fromUtf8(error.what()));
    }
}

void TikTokImportContext::persistDurableCookies()
{
    if (!m_preferences)
        return;
    json::Object durable;
    for (const auto &[name, value] : m_cookies) {
        if (std::find(std::begin(kDurableCookieNames), std::end(kDurableCookieNames), name) !=
            std::end(kDurableCookieNames))
            durable[json::fromQString(name)] = json::fromQString(value);
    }
    if (durable.empty())
        return;
    try {
        // Not awaited: the store writes on its own thread.
        (void)m_preferences->setString(QString::fromLatin1(kDurableCookiesKey),
                                       QString::fromUtf8(json::toText(durable)));
    } catch (const std::exception &error) {
        tikTokWarning(QStringLiteral("Failed to persist TikTok cookies: ") +
                      QString::fromUtf8(error.what()));
    }
}

void TikTokImportContext::pruneCaches()
{
    const auto now = m_clock->monotonic();
    const auto expired = [&](const auto &entry) { return now - entry.storedAt > kCacheLifetime; };
    m_cache.removeIf(expired);
    m_mediaHeadersCache.removeIf(expired);
    while (m_cache.size() > kCacheCapacity)
        m_cache.removeFirst();
    while (m_mediaHeadersCache.size() > kCacheCapacity)
        m_mediaHeadersCache.removeFirst();
}

namespace {

template<typename Entry>
auto takeHit(QList<Entry> &cache, const QString &key) -> std::optional<decltype(Entry::value)>
{
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cache[i].key == key) {
            Entry entry = cache.takeAt(i);
            auto value = entry.value;
            cache.append(std::move(entry));
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LinkImportResponse> TikTokImportContext::cachedResponse(const QString &url)
{
    pruneCaches();
    return takeHit(m_cache, url);
}

void TikTokImportContext::cacheResponse(const QString &url, const LinkImportResponse &response)
{
    if (url.isEmpty())
        return;
    m_cache.removeIf([&](const auto &entry) { return entry.key == url; });
    m_cache.append({url, response, m_clock->monotonic()});
    pruneCaches();
}

std::optional<StringMap> TikTokImportContext::cachedMediaHeaders(const QString &mediaUrl)
{
    pruneCaches();
    return takeHit(m_mediaHeadersCache, mediaUrl);
}

void TikTokImportContext::cacheMediaHeaders(const QString &mediaUrl, const StringMap &headers)
{
    if (mediaUrl.isEmpty())
        return;
    m_mediaHeadersCache.removeIf([&](const auto &entry) { return entry.key == mediaUrl; });
    m_mediaHeadersCache.append({mediaUrl, headers, m_clock->monotonic()});
    pruneCaches();
}

// The service.

TikTokImportService::TikTokImportService(TikTokImportContext &context)
    : m_context(&context)
{
    WebHttpClientSettings settings = context.clientBase();
    settings.connectTimeout = std::chrono::seconds(12);
    settings.receiveTimeout = std::chrono::seconds(20);
    settings.sendTimeout = std::chrono::seconds(12);
    m_client = std::make_unique<WebHttpClient>(std::move(settings));
}

TikTokImportService::~TikTokImportService() = default;

bool TikTokImportService::isTikTokUrl(const QString &text, const TikTokHosts &hosts)
{
    const QUrl url(urlFromPasteOrTrim(text));
    if (!url.isValid())
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    return host == hosts.mainDomain || host.endsWith(QLatin1Char('.') + hosts.mainDomain);
}

WebRequest TikTokImportService::pageRequest(const QString &url, int maxRedirects) const
{
    WebRequest request{QUrl(url)};
    request.headers = tikTokHeaders(m_context->pageRequestHeaders());
    request.maxRedirects = maxRedirects;
    request.validateStatus = [](int status) { return status >= 200 && status <= 399; };
    request.cookieDomains = {m_context->hosts().mainDomain};
    return request;
}

QCoro::Task<LinkImportResponse> TikTokImportService::parse(QString url)
{
    const QString link = urlFromPasteOrTrim(url);
    if (link.isEmpty())
        throw PlainException(QStringLiteral("Invalid TikTok URL"));
    m_context->ensurePersistedCookiesLoaded();
    if (auto cached = m_context->cachedResponse(link)) {
        tikTokLog(QStringLiteral("Using cached TikTok import: url=") + link);
        co_return *cached;
    }
    bool notFound = false;
    try {
        co_return co_await fetchAndParse(link);
    } catch (const TikTokMediaNotFoundException &) {
        notFound = true;
    }
    Q_ASSERT(notFound);
    tikTokLog(QStringLiteral("TikTok media not found, warming cookies then retrying: url=") + link);
    co_await warmUpCookiesIfNeeded();
    co_return co_await fetchAndParse(link);
}

QCoro::Task<LinkImportResponse> TikTokImportService::fetchAndParse(QString link)
{
    WebResponse response;
    std::optional<TransportError> failure;
    QString failureText;
    try {
        response = co_await m_client->send(pageRequest(link, 10));
    } catch (const HttpException &error) {
        failure = error.error();
        failureText = QString::fromUtf8(error.what());
    }
    if (failure) {
        const QString status =
            failure->statusCode ? QString::number(*failure->statusCode) : QString();
        tikTokWarning(QStringLiteral("Failed to fetch TikTok page: url=") + link +
                      QStringLiteral(", status=") + status + QStringLiteral(", type=") +
                      transportErrorKindName(failure->kind) + QStringLiteral(": ") + failureText);
        if (failure->statusCode)
            throw PlainException(QStringLiteral("TikTok 页面访问失败（HTTP ") + status +
                                 QStringLiteral("）"));
        switch (failure->kind) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
            throw PlainException(QStringLiteral("TikTok 页面访问超时"));
        default:
            throw PlainException(QStringLiteral("TikTok 页面暂时无法访问"));
        }
    }
    const QString body = response.text();
    if (body.trimmed().isEmpty())
        throw PlainException(QStringLiteral("TikTok page is empty"));
    const QString finalUrl = response.url.toString();
    const QString resolvedUrl = finalUrl.trimmed().isEmpty() ? link : finalUrl;
    tikTokLog(QStringLiteral("Fetched TikTok page: url=") + link + QStringLiteral(", resolved=") +
              resolvedUrl + QStringLiteral(", status=") + QString::number(response.statusCode) +
              QStringLiteral(", bytes=") + QString::number(body.size()));

    const QList<QByteArray> setCookies = response.values("set-cookie");
    m_context->updateCookieJarFromResponseHeaders(setCookies);
    m_context->persistDurableCookies();

    LinkImportResponse parsed = parseHtml(body, resolvedUrl);

    std::optional<QString> cookie = m_context->cookieHeaderFromJar();
    if (!cookie) {
        QStringList pairs;
        for (const QByteArray &raw : setCookies) {
            const QString pair = beforeSemicolon(QString::fromUtf8(raw));
            if (!pair.isEmpty())
                pairs.append(pair);
        }
        if (!pairs.isEmpty())
            cookie = pairs.join(QStringLiteral("; "));
    }
    parsed.mediaHeaders = m_context->mediaRequestHeaders(resolvedUrl, cookie);

    m_context->cacheResponse(link, parsed);
    m_context->cacheResponse(resolvedUrl, parsed);
    m_context->cacheMediaHeaders(parsed.mediaUrl, *parsed.mediaHeaders);
    if (parsed.lowMediaUrl && *parsed.lowMediaUrl != parsed.mediaUrl)
        m_context->cacheMediaHeaders(*parsed.lowMediaUrl, *parsed.mediaHeaders);
    co_return parsed;
}

QCoro::Task<void> TikTokImportService::warmUpCookiesIfNeeded()
{
    if (m_context->hasVisitorCookie())
        co_return;
    try {
        const WebResponse response =
            co_await m_client->send(pageRequest(m_context->hosts().homeUrl(), 5));
        m_context->updateCookieJarFromResponseHeaders(response.values("set-cookie"));
        m_context->persistDurableCookies();
        const bool hasTtwid =
            std::any_of(m_context->cookies().cbegin(), m_context->cookies().cend(),
                        [](const auto &cookie) { return cookie.first == QLatin1String("ttwid"); });
        tikTokLog(QStringLiteral("Warmed TikTok cookies from origin: ttwid=") +
                  (hasTtwid ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (const std::exception &error) {
        tikTokWarning(QStringLiteral("TikTok cookie warmup failed: ") +
                      QString::fromUtf8(error.what()));
    }
}

LinkImportResponse TikTokImportService::parseHtml(const QString &html, const QString &resolvedUrl)
{
    std::optional<json::Value> documents[3];
    const QString ids[] = {QStringLiteral("SIGI_STATE"),
                           QStringLiteral("__UNIVERSAL_DATA_FOR_REHYDRATION__"),
                           QStringLiteral("__NEXT_DATA__")};
    const json::Value *record = nullptr;
    for (int i = 0; i < 3; ++i)
        documents[i] = extractScriptJson(html, ids[i]);
    for (const auto &document : documents) {
        if (document && (record = findItem(&*document, 0)))
            break;
    }
    std::optional<QString> mediaUrl = record ? extractMediaUrl(*record) : findMediaUrlInHtml(html);
    if (!mediaUrl || mediaUrl->isEmpty())
        throw TikTokMediaNotFoundException();

    QString videoId;
    QString description;
    std::optional<QString> cover;
    std::optional<double> duration;
    if (record) {
        videoId = firstString(*record, {"id", "videoId", "aweme_id"}).value_or(QString());
        description = firstString(*record, {"desc", "description", "title"}).value_or(QString());
        const json::Value *video = member(*record, "video");
        for (const json::Value *value :
             {video ? member(*video, "cover") : nullptr,
              video ? member(*video, "originCover") : nullptr,
              video ? member(*video, "dynamicCover") : nullptr, member(*record, "cover")}) {
            if ((cover = urlFromValue(value)))
                break;
        }
        const json::Value *videoDuration = video ? member(*video, "duration") : nullptr;
        duration = durationSeconds(videoDuration ? videoDuration : member(*record, "duration"));
    }

    if (videoId.isEmpty())
        videoId = videoIdFromUrl(resolvedUrl).value_or(QString());

    LinkImportResponse response;
    response.platform = QStringLiteral("tiktok");
    response.sourceUrl = resolvedUrl;
    response.mediaUrl = *mediaUrl;
    response.title = !description.isEmpty() ? description
                     : !videoId.isEmpty()   ? videoId
                                            : QStringLiteral("TikTok");
    response.mediaType = QStringLiteral("video");
    response.serverManaged = false;
    response.cover = cover;
    response.lowMediaUrl = *mediaUrl;
    response.description = description;
    response.duration = duration;
    response.videoId = videoId;
    return response;
}

} // namespace velmo
