#include "core/services/youtube_rejecting_http_client.h"

namespace velmo {

YoutubeRequestLimitException youtubeRequestLimitFromResponse(int statusCode, const QUrl &requestUrl,
                                                             const QUrl &finalUrl,
                                                             const YoutubeRequestHosts &hosts)
{
    return YoutubeRequestLimitException(statusCode, youtubeRequestKind(requestUrl, hosts),
                                        isYoutubeVerificationRequest(finalUrl, hosts));
}

YoutubeRejectingHttpClient::YoutubeRejectingHttpClient(std::unique_ptr<WebHttpClient> client,
                                                       YoutubeRequestHosts hosts)
    : m_client(std::move(client))
    , m_hosts(std::move(hosts))
    , m_self(std::make_shared<YoutubeRejectingHttpClient *>(this))
{}

void YoutubeRejectingHttpClient::close()
{
    m_closed = true;
    m_client->close();
}

QCoro::Task<WebResponse> YoutubeRejectingHttpClient::send(WebRequest request)
{
    if (m_closed)
        throw YoutubeClientClosedException();
    const QUrl requestUrl = request.url;
    request.validateStatus = [](int) { return true; };
    const std::weak_ptr<YoutubeRejectingHttpClient *> self = m_self;
    WebResponse response;
    try {
        response = co_await m_client->send(std::move(request));
    } catch (const WebHttpException &) {
        const auto alive = self.lock();
        if (alive && *alive && (*alive)->m_closed)
            throw YoutubeClientClosedException();
        throw;
    }
    const auto alive = self.lock();
    if (!alive || !*alive)
        throw YoutubeClientClosedException();
    const QUrl finalUrl = response.url.isValid() && !response.url.isEmpty()
                              ? requestUrl.resolved(response.url)
                              : requestUrl;
    if (response.statusCode == 429 || isYoutubeVerificationRequest(finalUrl, m_hosts)) {
        if (!m_rejection)
            m_rejection =
                youtubeRequestLimitFromResponse(response.statusCode, requestUrl, finalUrl, m_hosts);
        close();
        throw YoutubeClientClosedException();
    }
    co_return response;
}

} // namespace velmo
