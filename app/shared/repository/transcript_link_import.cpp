// The link import of the transcript repository: the server's own imports, the device-side
// short-video extraction with the server as fallback, and the Douyin signing and page parsing the
// device asks of the server.

#include "shared/repository/config_repository.h"
#include "shared/repository/helper_repository.h"
#include "shared/repository/repository_parse.h"
#include "shared/repository/transcript_repository.h"

#include <algorithm>

namespace velmo {

namespace link_import_detail {

const QString &pausedMessage()
{
    static const QString message = QStringLiteral("该平台链接导入已暂停");
    return message;
}

// What the attempts of one import share; they may outlive the repository that started them.
struct ImportContext
{
    ApiClient *client = nullptr;
    QString prefix;
    ShortVideoExtraction *extraction = nullptr;
    QString link;
    // The existing transcript id, when in effect.
    std::optional<qint64> existingTranscriptId;

    QString path(QStringView suffix) const { return prefix + suffix; }
    void putExistingId(QueryParameters &query) const
    {
        if (existingTranscriptId)
            query["existingTranscriptId"] = *existingTranscriptId;
    }
};

using Context = std::shared_ptr<const ImportContext>;

[[noreturn]] void throwMessageOr(const std::optional<ApiFailure> &failure, const QString &fallback)
{
    if (failure && !failure->message.isEmpty())
        throw PlainException(failure->message);
    throw PlainException(fallback);
}

std::optional<ApiFailure> failureOf(const auto &result)
{
    if (const ApiFailure *failure = result.failureValue())
        return *failure;
    return std::nullopt;
}

// Server-hosted media: only a media resource the server manages is read.
LinkImportResponse readServerMedia(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    const std::optional<QString> resourceType = in.optional<QString>("resourceType");
    const std::optional<bool> serverManaged = in.optional<bool>("serverManaged");
    if (resourceType != QStringLiteral("media") || serverManaged != true)
        throw json::FormatError("Unsupported server media response");
    return LinkImportResponse::fromJson(data);
}

DouyinSignedDetail readSignedDetail(const json::Value &data, const QString &requestUserAgent)
{
    const json::ObjectReader in(data, "data");
    DouyinSignedDetail detail;
    detail.signedUrl = in.required<QString>("signedUrl");
    // The server's signature query key when it names no signer.
    detail.signer = in.optional<QString>("signer").value_or(QStringLiteral("a_bogus"));
    detail.userAgent = in.optional<QString>("userAgent").value_or(requestUserAgent);
    detail.msToken = in.optional<QString>("msToken");
    return detail;
}

ApiParse<std::optional<DouyinSignedDetail>> signedDetailParse(const QString &requestUserAgent)
{
    return [requestUserAgent](const json::Value &data) {
        return std::optional<DouyinSignedDetail>(readSignedDetail(data, requestUserAgent));
    };
}

ApiParse<std::optional<LinkImportResponse>> serverMediaParse()
{
    return [](const json::Value &data) { return std::optional(readServerMedia(data)); };
}

PostOptions postBody(json::Object body, const std::optional<CancelToken> &token)
{
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    options.cancelToken = token;
    return options;
}

QCoro::Task<DouyinSignedDetail> signDetail(Context context, std::optional<CancelToken> token,
                                           QString videoId, QString userAgent,
                                           std::optional<QString> msToken)
{
    json::Object body;
    body["videoId"] = json::fromQString(videoId);
    body["userAgent"] = json::fromQString(userAgent);
    if (msToken && !msToken->isEmpty())
        body["msToken"] = json::fromQString(*msToken);
    const auto result = co_await context->client->post<std::optional<DouyinSignedDetail>>(
        context->path(u"/link/import/douyin-sign"), signedDetailParse(userAgent),
        postBody(std::move(body), token));
    throwIfCancelled(token);
    if (result.isSuccess() && result.data() && !result.data()->signedUrl.isEmpty())
        co_return *result.data();
    throwMessageOr(failureOf(result), QStringLiteral("抖音签名失败"));
}

QCoro::Task<LinkImportResponse> parseArtifact(Context context, DouyinPageArtifact artifact,
                                              std::optional<CancelToken> token)
{
    json::Object body;
    body["sourceUrl"] = json::fromQString(artifact.sourceUrl);
    body["resolvedUrl"] = json::fromQString(artifact.resolvedUrl);
    body["html"] = json::fromQString(artifact.html);
    if (artifact.detailProbe)
        body["detailProbe"] = *artifact.detailProbe;
    const auto result = co_await context->client->post<std::optional<LinkImportResponse>>(
        context->path(u"/link/import/douyin-artifact"),
        parse::recordOrNothing<LinkImportResponse>(), postBody(std::move(body), token));
    throwIfCancelled(token);
    if (const ApiFailure *failure = result.failureValue()) {
        const QString message =
            failure->message.isEmpty() ? QStringLiteral("抖音页面解析失败") : failure->message;
        const bool refused = failure->code == QStringLiteral("LINK_IMPORT_DISABLED") ||
                             failure->code == QStringLiteral("DOUYIN_ARTIFACT_INVALID") ||
                             failure->statusCode == 401 || failure->statusCode == 403;
        if (refused)
            throw PlainException(message);
        throw DouyinRemoteParseFallbackException(message);
    }
    if (!result.data())
        throw DouyinRemoteParseFallbackException(QStringLiteral("抖音解析接口未返回数据"));
    co_return *result.data();
}

ShortVideoExtraction::DouyinDetailSigner detailSigner(const Context &context,
                                                      const std::optional<CancelToken> &token)
{
    return [context, token](QString videoId, QString userAgent, std::optional<QString> msToken) {
        return signDetail(context, token, std::move(videoId), std::move(userAgent),
                          std::move(msToken));
    };
}

ShortVideoExtraction::DouyinArtifactParser artifactParser(const Context &context,
                                                          const std::optional<CancelToken> &token)
{
    return [context, token](DouyinPageArtifact artifact) {
        return parseArtifact(context, std::move(artifact), token);
    };
}

// Closes the attempt's client however the attempt ends.
class ClientCloser
{
public:
    explicit ClientCloser(ShortVideoHttpClient *client)
        : m_client(client)
    {}
    ClientCloser(const ClientCloser &) = delete;
    ClientCloser &operator=(const ClientCloser &) = delete;
    ~ClientCloser()
    {
        if (m_client)
            m_client->close(true);
    }

private:
    ShortVideoHttpClient *m_client;
};

QCoro::Task<LinkImportResponse> deviceAttempt(Context context, LinkImportType platform,
                                              std::optional<CancelToken> token,
                                              bool withArtifactParser)
{
    std::unique_ptr<ShortVideoHttpClient> client;
    if (token)
        client = context->extraction->makeHttpClient(*token);
    const ClientCloser closer(client.get());
    if (platform == LinkImportType::xiaohongshu)
        co_return co_await context->extraction->parseXiaohongshu(client.get(), context->link);
    ShortVideoExtraction::DouyinDetailSigner signer = detailSigner(context, token);
    std::optional<ShortVideoExtraction::DouyinArtifactParser> parser;
    if (withArtifactParser)
        parser = artifactParser(context, token);
    co_return co_await context->extraction->parseDouyin(client.get(), token, context->link,
                                                        std::move(signer), std::move(parser));
}

QCoro::Task<LinkImportResponse> shortVideoServerAttempt(Context context, CancelToken token,
                                                        std::chrono::microseconds timeLeft)
{
    const qint64 wholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(timeLeft).count();
    GetOptions options;
    options.queryParameters["url"] = json::fromQString(context->link);
    options.queryParameters["timeoutMs"] = std::clamp<qint64>(wholeMs, 1, 20000);
    context->putExistingId(options.queryParameters);
    options.cancelToken = token;
    const auto result = co_await context->client->get<std::optional<LinkImportResponse>>(
        context->path(u"/link/import/short-video"), parse::recordOrNothing<LinkImportResponse>(),
        std::move(options));
    throwIfCancelled(token);
    if (result.isSuccess() && result.data() && !result.data()->mediaUrl.isEmpty())
        co_return *result.data();
    throwMessageOr(failureOf(result), QStringLiteral("视频解析失败，请重试"));
}

// True when the device attempt's error goes to the caller without a server attempt: a video
// that is gone (unless an existing transcript is re-imported) or an image-and-text note.
bool keepsDeviceError(std::exception_ptr error, bool hasExistingTranscript)
{
    try {
        std::rethrow_exception(error);
    } catch (const ShortVideoItemUnavailableException &) {
        return !hasExistingTranscript;
    } catch (const std::exception &other) {
        const QString text = exceptionText(other);
        return text.contains(QStringLiteral("图文笔记")) ||
               text.contains(QStringLiteral("图文暂不支持"));
    } catch (...) {
        return false;
    }
}

// The attempts the runner is handed. Made here, outside the coroutines: a lambda held in a
// coroutine's frame trips GCC's linkage warning.
ShortVideoExtraction::DeviceAttempt runnerDeviceAttempt(const Context &context,
                                                        LinkImportType platform)
{
    return [context, platform](CancelToken token) {
        return deviceAttempt(context, platform, std::move(token), false);
    };
}

ShortVideoExtraction::NoFallbackTest noFallbackTest(const Context &context)
{
    const bool hasExisting = context->existingTranscriptId.has_value();
    return [hasExisting](std::exception_ptr error) { return keepsDeviceError(error, hasExisting); };
}

ShortVideoExtraction::ServerAttempt serverAttempt(const Context &context)
{
    return [context](CancelToken token, std::chrono::microseconds timeLeft) {
        return shortVideoServerAttempt(context, std::move(token), timeLeft);
    };
}

QCoro::Task<std::optional<LinkImportResponse>> importServerMedia(Context context)
{
    GetOptions options;
    options.queryParameters["url"] = json::fromQString(context->link);
    context->putExistingId(options.queryParameters);
    const auto result = co_await context->client->get<std::optional<LinkImportResponse>>(
        context->path(u"/link/import/server-media"), serverMediaParse(), std::move(options));
    if (const ApiFailure *failure = result.failureValue();
        failure && failure->code == QStringLiteral("SERVER_MEDIA_IMPORT_PAUSED"))
        throw ServerMediaImportPausedException();
    if (result.isSuccess() && result.data())
        co_return result.data();
    throwMessageOr(failureOf(result), QStringLiteral("Failed to import media"));
}

QCoro::Task<std::optional<LinkImportResponse>> importThroughServer(Context context)
{
    GetOptions options;
    options.queryParameters["url"] = json::fromQString(context->link);
    options.queryParameters["preferTranscriptionAudio"] = "true";
    context->putExistingId(options.queryParameters);
    const auto result = co_await context->client->get<std::optional<LinkImportResponse>>(
        context->path(u"/link/import"), parse::recordOrNothing<LinkImportResponse>(),
        std::move(options));
    if (const ApiFailure *failure = result.failureValue()) {
        // The screens map the codes to their own texts.
        if (failure->code && !failure->code->isEmpty())
            throw PlainException(*failure->code);
        throwMessageOr(*failure, QStringLiteral("Failed to import link"));
    }
    co_return result.data();
}

QCoro::Task<LinkImportResponse> importTikTok(Context context,
                                             std::optional<LinkImportConfig> config, bool reimport)
{
    if (!reimport && config && !config->allowsImportType(QStringLiteral("tiktok")))
        throw PlainException(pausedMessage());
    ShortVideoExtraction &extraction = *context->extraction;
    if (config && config->tiktokHeaders) {
        extraction.configureTikTokHeaderTemplates(config->tiktokHeaders->mediaRequestHeaders,
                                                  config->tiktokHeaders->pageRequestHeaders);
    }
    LinkImportResponse response = co_await extraction.parseTikTok(context->link);
    extraction.cacheTikTokMediaHeaders(response);
    co_return response;
}

QCoro::Task<LinkImportResponse> importShortVideo(Context context, LinkImportType platform,
                                                 std::optional<LinkImportConfig> config,
                                                 bool isNewImport)
{
    ShortVideoExtraction &extraction = *context->extraction;
    const LinkImportConfig effective = config.value_or(LinkImportConfig());
    if (platform == LinkImportType::douyin) {
        if (effective.douyinHeaders) {
            extraction.configureDouyinHeaderTemplates(effective.douyinHeaders->mediaRequestHeaders,
                                                      effective.douyinHeaders->pageRequestHeaders);
        }
        extraction.setDouyinPlaybook(effective.douyinPlaybook);
    } else if (effective.xiaohongshuHeaders) {
        extraction.configureXiaohongshuHeaderTemplates(
            effective.xiaohongshuHeaders->mediaRequestHeaders,
            effective.xiaohongshuHeaders->mobilePageRequestHeaders,
            effective.xiaohongshuHeaders->pcPageRequestHeaders);
    }
    if (!config || !config->shortVideoExecution)
        co_return co_await deviceAttempt(context, platform, std::nullopt, true);

    const QString name = linkImportTypeName(platform);
    const QString mode =
        config->shortVideoExecution->value(name).value_or(QStringLiteral("device-first"));
    const bool allowed = config->allowsImportType(name);
    ShortVideoExtraction::DeviceAttempt device = runnerDeviceAttempt(context, platform);
    bool useRunner = allowed;
    if (isNewImport) {
        if (!allowed)
            throw PlainException(pausedMessage());
    } else {
        useRunner = mode != QStringLiteral("disabled") &&
                    (allowed || context->existingTranscriptId.has_value());
    }
    if (!useRunner)
        co_return co_await extraction.runDeviceOnly(CancelToken(), std::move(device));
    co_return co_await extraction.run(mode, std::move(device), noFallbackTest(context),
                                      serverAttempt(context));
}

} // namespace link_import_detail

using namespace link_import_detail;

QCoro::Task<std::optional<LinkImportResponse>>
TranscriptRepository::linkImport(QString link, LinkImportOptions options) const
{
    // Everything an attempt needs is taken now: the attempts may outlive this object.
    std::unique_ptr<ShortVideoExtraction> ownExtraction;
    ShortVideoExtraction *extraction = m_extraction;
    if (!extraction) {
        ownExtraction = makeServerOnlyShortVideoExtraction();
        extraction = ownExtraction.get();
    }
    const bool reimport = options.forExistingContent && !options.forNewImport;
    auto shared = std::make_shared<ImportContext>();
    shared->client = &client();
    shared->prefix = prefix();
    shared->extraction = extraction;
    shared->link = link;
    if (reimport)
        shared->existingTranscriptId = options.existingTranscriptId;
    const Context context = shared;
    ApiClient &apiClient = client();

    LinkImportType platform = LinkImportType::other;
    if (options.platform)
        platform = *options.platform;
    else
        platform = co_await HelperRepository(apiClient).getLinkImportType(link);
    switch (platform) {
    case LinkImportType::serverMedia:
        co_return co_await importServerMedia(context);
    case LinkImportType::tiktok:
    case LinkImportType::douyin:
    case LinkImportType::xiaohongshu:
        break;
    default:
        co_return co_await importThroughServer(context);
    }
    std::optional<LinkImportConfig> config = std::move(options.linkImportConfig);
    if (!config)
        config = co_await ConfigRepository(apiClient).getLinkImportConfig();
    if (platform == LinkImportType::tiktok)
        co_return co_await importTikTok(context, std::move(config), reimport);
    co_return co_await importShortVideo(context, platform, std::move(config), !reimport);
}

QCoro::Task<DouyinSignedDetail>
TranscriptRepository::signDouyinDetail(std::optional<CancelToken> cancelToken, QString videoId,
                                       QString userAgent, std::optional<QString> msToken) const
{
    auto context = std::make_shared<ImportContext>();
    context->client = &client();
    context->prefix = prefix();
    return signDetail(std::move(context), std::move(cancelToken), std::move(videoId),
                      std::move(userAgent), std::move(msToken));
}

QCoro::Task<LinkImportResponse>
TranscriptRepository::parseDouyinArtifact(DouyinPageArtifact artifact,
                                          std::optional<CancelToken> cancelToken) const
{
    auto context = std::make_shared<ImportContext>();
    context->client = &client();
    context->prefix = prefix();
    return parseArtifact(std::move(context), std::move(artifact), std::move(cancelToken));
}

} // namespace velmo
