#include "short_video_wiring.h"

#include "core/api_client/api_exceptions.h"
#include "shared/services/short_video_import_runner.h"

namespace velmo {

namespace {

// The client of one device attempt, as the link import holds it.
class AttemptHttpClient final : public ShortVideoHttpClient
{
public:
    explicit AttemptHttpClient(std::unique_ptr<WebHttpClient> client)
        : m_client(std::move(client))
    {}
    void close(bool) override { m_client->close(); }
    WebHttpClient *web() const { return m_client.get(); }

private:
    std::unique_ptr<WebHttpClient> m_client;
};

class DeviceShortVideoExtraction final : public ShortVideoExtraction
{
public:
    DeviceShortVideoExtraction(Clock &clock, WebHttpClientSettings clientBase,
                               DouyinImportContext &douyin, TikTokImportContext &tikTok,
                               XiaohongshuImportContext &xiaohongshu)
        : m_runner(clock)
        , m_clientBase(std::move(clientBase))
        , m_douyin(&douyin)
        , m_tikTok(&tikTok)
        , m_xiaohongshu(&xiaohongshu)
    {
        m_clientBase.clock = &clock;
    }

    QCoro::Task<LinkImportResponse> run(QString mode, DeviceAttempt deviceAttempt,
                                        NoFallbackTest noFallback,
                                        ServerAttempt serverAttempt) override
    {
        return m_runner.run<LinkImportResponse>(std::move(deviceAttempt), std::move(noFallback),
                                                std::move(mode), std::move(serverAttempt));
    }

    QCoro::Task<LinkImportResponse> runDeviceOnly(CancelToken token,
                                                  DeviceAttempt deviceAttempt) override
    {
        return m_runner.runDeviceOnly<LinkImportResponse>(std::move(token),
                                                          std::move(deviceAttempt));
    }

    std::unique_ptr<ShortVideoHttpClient> makeHttpClient(CancelToken token) override
    {
        return std::make_unique<AttemptHttpClient>(
            shortVideoImportDio(m_clientBase, std::move(token)));
    }

    void configureTikTokHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) override
    {
        m_tikTok->configureHeaderTemplates(mediaHeaders, pageHeaders);
    }
    QCoro::Task<LinkImportResponse> parseTikTok(QString link) override
    {
        return parseTikTokWith(*m_tikTok, std::move(link));
    }
    void cacheTikTokMediaHeaders(const LinkImportResponse &response) override
    {
        m_tikTok->cacheMediaHeadersFromLinkImport(response);
    }

    void configureDouyinHeaderTemplates(StringMap mediaHeaders, StringMap pageHeaders) override
    {
        m_douyin->configureHeaderTemplates(mediaHeaders, pageHeaders);
    }
    void setDouyinPlaybook(DouyinImportPlaybook playbook) override
    {
        m_douyin->setPlaybook(std::move(playbook));
    }
    QCoro::Task<LinkImportResponse> parseDouyin(ShortVideoHttpClient *client,
                                                std::optional<CancelToken> token, QString link,
                                                DouyinDetailSigner signer,
                                                std::optional<DouyinArtifactParser> parser) override
    {
        auto *attempt = dynamic_cast<AttemptHttpClient *>(client);
        return parseWith(*m_douyin, attempt ? attempt->web() : nullptr, std::move(token),
                         std::move(link), std::move(signer), std::move(parser));
    }

    void configureXiaohongshuHeaderTemplates(StringMap mediaHeaders, StringMap mobilePageHeaders,
                                             StringMap pcPageHeaders) override
    {
        m_xiaohongshu->configureHeaderTemplates(mediaHeaders, mobilePageHeaders, pcPageHeaders);
    }
    QCoro::Task<LinkImportResponse> parseXiaohongshu(ShortVideoHttpClient *client,
                                                     QString link) override
    {
        auto *attempt = dynamic_cast<AttemptHttpClient *>(client);
        return parseXiaohongshuWith(*m_xiaohongshu, attempt ? attempt->web() : nullptr,
                                    std::move(link));
    }

private:
    static QCoro::Task<LinkImportResponse>
    parseWith(DouyinImportContext &context, WebHttpClient *client, std::optional<CancelToken> token,
              QString link, DouyinDetailSigner signer, std::optional<DouyinArtifactParser> parser)
    {
        DouyinImportService service(context, client, std::move(token));
        co_return co_await service.parse(std::move(link), std::move(signer), std::move(parser));
    }

    static QCoro::Task<LinkImportResponse> parseTikTokWith(TikTokImportContext &context,
                                                           QString link)
    {
        TikTokImportService service(context);
        co_return co_await service.parse(std::move(link));
    }

    static QCoro::Task<LinkImportResponse> parseXiaohongshuWith(XiaohongshuImportContext &context,
                                                                WebHttpClient *client, QString link)
    {
        XiaohongshuImportService service(context, client);
        co_return co_await service.parse(std::move(link));
    }

    ShortVideoImportRunner m_runner;
    WebHttpClientSettings m_clientBase;
    DouyinImportContext *m_douyin;
    TikTokImportContext *m_tikTok;
    XiaohongshuImportContext *m_xiaohongshu;
};

WebHttpClientSettings withClock(WebHttpClientSettings settings, Clock &clock)
{
    settings.clock = &clock;
    return settings;
}

} // namespace

ShortVideoWiring::ShortVideoWiring(Clock &clock, WebHttpClientSettings clientBase,
                                   DouyinHosts hosts, PreferencesStore *preferences,
                                   ProductEventCapture capture)
    : m_douyin(clock, withClock(clientBase, clock), std::move(hosts))
    , m_tikTok(clock, preferences, withClock(clientBase, clock))
    , m_xiaohongshu(withClock(clientBase, clock), std::move(capture))
    , m_extraction(std::make_unique<DeviceShortVideoExtraction>(clock, clientBase, m_douyin,
                                                                m_tikTok, m_xiaohongshu))
    , m_mixSource(std::make_shared<DouyinMixImport>(m_douyin))
{}

ShortVideoWiring::~ShortVideoWiring() = default;

} // namespace velmo
