#pragma once

// The fetcher of the proxy image cache: every fetch gets a new HTTP client from the YouTube proxy
// client factory (the user's proxy when switched on and valid, else the system's settings) and
// closes it when the body has been read, reading failed, or the reader let go of the answer.
// At most 10 fetches run at once. Destroying the fetcher aborts its fetches, also the bodies of
// answers still being read.

#include "core/api_client/cancel_token.h"
#include "core/async/lifetime_guard.h"
#include "shared/services/file_cache.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>

namespace velmo {

class HttpExchange;

class ProxyHttpFileService final : public FileService
{
public:
    static constexpr int kConcurrentFetches = 10;
    using ClientMaker = std::function<std::unique_ptr<QNetworkAccessManager>()>;

    ProxyHttpFileService(const YoutubeProxyHttpClientFactory &factory, const Clock &clock);
    // With a client maker of the caller's own (the factory's create, observed).
    ProxyHttpFileService(ClientMaker makeClient, const Clock &clock);
    ~ProxyHttpFileService() override;

    // Throws HttpException when the request cannot be sent or no answer arrives; the client is
    // closed first.
    QCoro::Task<std::unique_ptr<FileServiceResponse>> get(QString url, StringMap headers) override;
    int concurrentFetches() const override { return kConcurrentFetches; }

private:
    ClientMaker m_makeClient;
    const Clock &m_clock;
    CancelToken m_shutdown;
    LifetimeGuard m_lifetime{"The file fetcher"};
};

// An answer holding the client that fetched it; the client is closed when the body ends, when
// reading it fails, or when the answer is destroyed.
class ClosingFileServiceResponse final : public FileServiceResponse
{
public:
    ClosingFileServiceResponse(std::shared_ptr<HttpExchange> exchange,
                               std::unique_ptr<QNetworkAccessManager> client, QDateTime receivedAt);
    ~ClosingFileServiceResponse() override;

    int statusCode() const override;
    std::optional<qint64> contentLength() const override;
    std::optional<QString> eTag() const override;
    std::optional<QDateTime> validTill() const override;
    QString fileExtension() const override;
    QCoro::Task<std::optional<QByteArray>> nextChunk() override;

    bool isClientOpen() const { return m_client != nullptr; }

private:
    void close();

    std::shared_ptr<HttpExchange> m_exchange;
    std::unique_ptr<QNetworkAccessManager> m_client;
    QDateTime m_receivedAt;
    LifetimeGuard m_lifetime{"The answer"};
};

} // namespace velmo
