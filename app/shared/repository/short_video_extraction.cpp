#include "shared/repository/short_video_extraction.h"

#include "core/api_client/repository_frame.h"

#include <QObject>
#include <QTimer>

namespace velmo {

namespace {

[[noreturn]] void throwUnavailable()
{
    throw PlainException(QStringLiteral("device extraction unavailable"));
}

class NoHttpClient final : public ShortVideoHttpClient
{
public:
    explicit NoHttpClient(CancelToken token)
        : m_token(std::move(token))
    {}
    void close(bool) override { m_token.cancel(); }

private:
    CancelToken m_token;
};

class ServerOnlyShortVideoExtraction final : public ShortVideoExtraction
{
public:
    QCoro::Task<LinkImportResponse> run(QString mode, DeviceAttempt, NoFallbackTest,
                                        ServerAttempt serverAttempt) override
    {
        if (mode == QStringLiteral("disabled"))
            throw PlainException(QStringLiteral("该平台链接导入已暂停"));
        const CancelToken token;
        const CancelOnExit finish(token);
        QObject context;
        QTimer::singleShot(totalBudget, &context, [token] { token.cancel(); });
        co_return co_await serverAttempt(token, totalBudget);
    }

    QCoro::Task<LinkImportResponse> runDeviceOnly(CancelToken, DeviceAttempt) override
    {
        throwUnavailable();
    }

    std::unique_ptr<ShortVideoHttpClient> makeHttpClient(CancelToken token) override
    {
        return std::make_unique<NoHttpClient>(std::move(token));
    }

    void configureTikTokHeaderTemplates(StringMap, StringMap) override {}
    QCoro::Task<LinkImportResponse> parseTikTok(QString) override { throwUnavailable(); }
    void cacheTikTokMediaHeaders(const LinkImportResponse &) override {}
    void configureDouyinHeaderTemplates(StringMap, StringMap) override {}
    void setDouyinPlaybook(DouyinImportPlaybook) override {}
    QCoro::Task<LinkImportResponse> parseDouyin(ShortVideoHttpClient *, std::optional<CancelToken>,
                                                QString, DouyinDetailSigner,
                                                std::optional<DouyinArtifactParser>) override
    {
        throwUnavailable();
    }
    void configureXiaohongshuHeaderTemplates(StringMap, StringMap, StringMap) override {}
    QCoro::Task<LinkImportResponse> parseXiaohongshu(ShortVideoHttpClient *, QString) override
    {
        throwUnavailable();
    }
};

} // namespace

std::unique_ptr<ShortVideoExtraction> makeServerOnlyShortVideoExtraction()
{
    return std::make_unique<ServerOnlyShortVideoExtraction>();
}

} // namespace velmo
