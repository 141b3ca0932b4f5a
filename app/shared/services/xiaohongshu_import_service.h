#pragma once

// Xiaohongshu on the device: a note link becomes the best video stream of the note. The page is
// fetched by hand, one redirect at a time, and every address is checked against Xiaohongshu's own
// domains before it is requested; the desktop page comes first, the mobile page when the desktop
// one yields nothing usable. Every failure but a cancellation is logged and reported as the
// analytics event "xiaohongshu_parse_failed", without waiting for the report.
//
//     XiaohongshuImportService service(context, attemptClient);
//     LinkImportResponse media = co_await service.parse(pastedText);

#include "core/api_client/web_http_client.h"
#include "core/utils/string_map.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/services/xiaohongshu_note_extract.h"

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// What every Xiaohongshu service of the run shares: the header templates, the hosts, the
// analytics capture and the settings of the clients the services make for themselves.
class XiaohongshuImportContext
{
public:
    XiaohongshuImportContext(WebHttpClientSettings clientBase, ProductEventCapture capture,
                             XiaohongshuHosts hosts = {});

    const WebHttpClientSettings &clientBase() const { return m_clientBase; }
    const XiaohongshuHosts &hosts() const { return m_hosts; }
    const ProductEventCapture &capture() const { return m_capture; }

    // Back to the built-in templates.
    void reset();

    StringMap defaultPcHeaders() const;
    StringMap defaultMobileHeaders() const;
    StringMap defaultMediaHeaders() const;
    // Each non-empty map is merged over its built-in headers; an empty one leaves its template.
    void configureHeaderTemplates(const StringMap &mediaHeaders, const StringMap &mobilePageHeaders,
                                  const StringMap &pcPageHeaders);
    StringMap pageHeaders(bool mobile) const { return mobile ? m_mobileTemplate : m_pcTemplate; }
    // The media template; the address does not change it.
    StringMap mediaRequestHeadersForMediaUrl(const QString &mediaUrl = QString()) const;

private:
    WebHttpClientSettings m_clientBase;
    ProductEventCapture m_capture;
    XiaohongshuHosts m_hosts;
    StringMap m_pcTemplate;
    StringMap m_mobileTemplate;
    StringMap m_mediaTemplate;
};

class XiaohongshuImportService
{
public:
    // Without a client the service makes its own (connect 12 s, receive 20 s, send 12 s); a given
    // client stays its owner's and must outlive the calls.
    explicit XiaohongshuImportService(XiaohongshuImportContext &context,
                                      WebHttpClient *client = nullptr);
    ~XiaohongshuImportService();
    XiaohongshuImportService(const XiaohongshuImportService &) = delete;
    XiaohongshuImportService &operator=(const XiaohongshuImportService &) = delete;

    // The media of a Xiaohongshu link (any pasted text).
    QCoro::Task<LinkImportResponse> parse(QString url);

private:
    struct PageFetch;
    struct FetchedNote;
    QCoro::Task<FetchedNote> fetchNote(QString link);
    QCoro::Task<PageFetch> fetchPageWithHeaders(QString link, bool mobile);
    FetchedNote decode(PageFetch page, bool mobile) const;
    LinkImportResponse buildResult(const XiaohongshuNoteExtract &extract,
                                   const QString &pageAddress) const;
    void recordParseFailure(std::exception_ptr error, const QString &stage);
    bool isSupportedAddress(const QUrl &url) const;

    XiaohongshuImportContext *m_context;
    std::unique_ptr<WebHttpClient> m_ownClient;
    WebHttpClient *m_client;
    // What the last page fetch read, for the failure report.
    std::optional<qsizetype> m_htmlBytes;
    std::optional<int> m_pageStatus;
    std::optional<bool> m_usedMobileFallback;
};

// The analytics reason of a failure: "page_http_error", "timeout", "page_unreachable",
// "invalid_url", "media_not_found" or "other".
QString xiaohongshuFailureReason(std::exception_ptr error);

} // namespace velmo
