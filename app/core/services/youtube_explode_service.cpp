#include "core/services/youtube_explode_service.h"

#include "core/async/time_limit.h"
#include "core/services/transcript_diagnostics_service.h"
#include "core/services/youtube_extract_failure_report.h"
#include "core/utils/record_hash.h"
#include "shared/repository/config_repository.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QLoggingCategory>
#include <QUrlQuery>

#include <algorithm>

Q_LOGGING_CATEGORY(lcYoutubeExplodeService, "YoutubeExplodeService")

namespace velmo {

VELMO_RECORD_HASH(YoutubeProxyTestResult)

using namespace std::chrono_literals;

namespace youtube_explode_detail {

// One manifest request's own HTTP client and YouTube client, kept alive by the request that uses
// them even when its caller has stopped waiting.
struct ManifestRequest
{
    ManifestRequest(std::unique_ptr<WebHttpClient> web, const YoutubeRequestHosts &hosts,
                    const QUrl &endpoint)
        : http(std::move(web), hosts)
        , client(http, endpoint)
    {}

    YoutubeRejectingHttpClient http;
    YoutubeClient client;
};

QCoro::Task<YoutubeStreamManifest> fetchManifest(std::shared_ptr<ManifestRequest> request,
                                                 QString videoId, YoutubeClientProfile profile)
{
    YoutubeStreamManifest manifest = co_await request->client.getManifest(videoId, profile);
    co_return manifest;
}

QCoro::Task<YoutubeVideoMetadata> fetchMetadata(std::shared_ptr<ManifestRequest> request,
                                                QString videoId)
{
    YoutubeVideoMetadata metadata = co_await request->client.getVideoMetadata(videoId);
    co_return metadata;
}

QCoro::Task<WebResponse> sendProbe(std::shared_ptr<WebHttpClient> client, WebRequest request)
{
    WebResponse response = co_await client->send(std::move(request));
    co_return response;
}

bool isLibraryError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const YoutubeExplodeException &) {
        return true;
    } catch (...) {
    }
    return false;
}

bool isUnplayableError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VideoUnplayableException &) {
        return true;
    } catch (...) {
    }
    return false;
}

