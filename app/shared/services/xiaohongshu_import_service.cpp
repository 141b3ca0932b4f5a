#include "shared/services/xiaohongshu_import_service.h"

#include "core/api_client/api_exceptions.h"
#include "core/utils/url_text.h"
#include "shared/services/services_log.h"

#include <QUrl>

namespace velmo {

namespace {

const QString kDesktopUserAgent = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/139.0.0.0 Safari/537.36");
const QString kMobileUserAgent = QStringLiteral(
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.0 Mobile/15E148 Safari/604.1");
const QString kPageAccept = QStringLiteral(
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8");
const QString kLanguage = QStringLiteral("zh-CN,zh;q=0.9");
constexpr int kMaxRequests = 6;

void xhsLog(const QString &line)
{
    qCInfo(lcXiaohongshuImport).noquote() << line;
}

void xhsWarning(const QString &line)
{
    qCWarning(lcXiaohongshuImport).noquote() << line;
}

StringMap mergeHeaderTemplate(const StringMap &defaults, const StringMap &configured)
{
    static const QStringList forbidden = {QStringLiteral("authorization"),
                                          QStringLiteral("connection"),
                                          QStringLiteral("content-length"),
                                          QStringLiteral("cookie"),
                                          QStringLiteral("host"),
                                          QStringLiteral("proxy-authorization"),
                                          QStringLiteral("range"),
                                          QStringLiteral("set-cookie"),
                                          QStringLiteral("transfer-encoding")};
    QList<StringMap::Entry> merged = defaults.entries();
    for (const auto &[rawName, rawValue] : configured) {
        const QString name = rawName.trimmed();
        const QString value = rawValue.trimmed();
        if (name.isEmpty() || value.isEmpty() || forbidden.contains(name.toLower()))
            continue;
        merged.removeIf(
            [&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
        merged.append({name, value});
    }
    StringMap out;
    for (const auto &[name, value] : merged)
        out.insert(name, value);
    return out;
}

HttpHeaders xhsHeaders(const StringMap &headers)
{
    HttpHeaders out;
    for (const auto &[name, value] : headers)
        out.append(name.toUtf8(), value.toUtf8());
    return out;
}

bool isCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &failure) {
        return failure.kind() == TransportErrorKind::cancel;
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> sendParseFailureEvent(ProductEventCapture capture, json::Object properties)
{
    try {
        co_await capture(QStringLiteral("xiaohongshu_parse_failed"), std::move(properties));
    } catch (const std::exception &error) {
        xhsWarning(QStringLiteral("Failed to report Xiaohongshu parse failure: ") +
                   QString::fromUtf8(error.what()));
    }
}

} // namespace

QString xiaohongshuFailureReason(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &failure) {
        if (failure.error().statusCode)
            return QStringLiteral("page_http_error");
        switch (failure.kind()) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
            return QStringLiteral("timeout");
        case TransportErrorKind::connectionError:
            return QStringLiteral("page_unreachable");
        default:
            text = QString::fromUtf8(failure.what());
        }
    } catch (const std::exception &failure) {
        text = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    if (text.contains(QStringLiteral("有效的小红书链接")))
        return QStringLiteral("invalid_url");
    if (text.contains(QStringLiteral("视频直链")))
        return QStringLiteral("media_not_found");
    if (text.contains(QStringLiteral("超时")))
        return QStringLiteral("timeout");
    if (text.contains(QStringLiteral("请求失败")) || text.contains(QStringLiteral("HTTP")))
        return QStringLiteral("page_http_error");
    return QStringLiteral("other");
}

// The context.

XiaohongshuImportContext::XiaohongshuImportContext(WebHttpClientSettings clientBase,
                                                   ProductEventCapture capture,
                                                   XiaohongshuHosts hosts)
    : m_clientBase(std::move(clientBase))
    , m_capture(std::move(capture))
    , m_hosts(std::move(hosts))
{
    reset();
}

void XiaohongshuImportContext::reset()
{
    m_pcTemplate = defaultPcHeaders();
    m_mobileTemplate = defaultMobileHeaders();
    m_mediaTemplate = defaultMediaHeaders();
}

StringMap XiaohongshuImportContext::defaultPcHeaders() const
{
    return {{QStringLiteral("User-Agent"), kDesktopUserAgent},
            {QStringLiteral("Accept"), kPageAccept},
            {QStringLiteral("Accept-Language"), kLanguage},
            {QStringLiteral("Referer"), m_hosts.homeUrl}};
}

StringMap XiaohongshuImportContext::defaultMobileHeaders() const
{
    return {{QStringLiteral("User-Agent"), kMobileUserAgent},
            {QStringLiteral("Accept"), kPageAccept},
            {QStringLiteral("Accept-Language"), kLanguage},
            {QStringLiteral("Referer"), m_hosts.homeUrl}};
}

StringMap XiaohongshuImportContext::defaultMediaHeaders() const
{
    return {{QStringLiteral("User-Agent"), kDesktopUserAgent},
            {QStringLiteral("Accept"), QStringLiteral("*/*")},
            {QStringLiteral("Accept-Language"), kLanguage},
            {QStringLiteral("Referer"), m_hosts.homeUrl}};
}

void XiaohongshuImportContext::configureHeaderTemplates(const StringMap &mediaHeaders,
                                                        const StringMap &mobilePageHeaders,
                                                        const StringMap &pcPageHeaders)
{
    if (!mediaHeaders.isEmpty())
        m_mediaTemplate = mergeHeaderTemplate(defaultMediaHeaders(), mediaHeaders);
    if (!mobilePageHeaders.isEmpty())
        m_mobileTemplate = mergeHeaderTemplate(defaultMobileHeaders(), mobilePageHeaders);
    if (!pcPageHeaders.isEmpty())
        m_pcTemplate = mergeHeaderTemplate(defaultPcHeaders(), pcPageHeaders);
}

StringMap XiaohongshuImportContext::mediaRequestHeadersForMediaUrl(const QString &) const
{
    return m_mediaTemplate;
}

// The service.

struct XiaohongshuImportService::PageFetch
{
    WebResponse response;
    // The last address requested.
    QString address;
};

struct XiaohongshuImportService::FetchedNote
{
    XiaohongshuNoteExtract note;
    WebResponse response;
    QString address;
    bool usedMobileFallback = false;
};

XiaohongshuImportService::XiaohongshuImportService(XiaohongshuImportContext &context,
                                                   WebHttpClient *client)
    : m_context(&context)
    , m_client(client)
{
    if (!m_client) {
        WebHttpClientSettings settings = context.clientBase();
        settings.connectTimeout = std::chrono::seconds(12);
        settings.receiveTimeout = std::chrono::seconds(20);
        settings.sendTimeout = std::chrono::seconds(12);
        m_ownClient = std::make_unique<WebHttpClient>(std::move(settings));
        m_client = m_ownClient.get();
    }
}

XiaohongshuImportService::~XiaohongshuImportService() = default;

bool XiaohongshuImportService::isSupportedAddress(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (!url.userInfo().isEmpty())
        return false;
    const int port = url.port();
    if (port != -1 && port != 80 && port != 443)
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    QStringList domains = m_context->hosts().shortLinkDomains;
    domains.prepend(m_context->hosts().mainDomain);
    for (const QString &domain : domains) {
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

QCoro::Task<LinkImportResponse> XiaohongshuImportService::parse(QString url)
{
    const QString link = urlFromPasteOrTrim(url);
    if (link.isEmpty()) {
        const PlainException failure(QStringLiteral("未找到有效的小红书链接"));
        recordParseFailure(std::make_exception_ptr(failure), QStringLiteral("input"));
        throw failure;
    }
    QString stage = QStringLiteral("fetch_page");
    std::exception_ptr failure;
    try {
        const FetchedNote fetched = co_await fetchNote(link);
        xhsLog(QStringLiteral("Fetched Xiaohongshu page: url=") + fetched.address +
               QStringLiteral(", bytes=") + QString::number(fetched.response.text().size()));
        stage = QStringLiteral("parse_html");
        co_return buildResult(fetched.note, fetched.address);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isCancellation(failure))
        recordParseFailure(failure, stage);
    std::rethrow_exception(failure);
}

QCoro::Task<XiaohongshuImportService::PageFetch>
XiaohongshuImportService::fetchPageWithHeaders(QString link, bool mobile)
{
    QUrl address(link);
    if (!address.isValid())
        throw PlainException(QStringLiteral("无效的小红书链接: ") + link);
    for (int request = 0; request < kMaxRequests; ++request) {
        if (!isSupportedAddress(address))
            throw PlainException(QStringLiteral("小红书链接跳转到了不支持的地址"));
        QUrl target = address;
        target.setScheme(QStringLiteral("https"));
        target.setPort(-1);
        WebRequest page(target);
        page.headers = xhsHeaders(m_context->pageHeaders(mobile));
        page.followRedirects = false;
        page.validateStatus = [](int status) { return status < 600; };
        WebResponse response = co_await m_client->send(std::move(page));
        const QString requested = target.toString();
        if (response.statusCode < 300 || response.statusCode >= 400) {
            m_htmlBytes = response.text().size();
            m_pageStatus = response.statusCode;
            m_usedMobileFallback = mobile;
            co_return PageFetch{std::move(response), requested};
        }
        const QList<QByteArray> locations = response.values("location");
        if (locations.size() > 1)
            throw PlainException(QStringLiteral("小红书链接跳转地址不唯一"));
        if (locations.isEmpty() || locations.first().trimmed().isEmpty())
            throw PlainException(QStringLiteral("小红书链接跳转缺少地址"));
        address = target.resolved(QUrl(QString::fromUtf8(locations.first().trimmed())));
    }
    throw PlainException(QStringLiteral("小红书链接跳转次数过多"));
}

XiaohongshuImportService::FetchedNote XiaohongshuImportService::decode(PageFetch page,
                                                                       bool mobile) const
{
    const QString html = page.response.text();
    const std::optional<json::Value> state = parseXiaohongshuInitialState(html);
    const QString noteId = extractXiaohongshuNoteId(page.address).value_or(QString());
    FetchedNote fetched;
    fetched.note = XiaohongshuNoteExtract::fromState(html, noteId, state, m_context->hosts());
    fetched.response = std::move(page.response);
    fetched.address = std::move(page.address);
    fetched.usedMobileFallback = mobile;
    return fetched;
}

QCoro::Task<XiaohongshuImportService::FetchedNote> XiaohongshuImportService::fetchNote(QString link)
{
    FetchedNote desktop = decode(co_await fetchPageWithHeaders(link, false), false);
    const int status = desktop.response.statusCode;
    const bool emptyBody = desktop.response.body.isEmpty();
    bool useDesktop = false;
    if (status >= 500 || emptyBody) {
        useDesktop = false;
    } else if (status >= 400) {
        throw PlainException(QStringLiteral("小红书访问失败 HTTP ") + QString::number(status));
    } else {
        useDesktop = looksLikeXiaohongshuLoginPage(desktop.address) ||
                     desktop.note.kind == XiaohongshuNoteKind::graphic ||
                     !desktop.note.candidates.isEmpty();
    }
    if (useDesktop)
        co_return desktop;
    co_return decode(co_await fetchPageWithHeaders(link, true), true);
}

LinkImportResponse XiaohongshuImportService::buildResult(const XiaohongshuNoteExtract &extract,
                                                         const QString &pageAddress) const
{
    if (looksLikeXiaohongshuLoginPage(pageAddress))
        throw PlainException(QStringLiteral("小红书要求登录，暂时无法解析视频"));
    if (extract.kind == XiaohongshuNoteKind::graphic)
        throw PlainException(QStringLiteral("这是图文笔记，暂仅支持视频"));
    if (extract.candidates.isEmpty())
        throw PlainException(QStringLiteral("未找到视频直链"));
    const XiaohongshuStreamCandidate &best = extract.candidates.first();
    LinkImportResponse response;
    response.platform = QStringLiteral("xiaohongshu");
    response.sourceUrl = pageAddress;
    response.mediaUrl = best.url;
    QString title = extract.title.trimmed();
    if (title.isEmpty())
        title = extract.noteId.isEmpty() ? QStringLiteral("xhs")
                                         : QStringLiteral("xhs_") + extract.noteId;
    response.title = title;
    response.mediaType = QStringLiteral("video");
    response.serverManaged = false;
    response.lowMediaUrl = best.url;
    if (!extract.noteId.isEmpty())
        response.videoId = extract.noteId;
    response.mediaHeaders = m_context->mediaRequestHeadersForMediaUrl(best.url);
    return response;
}

void XiaohongshuImportService::recordParseFailure(std::exception_ptr error, const QString &stage)
{
    const QString reason = xiaohongshuFailureReason(error);
    json::Object properties;
    properties["stage"] = json::fromQString(stage);
    properties["failure_reason"] = json::fromQString(reason);
    if (m_htmlBytes) {
        properties["html_bytes"] = qint64(*m_htmlBytes);
        if (m_pageStatus)
            properties["page_status"] = qint64(*m_pageStatus);
        properties["used_mobile_fallback"] = m_usedMobileFallback.value_or(false);
    }
    xhsWarning(QStringLiteral("Xiaohongshu parse failed: stage=") + stage +
               QStringLiteral(" reason=") + reason + QStringLiteral(" htmlBytes=") +
               QString::number(m_htmlBytes.value_or(0)) + QStringLiteral(" pageStatus=") +
               QString::number(m_pageStatus.value_or(0)));
    if (m_context->capture())
        sendParseFailureEvent(m_context->capture(), std::move(properties));
}

} // namespace velmo
