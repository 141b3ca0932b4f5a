#include "features/player/services/media_playback_source_resolver.h"

#include "core/config/constant.h"
#include "core/player/media_player_error_handler.h"
#include "features/player/services/volatile_playback_url_resolver.h"
#include "shared/models/config/media_type.h"

#include <QFile>
#include <QFileInfo>

namespace velmo {

namespace {

QString trimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QString platformOf(const Transcript &transcript)
{
    return transcript.media ? trimmed(transcript.media->linkPlatform).toLower() : QString();
}

bool isType(const std::optional<QString> &type, const char *name)
{
    return type && *type == QLatin1String(name);
}

bool sourceNeedsVideo(const Transcript &transcript)
{
    return isType(transcript.type, "video") ||
           (transcript.media && (isType(transcript.media->type, "video") ||
                                 !trimmed(transcript.media->video).isEmpty()));
}

bool isLocalMediaVideo(const Transcript &transcript, const QString &path)
{
    if (sourceNeedsVideo(transcript))
        return true;
    if (detectMediaType(path, MediaFileTypeConfig::builtIn()) == MediaType::video)
        return true;
    const QString platform =
        transcript.media ? transcript.media->linkPlatform.value_or(QString()) : QString();
    return platform.contains(QLatin1String("douyin")) ||
           platform.contains(QLatin1String("xiaohongshu"));
}

VolatilePlaybackUrlResolver *sharedOr(VolatilePlaybackUrlResolver *resolver)
{
    if (resolver)
        return resolver;
    return VolatilePlaybackUrlResolver::hasInstance() ? &VolatilePlaybackUrlResolver::instance()
                                                      : nullptr;
}

} // namespace

bool MediaPlaybackSourceResolver::isReadableLocalFile(const QString &path)
{
    try {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile() || info.size() <= 0)
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        return file.read(1).size() == 1;
    } catch (...) {
        return false;
    }
}

bool MediaPlaybackSourceResolver::requiresSubtitleAudioSource(const Transcript &transcript)
{
    if (transcript.status != TranscriptStatus::succeeded || !transcript.media)
        return false;
    const TranscriptMedia &media = *transcript.media;
    const QString platform = platformOf(transcript);
    const std::optional<ContentEpisode> &episode = transcript.contentEpisode;
    if (sourceNeedsVideo(transcript) || isType(transcript.type, "youtube") ||
        isType(media.type, "youtube") || hasText(media.youtubeVideoId) ||
        hasText(media.bilibiliVideoId) || media.baiduNetdiskFileId ||
        platform == QLatin1String("youtube") || platform == QLatin1String("bilibili") ||
        (!media.serverManaged && VolatilePlaybackUrlResolver::supportsPlatform(platform)) ||
        (episode && hasText(episode->videoUrl)))
        return false;

    const bool audioLike =
        hasText(media.applePodcastUrl) || platform == QLatin1String("apple-podcast") ||
        isType(transcript.type, "audio") || isType(media.type, "audio") ||
        (episode && (hasText(episode->audioUrl) || hasText(episode->originalAudioUrl) ||
                     hasText(episode->opusUrl)));
    const bool remote =
        media.serverManaged || transcript.isRemoteSource() || episode ||
        !trimmed(media.linkMediaUrl).isEmpty() || platform == QLatin1String("direct") ||
        platform == QLatin1String("spotify") || platform == QLatin1String("apple-podcast");
    return audioLike && remote;
}

std::optional<QString>
MediaPlaybackSourceResolver::subtitleAudioUrlForTranscript(const Transcript &transcript)
{
    if (!requiresSubtitleAudioSource(transcript))
        return std::nullopt;
    return transcript.playbackAudioUrl();
}

QStringList MediaPlaybackSourceResolver::remoteAudioUrlsForTranscript(const Transcript &transcript)
{
    QStringList urls;
    if (!transcript.media)
        return urls;
    const TranscriptMedia &media = *transcript.media;
    if (requiresSubtitleAudioSource(transcript)) {
        if (const std::optional<QString> subtitle = subtitleAudioUrlForTranscript(transcript);
            subtitle && !subtitle->isEmpty())
            urls.append(*subtitle);
        if (!trimmed(media.opus).isEmpty()) {
            const QString opus = getAudioUrl(media.opus);
            if (!urls.contains(opus))
                urls.append(opus);
        }
        return urls;
    }
    QList<std::optional<QString>> candidates{media.audio};
    if (!media.serverManaged &&
        !VolatilePlaybackUrlResolver::supportsPlatform(platformOf(transcript)))
        candidates.append(media.linkMediaUrl);
    candidates.append(media.opus);
    for (const std::optional<QString> &candidate : std::as_const(candidates)) {
        const QString text = trimmed(candidate);
        if (text.isEmpty())
            continue;
        const std::optional<QString> absolute = getMediaUrl(text);
        if (absolute && !absolute->isEmpty() && !urls.contains(*absolute))
            urls.append(*absolute);
    }
    return urls;
}

