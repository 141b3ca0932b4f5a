#include "shared/repository/config_repository.h"

#include "core/async/time_limit.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace config_repository_detail {

QStringList clientNames(const json::Value &data)
{
    return json::FromJson<QStringList>::read(data, "data");
}

// A YouTube configuration request: the caller's token cancels the request's own token, the
// request gets the time limit in all, and the own token is cancelled whatever the outcome, so a
// request still running after the limit is aborted. A cancelled caller's token wins over any
// answer; otherwise every failure gives nothing.
template<typename T>
QCoro::Task<std::optional<T>> youtubeConfig(ApiClient &client, QString path, ApiParse<T> parse,
                                            std::optional<CancelToken> callerToken)
{
    throwIfCancelled(callerToken);
    const CancelToken ownToken;
    const CancelOnExit completed{ownToken};
    CancelRegistration link;
    if (callerToken)
        link = callerToken->onCancel([ownToken] { ownToken.cancel(); });

    std::optional<ApiResult<T>> answer;
    try {
        GetOptions options;
        options.cancelToken = ownToken;
        answer = co_await withTimeLimit(
            client.clock(), ConfigRepository::kYoutubeConfigTimeLimit,
            client.get<T>(std::move(path), std::move(parse), std::move(options)));
    } catch (const std::exception &) {
        answer.reset();
    }
    throwIfCancelled(callerToken);
    if (!answer || answer->isFailure())
        co_return std::nullopt;
    co_return answer->data();
}

} // namespace config_repository_detail

using config_repository_detail::youtubeConfig;

QCoro::Task<QList<LanguageConfig>> ConfigRepository::getLanguageConfig() const
{
    const auto result = co_await client().get<QList<LanguageConfig>>(path(u"/learn-language"),
                                                                     parse::list<LanguageConfig>());
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to get language select config"));
    co_return result.data();
}

QCoro::Task<QList<LanguageSelectConfig>> ConfigRepository::getLanguageSelectConfig() const
{
    const auto result = co_await client().get<QList<LanguageSelectConfig>>(
        path(u"/language-select"), parse::list<LanguageSelectConfig>());
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to get language config"));
    co_return result.data();
}

QCoro::Task<std::optional<ExpressionCatalog>> ConfigRepository::getExpressionCatalog() const
{
    try {
        const auto result = co_await client().get<std::optional<ExpressionCatalog>>(
            path(u"/expression-catalog"), parse::recordOrNothing<ExpressionCatalog>());
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LinkImportConfig>>
ConfigRepository::getLinkImportConfig(std::optional<CancelToken> cancelToken) const
{
    try {
        GetOptions options;
        options.cancelToken = std::move(cancelToken);
        const auto result = co_await client().get<std::optional<LinkImportConfig>>(
            path(u"/link-import"), parse::recordOrNothing<LinkImportConfig>(), std::move(options));
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QStringList>> ConfigRepository::getYoutubeClients(bool audioOnly) const
{
    std::optional<QStringList> names = co_await youtubeConfig<QStringList>(
        client(), path(audioOnly ? u"/yt-audio-clients" : u"/yt-clients"),
        &config_repository_detail::clientNames, std::nullopt);
    if (names && names->isEmpty())
        co_return std::nullopt;
    co_return names;
}

QCoro::Task<std::optional<YoutubeDownloadPolicy>>
ConfigRepository::getYoutubeDownloadPolicy(std::optional<CancelToken> cancelToken) const
{
    return youtubeConfig<YoutubeDownloadPolicy>(client(), path(u"/youtube-download-policy"),
                                                parse::record<YoutubeDownloadPolicy>(),
                                                std::move(cancelToken));
}

} // namespace velmo

namespace velmo {

QCoro::Task<QString> ConfigRepository::getYoutubeApiKey() const
{
    const auto result =
        co_await client().get<json::Object>(path(u"/youtube-api-key"), parse::rawObject());
    if (result.isFailure())
        co_return QString();
    const json::Value data(result.data());
    co_return json::ObjectReader(data, "data").valueOr<QString>("apiKey", QString());
}

QCoro::Task<MediaFileTypeConfig> ConfigRepository::getMediaFileTypeConfig() const
{
    try {
        const auto result = co_await client().get<MediaFileTypeConfig>(
            path(u"/media-file-types"), parse::record<MediaFileTypeConfig>());
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return MediaFileTypeConfig::builtIn();
}

QCoro::Task<std::optional<WeComConfig>> ConfigRepository::getWeComConfig() const
{
    try {
        const auto result = co_await client().get<std::optional<WeComConfig>>(
            path(u"/wecom"), parse::recordOrNothing<WeComConfig>());
        if (result.isSuccess())
            co_return result.data();
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

QCoro::Task<TranscriptionAudioConfig> ConfigRepository::getTranscriptionAudioConfig() const
{
    try {
        const std::optional<ApiResult<TranscriptionAudioConfig>> answer = co_await withTimeLimit(
            client().clock(), kTranscriptionAudioTimeLimit,
            client().get<TranscriptionAudioConfig>(path(u"/transcription-audio"),
                                                   parse::record<TranscriptionAudioConfig>()));
        if (answer && answer->isSuccess())
            co_return answer->data();
    } catch (const std::exception &) {
    }
    co_return TranscriptionAudioConfig();
}

QCoro::Task<YoutubeAudioSelectionResult>
ConfigRepository::rankYoutubeAudioCandidates(CancelToken cancelToken,
                                             QList<YoutubeAudioCandidateMetadata> candidates,
                                             QStringList languageHints, QString videoId) const
{
    json::Array candidateArray;
    candidateArray.reserve(size_t(candidates.size()));
    for (const YoutubeAudioCandidateMetadata &candidate : candidates)
        candidateArray.emplace_back(candidate.toJson());
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"videoId", json::fromQString(videoId)},
                     {"languageHints", repository_parse::textList(languageHints)},
                     {"candidates", std::move(candidateArray)}});
    options.cancelToken = cancelToken;
    const auto result = co_await client().post<YoutubeAudioSelectionResult>(
        path(u"/yt-audio-candidates/rank"), parse::record<YoutubeAudioSelectionResult>(),
        std::move(options));
    throwIfCancelled(cancelToken);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to rank YouTube audio candidates"));
}

} // namespace velmo