bool isStandardException(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &) {
        return true;
    } catch (...) {
    }
    return false;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &timeout) {
        return timeout.toString();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

QString proxySourceName(YoutubeProxySource source)
{
    switch (source) {
    case YoutubeProxySource::lab:
        return QStringLiteral("lab");
    case YoutubeProxySource::system:
        return QStringLiteral("system");
    case YoutubeProxySource::none:
        break;
    }
    return QStringLiteral("none");
}

QString operationLabel(const QString &operation)
{
    if (operation == QLatin1String("audio_manifest"))
        return QStringLiteral("音频导入");
    if (operation == QLatin1String("offline_manifest"))
        return QStringLiteral("离线视频下载");
    return QStringLiteral("在线播放");
}

bool isAvcVideoCodec(const QString &codec)
{
    return codec.toLower().startsWith(QLatin1String("avc1"));
}

QString codecsParameter(const QString &mimeType)
{
    static const QRegularExpression codecs(QStringLiteral("codecs\\s*=\\s*\"?([^\";]*)\"?"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = codecs.match(mimeType);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString describeStream(const YoutubeStreamInfo &stream)
{
    return stream.qualityLabel + QStringLiteral(", ") + QString::number(stream.width) +
           QLatin1Char('x') + QString::number(stream.height) + QStringLiteral(", ") +
           stream.container + QStringLiteral(", videoCodec=") + stream.videoCodec +
           QStringLiteral(", audioCodec=") + stream.audioCodec + QStringLiteral(", codecs=") +
           codecsParameter(stream.mimeType);
}

QList<YoutubeStreamInfo> withAddress(const QList<YoutubeStreamInfo> &streams)
{
    QList<YoutubeStreamInfo> usable;
    for (const YoutubeStreamInfo &stream : streams) {
        if (!stream.url.toString().isEmpty())
            usable.append(stream);
    }
    return usable;
}

void logInfo(const QString &line)
{
    qCInfo(lcYoutubeExplodeService).noquote() << line;
}

void logWarning(const QString &line)
{
    qCWarning(lcYoutubeExplodeService).noquote() << line;
}

QCoro::Task<QString> readyUrl(QString url)
{
    co_return url;
}

QString sanitizeText(const QString &text)
{
    return PersistedTranscriptDiagnostics::sanitize(text);
}

QStringList configuredNames(const std::optional<QStringList> &answer)
{
    return answer ? YoutubeExplodeService::resolveClients(*answer) : QStringList();
}

} // namespace youtube_explode_detail

namespace detail = youtube_explode_detail;

YoutubeExplodeService::YoutubeExplodeService(YoutubeExplodeEnvironment environment)
    : m_environment(std::move(environment))
{
    if (!m_environment.clock || !m_environment.proxies)
        throw std::invalid_argument("the YouTube stream service needs a clock and its proxies");
}

YoutubeExplodeService::~YoutubeExplodeService() = default;

std::chrono::nanoseconds YoutubeExplodeService::now() const
{
    return m_environment.clock->monotonic();
}

std::unique_ptr<WebHttpClient>
YoutubeExplodeService::createHttpClient(std::optional<YoutubeProxyConfig> config,
                                        std::chrono::milliseconds timeout) const
{
    WebHttpClientSettings settings = m_environment.httpSettings;
    if (!settings.clock)
        settings.clock = m_environment.clock;
    return m_environment.proxies->create(std::move(config), timeout, std::move(settings));
}

// Profile lists.

QCoro::Task<YoutubeExplodeService::Clients> YoutubeExplodeService::getConfiguredClients(bool audio)
{
    if (!m_environment.config)
        co_return Clients();
    std::optional<QStringList> answer;
    try {
        answer = co_await m_environment.config->getYoutubeClients(audio);
    } catch (...) {
    }
    co_return detail::configuredNames(answer);
}

QCoro::Task<YoutubeExplodeService::Clients> YoutubeExplodeService::getVideoPreferredClients()
{
    const Clients configured = co_await getConfiguredClients(false);
    co_return videoPreferredClients(configured.isEmpty() ? std::nullopt
                                                         : std::optional<QStringList>(configured));
}

QCoro::Task<YoutubeExplodeService::Clients> YoutubeExplodeService::getAudioPreferredClients()
{
    const Clients configured = co_await getConfiguredClients(true);
    co_return audioPreferredClients(configured.isEmpty() ? std::nullopt
                                                         : std::optional<QStringList>(configured));
}

QCoro::Task<YoutubeExplodeService::Clients> YoutubeExplodeService::getOfflineVideoPreferredClients()
{
    const Clients video = co_await getVideoPreferredClients();
    Clients offline{QStringLiteral("visionos")};
    for (const QString &name : video) {
        if (name != QLatin1String("visionos"))
            offline.append(name);
    }
    co_return offline;
}

YoutubeExplodeService::Clients YoutubeExplodeService::resolveClients(const QStringList &names)
{
    return resolveYoutubeClients(names);
}

QString YoutubeExplodeService::clientConfigName(const YoutubeClientProfile &profile)
{
    const YoutubeClientProfile *known = youtubeClientByConfigName(profile.configName);
    return known && *known == profile ? profile.configName : QStringLiteral("unknown");
}

QCoro::Task<YoutubeDownloadPolicy>
YoutubeExplodeService::getDownloadPolicy(std::optional<CancelToken> cancelToken,
                                         YoutubeDownloadTrace *trace)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<YoutubeDownloadPolicy> remote;
    if (m_environment.config) {
        remote = co_await withCancellation(
            m_environment.config->getYoutubeDownloadPolicy(cancelToken), cancelToken);
        alive.throwIfGone();
    }
    if (remote && !resolveClients(remote->audioClients).isEmpty() &&
        !resolveClients(remote->offlineVideoClients).isEmpty()) {
        if (trace)
            trace->policy(*remote, QStringLiteral("remote"));
        co_return *remote;
    }
    YoutubeDownloadPolicy fallback;
    fallback.audioClients = co_await withCancellation(getAudioPreferredClients(), cancelToken);
    alive.throwIfGone();
    fallback.offlineVideoClients =
        co_await withCancellation(getOfflineVideoPreferredClients(), cancelToken);
    alive.throwIfGone();
    fallback.maxDownloadClients = 2;
    if (trace)
        trace->policy(fallback, QStringLiteral("legacy_fallback"));
    co_return fallback;
}

bool YoutubeExplodeService::samePolicy(const YoutubeDownloadPolicy &a,
                                       const YoutubeDownloadPolicy &b)
{
    return a.audioClients == b.audioClients && a.offlineVideoClients == b.offlineVideoClients &&
           a.blockedStreamTags == b.blockedStreamTags &&
           a.maxDownloadClients == b.maxDownloadClients;
}

void YoutubeExplodeService::throwIfCancelled(const std::function<bool()> &isCancelled)
{
    if (isCancelled && isCancelled())
        throw YoutubeOfflineVideoDownloadCancelled();
}

// The manifest of one profile.

QCoro::Task<YoutubeStreamManifest>
YoutubeExplodeService::loadStreamManifest(QString videoId, QString client,
                                          std::optional<CancelToken> cancelToken,
                                          std::chrono::milliseconds limit)
{
    const YoutubeClientProfile *profile = youtubeClientByConfigName(client);
    if (!profile)
        throw YoutubeExplodeException(QStringLiteral("Unknown YouTube client ") + client);
    auto request = std::make_shared<detail::ManifestRequest>(
        createHttpClient(std::nullopt, kManifestConnectionTimeout), m_environment.hosts,
        m_environment.playerEndpoint);
    if (cancelToken && cancelToken->isCancelled()) {
        request->http.close();
        cancelToken->throwIfCancelled();
    }
    std::optional<YoutubeStreamManifest> manifest;
    std::exception_ptr failure;
    try {
        manifest = co_await withCancellation(
            withTimeLimit(*m_environment.clock, limit,
                          detail::fetchManifest(request, videoId, *profile)),
            cancelToken);
        if (!manifest) {
            throw TimeoutError(QStringLiteral("The stream manifest of ") + client +
                                   QStringLiteral(" did not arrive in time"),
                               limit);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<YoutubeRequestLimitException> rejection = request->http.rejection();
    // Aborts a request still running after a time-out or a cancellation.
    request->http.close();
    if (failure) {
        if (rejection && !(cancelToken && cancelToken->isCancelled()))
            throw YoutubeRequestLimitException(*rejection);
        std::rethrow_exception(failure);
    }
    YoutubeStreamManifest result = std::move(*manifest);
    co_return result;
}

// The fallback loop.

QCoro::Task<bool> YoutubeExplodeService::attemptClient(QString videoId, QString client,
                                                       std::optional<CancelToken> cancelToken,
                                                       std::chrono::milliseconds limit,
                                                       QList<qint64> blocked,
                                                       detail::ManifestMatch match)
{
    const YoutubeStreamManifest full =
        co_await loadStreamManifest(videoId, client, cancelToken, limit);
    YoutubeStreamManifest kept;
    for (const YoutubeStreamInfo &stream : full.streams) {
        if (!blocked.contains(qint64(stream.itag)))
            kept.streams.append(stream);
    }
    co_return match(kept, *youtubeClientByConfigName(client));
}

std::function<QCoro::Task<bool>()> YoutubeExplodeService::boundAttempt(
    QString videoId, QString client, std::optional<CancelToken> cancelToken,
    std::chrono::milliseconds limit, QList<qint64> blocked, detail::ManifestMatch match)
{
    return [this, videoId, client, cancelToken, limit, blocked, match] {
        return attemptClient(videoId, client, cancelToken, limit, blocked, match);
    };
}

namespace youtube_explode_detail {

bool notFound(const bool &found)
{
    return !found;
}

} // namespace youtube_explode_detail

QCoro::Task<void> YoutubeExplodeService::tryClientsMatching(
    Clients clients, QString label, QString failureEvent, QString errorMessage, QString operation,
    std::chrono::milliseconds overallBudget, detail::ManifestMatch match, QString videoId,
    YoutubeTryClientsOptions options)
{
    const LifetimeToken alive = m_lifetime.token();
    const QString opLabel = detail::operationLabel(operation);
    const std::chrono::nanoseconds started = now();
    const std::optional<CancelToken> &token = options.cancelToken;
    YoutubeDownloadTrace *trace = options.trace;
    QStringList outcomes;
    std::exception_ptr lastError;
    const qsizetype n = clients.size();
    for (qsizetype index = 0; index < n; ++index) {
        const QString client = clients.at(index);
        const QString position = QString::number(index + 1) + QLatin1Char('/') + QString::number(n);
        if (token)
            token->throwIfCancelled();
        const QString display = youtubeClientDisplayName(client);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - started);
        const std::chrono::milliseconds remaining = overallBudget - elapsed;
        if (remaining <= 0ms) {
            if (!lastError) {
                lastError = std::make_exception_ptr(TimeoutError(errorMessage, overallBudget));
                if (trace)
                    trace->recordFailure(lastError, std::nullopt, QStringLiteral("manifest"));
            }
            outcomes.append(QStringLiteral("budget_exhausted@") + position);
            detail::logInfo(label + QStringLiteral(" 获取超出整体预算，停止尝试剩余客户端"));
            break;
        }
        detail::logInfo(QStringLiteral("[") + opLabel + QStringLiteral("] 正在通过客户端 ") +
                        display + QStringLiteral(" 获取媒体流清单 (") + position +
                        QStringLiteral(")"));
        const std::chrono::milliseconds limit = std::min(remaining, options.perClientTimeout);
        bool found = false;
        std::exception_ptr failure;
        try {
            if (trace) {
                YoutubeDownloadTrace::StageOptions stage;
                stage.client = client;
                found = co_await trace->run<bool>(
                    QStringLiteral("manifest"),
                    boundAttempt(videoId, client, token, limit, options.blockedStreamTags, match),
                    stage, &detail::notFound);
            } else {
                found = co_await attemptClient(videoId, client, token, limit,
                                               options.blockedStreamTags, match);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        alive.throwIfGone();
        if (!failure && found)
            co_return;
        if (!failure) {
            lastError = std::make_exception_ptr(YoutubeExplodeException(errorMessage));
            outcomes.append(display + QStringLiteral(":empty"));
            detail::logInfo(QStringLiteral("[") + opLabel + QStringLiteral("] 客户端 ") + display +
                            QStringLiteral(" 的清单中未找到所需媒体流"));
            continue;
        }
        lastError = failure;
        if (detail::isLibraryError(failure)) {
            const QString message = youtubeErrorMessage(failure);
            const QString lower = message.toLower();
            const QString code = lower.contains(QLatin1String("timed out")) ||
                                         lower.contains(QLatin1String("timeout"))
                                     ? QStringLiteral("yt:timeout")
                                     : QStringLiteral("yt:") + youtubeFailureType(failure);
            outcomes.append(display + QLatin1Char(':') + code);
            const QString hint =
                operation == QLatin1String("audio_manifest") && detail::isUnplayableError(failure)
                    ? QStringLiteral("音频也需要先获取视频的播放信息，该客户端未返回可用媒体流。")
                    : QString();
            detail::logWarning(QStringLiteral("[") + opLabel + QStringLiteral("] 客户端 ") +
                               display + QStringLiteral(" 无法获取所需媒体流。") + hint +
                               QStringLiteral("\nYouTube 原始错误: ") + message);
        } else {
            if (token)
                token->throwIfCancelled();
            outcomes.append(display + QLatin1Char(':') + youtubeClassifyGenericError(failure));
            detail::logWarning(QStringLiteral("[") + opLabel + QStringLiteral("] 客户端 ") +
                               display + QStringLiteral(" 获取媒体流清单时发生异常: ") +
                               detail::errorText(failure));
        }
    }
    if (token)
        token->throwIfCancelled();
    // Reported without waiting: the caller gets the error first.
    reportExtractFailure(outcomes, failureEvent, lastError, operation, videoId);
    if (options.offlineManifest) {
        const std::exception_ptr offline =
            std::make_exception_ptr(YoutubeOfflineVideoDownloadException(
                false,
                QStringLiteral("无法获取 YouTube 视频流，已尝试可用客户端，请检查网络或稍后重试")));
        if (trace)
            trace->recordFailureSummary(offline);
        std::rethrow_exception(offline);
    }
    if (!lastError || !detail::isStandardException(lastError)) {
        const QString text = lastError ? detail::errorText(lastError) : errorMessage;
        lastError = std::make_exception_ptr(YoutubeExplodeException(text));
    }
    if (trace)
        trace->recordFailureSummary(lastError);
    std::rethrow_exception(lastError);
}

// The failure report.

QCoro::Task<void> YoutubeExplodeService::reportExtractFailure(QStringList outcomes, QString event,
                                                              std::exception_ptr lastError,
                                                              QString operation, QString videoId)
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        YoutubeExtractFailure failure;
        failure.outcomes = outcomes;
        failure.lastError = lastError;
        failure.operation = operation;
        failure.videoId = videoId;
        const YoutubeProxyConfig config = m_environment.proxies->getConfig();
        failure.proxyEnabled = config.enabled;
        failure.proxySource = detail::proxySourceName(
            m_environment.proxies->resolveProxySource(m_environment.webRoot));
        const json::Object properties =
            youtubeExtractFailureProperties(failure, &detail::sanitizeText);
        if (m_environment.capture)
            co_await m_environment.capture(event, properties);
    } catch (const std::exception &error) {
        if (alive) {
            detail::logWarning(QStringLiteral("上报 ") + event + QStringLiteral(" 事件出错: ") +
                               QString::fromUtf8(error.what()));
        }
    } catch (...) {
        detail::logWarning(QStringLiteral("上报 ") + event +
                           QStringLiteral(" 事件出错: unknown error"));
    }
}

// The playback address.

bool YoutubeExplodeService::preferMuxedStream(const YoutubeStreamInfo &a,
                                              const YoutubeStreamInfo &b)
{
    const bool avcA = detail::isAvcVideoCodec(a.videoCodec);
    const bool avcB = detail::isAvcVideoCodec(b.videoCodec);
    if (avcA != avcB)
        return avcA;
    const bool mp4A = a.container.toLower() == QLatin1String("mp4");
    const bool mp4B = b.container.toLower() == QLatin1String("mp4");
    if (mp4A != mp4B)
        return mp4A;
    const bool lowA = a.height <= 720;
    const bool lowB = b.height <= 720;
    if (lowA != lowB)
        return lowA;
    if (a.width != b.width)
        return a.width > b.width;
    return a.height > b.height;
}

std::optional<QString>
YoutubeExplodeService::selectPlaybackStream(const YoutubeStreamManifest &manifest, bool allowHls)
{
    if (allowHls) {
        QList<YoutubeStreamInfo> hls = detail::withAddress(manifest.hlsMuxed());
        if (!hls.isEmpty()) {
            std::stable_sort(hls.begin(), hls.end(), &preferMuxedStream);
            detail::logInfo(QStringLiteral("Selected YouTube HLS muxed video stream: ") +
                            detail::describeStream(hls.first()));
            return hls.first().url.toString();
        }
    }
    QList<YoutubeStreamInfo> muxed = detail::withAddress(manifest.muxed());
    if (muxed.isEmpty())
        return std::nullopt;
    std::stable_sort(muxed.begin(), muxed.end(), &preferMuxedStream);
    detail::logInfo(QStringLiteral("已选择 YouTube muxed 视频流: ") +
                    detail::describeStream(muxed.first()));
    return muxed.first().url.toString();
}

namespace youtube_explode_detail {

Extraction<QString> playbackExtraction(bool allowHls)
{
    return [allowHls](const YoutubeStreamManifest &manifest, const YoutubeClientProfile &) {
        return YoutubeExplodeService::selectPlaybackStream(manifest, allowHls);
    };
}

} // namespace youtube_explode_detail

void YoutubeExplodeService::dropExpiredPlaybackUrls(std::chrono::nanoseconds at)
{
    std::erase_if(m_playbackUrls,
                  [at](const PlaybackEntry &entry) { return entry.expiresAt <= at; });
}

QCoro::Task<QString>
YoutubeExplodeService::getBestMuxedVideoStreamUrl(QString videoId, bool allowHls,
                                                  std::chrono::milliseconds timeout)
{
    dropExpiredPlaybackUrls(now());
    const PlaybackKey key{videoId, allowHls};
    for (const PlaybackEntry &entry : m_playbackUrls) {
        if (entry.key == key) {
            detail::logInfo(QStringLiteral("Reusing resolved YouTube playback stream"));
            return detail::readyUrl(entry.url);
        }
    }
    return m_pendingPlayback.run(key, [this, videoId, allowHls, timeout] {
        return resolvePlaybackUrl(videoId, allowHls, timeout);
    });
}

QCoro::Task<QString> YoutubeExplodeService::resolvePlaybackUrl(QString videoId, bool allowHls,
                                                               std::chrono::milliseconds timeout)
{
    const LifetimeToken alive = m_lifetime.token();
    const Clients clients = co_await getVideoPreferredClients();
    alive.throwIfGone();
    YoutubeTryClientsOptions options;
    options.perClientTimeout = timeout;
    const QString url = co_await tryClients<QString>(
        clients, QStringLiteral("YouTube muxed 视频流"),
        QStringLiteral("youtube_video_extract_failed"),
        QStringLiteral("无法获取 YouTube muxed 视频流"), QStringLiteral("playback_muxed_stream"),
        kPlaybackBudget, detail::playbackExtraction(allowHls), videoId, std::move(options));
    alive.throwIfGone();
    const std::chrono::nanoseconds at = now();
    std::chrono::nanoseconds expiresAt = at + kPlaybackUrlLifetime;
    bool isNumber = false;
    const qint64 expire =
        QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("expire")).toLongLong(&isNumber);
    if (isNumber) {
        const qint64 wallNow = m_environment.clock->now().toMSecsSinceEpoch();
        const std::chrono::nanoseconds untilExpire =
            std::chrono::milliseconds(expire * 1000 - wallNow) - kPlaybackUrlExpiryMargin;
        expiresAt = std::min(expiresAt, at + untilExpire);
    }
    if (expiresAt > at)
        storePlaybackUrl(PlaybackEntry{{videoId, allowHls}, expiresAt, url}, at);
    co_return url;
}

void YoutubeExplodeService::storePlaybackUrl(PlaybackEntry entry, std::chrono::nanoseconds at)
{
    dropExpiredPlaybackUrls(at);
    std::erase_if(m_playbackUrls,
                  [&entry](const PlaybackEntry &held) { return held.key == entry.key; });
    if (int(m_playbackUrls.size()) >= kPlaybackUrlCacheSize)
        m_playbackUrls.erase(m_playbackUrls.begin());
    m_playbackUrls.push_back(std::move(entry));
}

void YoutubeExplodeService::invalidatePlaybackUrl(const QString &videoId, const QString &url)
{
    std::erase_if(m_playbackUrls, [&](const PlaybackEntry &entry) {
        return entry.key.first == videoId && entry.url == url;
    });
}

// Metadata and the proxy probe.

QCoro::Task<YoutubeVideoMetadata> YoutubeExplodeService::getVideoMetadata(QString videoId)
{
    const QString id = parseYoutubeVideoId(videoId).value_or(videoId);
    auto request = std::make_shared<detail::ManifestRequest>(
        createHttpClient(std::nullopt, kManifestConnectionTimeout), m_environment.hosts,
        m_environment.playerEndpoint);
    std::optional<YoutubeVideoMetadata> metadata;
    std::exception_ptr failure;
    try {
        metadata = co_await detail::fetchMetadata(request, id);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<YoutubeRequestLimitException> rejection = request->http.rejection();
    request->http.close();
    if (failure) {
        if (rejection)
            throw YoutubeRequestLimitException(*rejection);
        std::rethrow_exception(failure);
    }
    YoutubeVideoMetadata result = std::move(*metadata);
    co_return result;
}

QCoro::Task<YoutubeProxyTestResult>
YoutubeExplodeService::testConnectivity(YoutubeProxyConfig config)
{
    const std::chrono::nanoseconds started = now();
    YoutubeProxyTestResult result;
    std::shared_ptr<WebHttpClient> client;
    try {
        client = createHttpClient(config, kProbeTimeout);
        WebRequest request(m_environment.probeUrl);
        request.validateStatus = [](int) { return true; };
        const std::optional<WebResponse> response = co_await withTimeLimit(
            *m_environment.clock, kProbeTimeout, detail::sendProbe(client, std::move(request)));
        if (!response) {
            throw TimeoutError(QStringLiteral("No answer from YouTube"), kProbeTimeout);
        }
        result.success = response->statusCode >= 200 && response->statusCode <= 399;
        if (!result.success)
            result.error = QStringLiteral("HTTP ") + QString::number(response->statusCode);
    } catch (...) {
        result.success = false;
        result.error = detail::errorText(std::current_exception());
    }
    result.latency = std::chrono::duration_cast<std::chrono::milliseconds>(now() - started);
    if (client)
        client->close();
    co_return result;
}

} // namespace velmo