std::optional<QString>
MediaPlaybackSourceResolver::remoteAudioUrlForTranscript(const Transcript &transcript)
{
    const QStringList urls = remoteAudioUrlsForTranscript(transcript);
    if (urls.isEmpty())
        return std::nullopt;
    return urls.first();
}

std::optional<QString>
MediaPlaybackSourceResolver::cloudVideoUrlForTranscript(const Transcript &transcript)
{
    if (!transcript.media)
        return std::nullopt;
    QList<std::optional<QString>> candidates{transcript.media->video};
    if (shortVideoPlatform(transcript) && transcript.contentEpisode)
        candidates.append(transcript.contentEpisode->videoUrl);
    for (const std::optional<QString> &candidate : std::as_const(candidates)) {
        const QString text = trimmed(candidate);
        if (!text.isEmpty())
            return getMediaUrl(text);
    }
    return std::nullopt;
}

std::optional<QString> MediaPlaybackSourceResolver::shortVideoPlatform(const Transcript &transcript)
{
    if (!transcript.media)
        return std::nullopt;
    if (transcript.media->serverManaged)
        return QStringLiteral("server-media");
    if (VolatilePlaybackUrlResolver::supportsPlatform(transcript.media->linkPlatform))
        return transcript.media->linkPlatform;
    return std::nullopt;
}

QCoro::Task<std::optional<MediaPlaybackSource>>
MediaPlaybackSourceResolver::volatileVideoSourceForTranscript(Transcript transcript,
                                                              VolatilePlaybackUrlResolver *resolver,
                                                              VolatileOptions options)
{
    if (!transcript.media)
        co_return std::nullopt;
    const std::optional<QString> platform = shortVideoPlatform(transcript);
    const QString mediaUrl = trimmed(transcript.media->linkMediaUrl);
    const QString linkUrl = trimmed(transcript.media->linkUrl);
    if (!platform || (mediaUrl.isEmpty() && linkUrl.isEmpty()))
        co_return std::nullopt;
    VolatilePlaybackUrlResolver *target = sharedOr(resolver);
    if (!target)
        co_return std::nullopt;

    VolatileResolveRequest request;
    request.cacheKey = QStringLiteral("transcript-") + QString::number(transcript.id);
    request.existingTranscriptId = transcript.id;
    request.mediaUrl = mediaUrl;
    request.platform = *platform;
    request.sourceUrl = linkUrl;
    request.allowServerFallbackWhenUnplayable = options.allowServerFallbackWhenUnplayable;
    request.forceRefresh = options.forceRefresh;
    const std::optional<VolatilePlaybackResult> result = co_await target->resolve(request);
    if (!result)
        co_return std::nullopt;

    bool isVideo = true;
    if (transcript.media->serverManaged) {
        const std::optional<QString> type =
            transcript.media->type ? transcript.media->type : transcript.type;
        isVideo = !isType(type, "audio");
    }
    co_return MediaPlaybackSource{result->url, isVideo, MediaPlaybackSourceKind::volatileLinkVideo,
                                  result->headers};
}

std::optional<MediaPlaybackSource> MediaPlaybackSourceResolver::resolveRemoteFallback(
    const QString &failedUrl, const QSet<QString> &failedUrls, const Transcript &transcript)
{
    if (const std::optional<QString> video = cloudVideoUrlForTranscript(transcript);
        video && !video->isEmpty() && *video != failedUrl && !failedUrls.contains(*video))
        return MediaPlaybackSource{*video, true, MediaPlaybackSourceKind::cloudVideo, std::nullopt};
    for (const QString &audio : remoteAudioUrlsForTranscript(transcript)) {
        if (audio != failedUrl && !failedUrls.contains(audio))
            return MediaPlaybackSource{audio, false, MediaPlaybackSourceKind::remoteAudio,
                                       std::nullopt};
    }
    return std::nullopt;
}

