#pragma once

// The HTTP client of our YouTube client: it turns a 429 answer, or a redirect that ends on
// YouTube's human-verification page, into one YoutubeRequestLimitException. The rejection is
// recorded, the client closes, and that request and every later one fail with
// YoutubeClientClosedException. Any other status goes back to the caller unchanged.

#include "core/api_client/web_http_client.h"
#include "core/services/youtube_client_errors.h"
#include "core/services/youtube_request_diagnostics.h"

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// From an answer: its status, the request address's kind and whether the final address is the
// verification page.
YoutubeRequestLimitException youtubeRequestLimitFromResponse(int statusCode, const QUrl &requestUrl,
                                                             const QUrl &finalUrl,
                                                             const YoutubeRequestHosts &hosts = {});

class YoutubeRejectingHttpClient
{
public:
    explicit YoutubeRejectingHttpClient(std::unique_ptr<WebHttpClient> client,
                                        YoutubeRequestHosts hosts = {});
    YoutubeRejectingHttpClient(const YoutubeRejectingHttpClient &) = delete;
    YoutubeRejectingHttpClient &operator=(const YoutubeRejectingHttpClient &) = delete;

    // The answer whatever its status. Throws YoutubeClientClosedException once closed or on a
    // rejection; the client's own failures otherwise.
    QCoro::Task<WebResponse> send(WebRequest request);

    void close();
    bool isClosed() const { return m_closed; }
    // The recorded rejection, if any.
    const std::optional<YoutubeRequestLimitException> &rejection() const { return m_rejection; }
    WebHttpClient &client() { return *m_client; }

private:
    std::unique_ptr<WebHttpClient> m_client;
    YoutubeRequestHosts m_hosts;
    bool m_closed = false;
    std::optional<YoutubeRequestLimitException> m_rejection;
    // Cleared when the client goes, so a request still running sees it is gone.
    std::shared_ptr<YoutubeRejectingHttpClient *> m_self;
};

} // namespace velmo