QCoro::Task<std::optional<MediaPlaybackSource>>
MediaPlaybackSourceResolver::resolveInitial(Transcript transcript,
                                            VolatilePlaybackUrlResolver *resolver)
{
    if (!transcript.media)
        co_return std::nullopt;
    if (requiresSubtitleAudioSource(transcript)) {
        const std::optional<QString> subtitle = subtitleAudioUrlForTranscript(transcript);
        if (!subtitle || subtitle->isEmpty())
            co_return std::nullopt;
        co_return MediaPlaybackSource{*subtitle, false, MediaPlaybackSourceKind::remoteAudio,
                                      std::nullopt};
    }
    const QString localPath = transcript.media->localFilePath.value_or(QString());
    if (!localPath.isEmpty() && !localPath.startsWith(QLatin1String("http")) &&
        isReadableLocalFile(localPath))
        co_return MediaPlaybackSource{localPath, isLocalMediaVideo(transcript, localPath),
                                      MediaPlaybackSourceKind::localFile, std::nullopt};
    if (std::optional<MediaPlaybackSource> volatileSource =
            co_await volatileVideoSourceForTranscript(transcript, resolver))
        co_return volatileSource;
    if (const std::optional<QString> video = cloudVideoUrlForTranscript(transcript))
        co_return MediaPlaybackSource{*video, true, MediaPlaybackSourceKind::cloudVideo,
                                      std::nullopt};
    if (const std::optional<QString> audio = remoteAudioUrlForTranscript(transcript))
        co_return MediaPlaybackSource{*audio, false, MediaPlaybackSourceKind::remoteAudio,
                                      std::nullopt};
    co_return std::nullopt;
}

MediaSourceFallback::MediaSourceFallback(VolatilePlaybackUrlResolver *volatileResolver)
    : m_volatileResolver(volatileResolver)
{}

void MediaSourceFallback::markFailed(const QString &url, const QString &error,
                                     const Transcript &transcript)
{
    m_failedUrls.insert(url);
    if (!MediaPlayerErrorHandler::isUnsupportedSourceFormat(error))
        return;
    const std::optional<QString> extension = playbackContainerExtension(url);
    if (!extension)
        return;
    for (const QString &audio :
         MediaPlaybackSourceResolver::remoteAudioUrlsForTranscript(transcript)) {
        if (playbackContainerExtension(audio) == extension)
            m_failedUrls.insert(audio);
    }
}

QCoro::Task<std::optional<MediaPlaybackSource>>
MediaSourceFallback::next(std::optional<StringMap> headers, QString url, QString error,
                          std::optional<Transcript> transcript)
{
    if (!MediaPlayerErrorHandler::shouldSwitchPlaybackSource(error) || !transcript)
        co_return std::nullopt;
    const QString identity = mediaPlaybackSourceIdentity(url, headers);
    if (m_triedIdentities.contains(identity))
        co_return std::nullopt;
    m_triedIdentities.insert(identity);
    markFailed(url, error, *transcript);

    if (!m_volatileRefreshUsed) {
        m_volatileRefreshUsed = true;
        MediaPlaybackSourceResolver::VolatileOptions options;
        options.forceRefresh = true;
        const std::optional<MediaPlaybackSource> refreshed =
            co_await MediaPlaybackSourceResolver::volatileVideoSourceForTranscript(
                *transcript, m_volatileResolver, options);
        if (refreshed && !m_triedIdentities.contains(
                             mediaPlaybackSourceIdentity(refreshed->url, refreshed->headers)))
            co_return refreshed;
    }
    co_return MediaPlaybackSourceResolver::resolveRemoteFallback(url, m_failedUrls, *transcript);
}

bool MediaSourceFallback::shouldSuppressToast(
    const std::optional<QString> &url, const QString &error,
    const std::optional<Transcript> &transcript,
    const std::optional<Transcript> &fallbackTranscript) const
{
    if (!MediaPlayerErrorHandler::shouldSwitchPlaybackSource(error))
        return false;
    const std::optional<Transcript> &target = transcript ? transcript : fallbackTranscript;
    if (!target || !url || url->isEmpty())
        return false;
    QSet<QString> failed = m_failedUrls;
    failed.insert(*url);
    return MediaPlaybackSourceResolver::resolveRemoteFallback(*url, failed, *target).has_value();
}

} // namespace velmo
