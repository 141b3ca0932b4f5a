#include "features/player/cubit/player_render_cubit.h"

#include "core/config/constant.h"
#include "core/services/connectivity_monitor.h"
#include "core/utils/record_hash.h"
#include "core/utils/url_text.h"
#include "features/player/services/media_playback_source_resolver.h"
#include "shared/repository/content_repository.h"
#include "shared/repository/transcript_repository.h"

#include <exception>
#include <memory>

namespace velmo {

VELMO_RECORD_HASH(PlayerDownloadRecord)

namespace {

const QString kTranscriptNotFound = QStringLiteral("TRANSCRIPT_NOT_FOUND");
const QString kTranscriptProcessing = QStringLiteral("TRANSCRIPT_PROCESSING");
const QString kTranscriptProcessFailed = QStringLiteral("TRANSCRIPT_PROCESS_FAILED");
const QString kMediaNotFound = QStringLiteral("MEDIA_NOT_FOUND");
const QString kMediaUrlNotFound = QStringLiteral("MEDIA_URL_NOT_FOUND");
const QString kLocalFileNotFound = QStringLiteral("LOCAL_FILE_NOT_FOUND");
const QString kYoutubeUrlInvalid = QStringLiteral("YOUTUBE_URL_INVALID");
const QString kEpisodeNotFound = QStringLiteral("EPISODE_NOT_FOUND");

bool given(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QString platformName(const std::optional<QString> &platform)
{
    return platform ? platform->trimmed().toLower() : QString();
}

std::optional<qint64> sourceIdOf(const ContentEpisode &episode)
{
    if (!episode.source)
        return std::nullopt;
    return episode.source->id;
}

} // namespace

QCoro::Task<bool> PlayerOfflineAccess::needsSubtitleSync(qint64)
{
    co_return false;
}

QCoro::Task<bool> PlayerOfflineAccess::patchTranscriptSentences(QSet<qint64>, QList<Sentence>,
                                                                qint64, QSet<qint64>)
{
    co_return false;
}

QCoro::Task<bool> PlayerOfflineAccess::patchTranscriptTranslations(QString, qint64,
                                                                   QList<TranslateSentence>)
{
    co_return false;
}

QCoro::Task<bool> PlayerOfflineAccess::reassignTranscriptSpeaker(qint64, std::optional<qint64>,
                                                                 qint64)
{
    co_return false;
}

QCoro::Task<bool> PlayerOfflineAccess::updateTranscriptSpeakerNames(StringMap, qint64)
{
    co_return false;
}

QCoro::Task<std::optional<PlayerDownloadRecord>> ServerOnlyPlayerOfflineAccess::localRecord(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ServerOnlyPlayerOfflineAccess::resolveLocal(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<Transcript>>
ServerOnlyPlayerOfflineAccess::loadTranscript(QString transcriptId, QStringList parts)
{
    co_return co_await m_transcripts.getTranscriptWith(std::move(transcriptId), std::move(parts));
}

QStringList PlayerRenderCubit::transcriptParts()
{
    return {QStringLiteral("media"), QStringLiteral("playProgress"),
            QStringLiteral("contentEpisode"), QStringLiteral("subtitle"),
            QStringLiteral("contentSource")};
}

PlayerRenderCubit::PlayerRenderCubit(TranscriptRepository &transcripts,
                                     ContentSourceRepository &contentSources,
                                     PlayerOfflineAccess &offline, Network network,
                                     VolatilePlaybackUrlResolver *resolver,
                                     std::function<void(const QString &)> touchImportSource,
                                     QObject *parent)
    : Cubit(PlayerRenderInitialState{}, parent)
    , m_transcripts(transcripts)
    , m_contentSources(contentSources)
    , m_offline(offline)
    , m_network(std::move(network))
    , m_resolver(resolver)
    , m_touchImportSource(std::move(touchImportSource))
{}

PlayerRenderCubit::~PlayerRenderCubit() = default;

std::optional<qint64> PlayerRenderCubit::parseRouteId(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    for (const QChar c : *text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> PlayerRenderCubit::platformPageLink(const ContentEpisode &episode)
{
    if (given(episode.videoUrl))
        return std::nullopt;
    static const QStringList kPagePlatforms = {
        QStringLiteral("bilibili"), QStringLiteral("youtube"), QStringLiteral("douyin"),
        QStringLiteral("tiktok"), QStringLiteral("xiaohongshu")};
    if (!kPagePlatforms.contains(platformName(episode.linkPlatform)))
        return std::nullopt;
    return episode.originalVideoUrl;
}

QString PlayerRenderCubit::bilibiliVideoPageUrl(const QString &bvId,
                                                std::optional<qint64> pageIndex)
{
    QString url =
        QStringLiteral("https://") + Constant::bilibiliWebHost() + QStringLiteral("/video/") + bvId;
    if (pageIndex)
        url += QStringLiteral("?p=") + QString::number(*pageIndex);
    return url;
}

bool PlayerRenderCubit::publish(PlayerRenderState state)
{
    if (isClosed())
        return false;
    return emitState(std::move(state));
}

bool PlayerRenderCubit::emitNonPlayableTranscriptState(const Transcript &transcript)
{
    if (transcript.status == TranscriptStatus::idle ||
        transcript.status == TranscriptStatus::running) {
        publish(PlayerRenderErrorState{kTranscriptProcessing, transcript});
        return true;
    }
    if (transcript.status == TranscriptStatus::failed && !transcript.media) {
        const QString text = transcript.error.value_or(QString()).trimmed();
        publish(
            PlayerRenderErrorState{text.isEmpty() ? kTranscriptProcessFailed : text, transcript});
        return true;
    }
    return false;
}

QCoro::Task<std::optional<Transcript>>
PlayerRenderCubit::fetchTranscriptForPlayer(QString transcriptId)
{
    co_return co_await m_transcripts.getTranscriptWith(std::move(transcriptId), transcriptParts());
}

QCoro::Task<bool> PlayerRenderCubit::hasNetwork()
{
    if (m_network.networkUnavailable && m_network.networkUnavailable())
        co_return false;
    ConnectivityMonitor *monitor = m_network.monitor;
    if (!monitor)
        co_return true;
    try {
        const QList<ConnectionKind> kinds = co_await monitor->checkConnectivity();
        co_return ConnectivityMonitor::isConnected(kinds);
    } catch (...) {
        co_return true;
    }
}

QCoro::Task<std::optional<QString>> PlayerRenderCubit::offlineAudioUri(Transcript transcript,
                                                                       bool preferLocal)
{
    const LifetimeToken alive = m_lifetime.token();
    const QString id = QString::number(transcript.id);
    const std::optional<PlayerDownloadRecord> record = co_await m_offline.localRecord(id);
    if (!alive || !record || record->kind != OfflineMediaKind::audio)
        co_return std::nullopt;
    if (!preferLocal) {
        const bool online = co_await hasNetwork();
        if (!alive || online)
            co_return std::nullopt;
    }
    co_return co_await m_offline.resolveLocal(id);
}

QCoro::Task<void> PlayerRenderCubit::renderPlayer(PlayerRenderRequest request)
{
    if (isClosed())
        co_return;
    publish(PlayerRenderLoadingState{});

    const std::optional<qint64> contentSourceId = parseRouteId(request.contentSourceId);
    const std::optional<qint64> contentEpisodeId = parseRouteId(request.contentEpisodeId);
    if (given(request.baiduNetdiskFsId)) {
        publish(PlayerRenderBaiduNetdiskPlayerState{*request.baiduNetdiskFsId, std::nullopt,
                                                    contentSourceId, contentEpisodeId});
        co_return;
    }
    if (given(request.link)) {
        publish(PlayerRenderLinkPlayerState{*request.link, request.linkTitle, std::nullopt,
                                            contentSourceId, contentEpisodeId});
        co_return;
    }
    if (given(request.filePath)) {
        publish(PlayerRenderFilePlayerState{std::make_shared<const QFile>(*request.filePath)});
        co_return;
    }
    if (!given(request.transcriptId)) {
        co_await renderWithoutTranscript(std::move(request));
        co_return;
    }

    const LifetimeToken alive = m_lifetime.token();
    std::optional<Transcript> transcript;
    bool notFound = false;
    std::optional<QString> loadFailure;
    try {
        transcript = co_await m_offline.loadTranscript(*request.transcriptId, transcriptParts());
    } catch (const TranscriptNotFoundException &) {
        notFound = true;
    } catch (const std::exception &error) {
        loadFailure = QString::fromUtf8(error.what());
    } catch (...) {
        loadFailure = QStringLiteral("Unknown error");
    }
    if (!alive || isClosed())
        co_return;
    if (loadFailure) {
        // Offline or a server fault: the page shows the failure instead of loading for ever.
        publish(PlayerRenderErrorState{*loadFailure, std::nullopt});
        co_return;
    }
    if (notFound || !transcript) {
        publish(PlayerRenderErrorState{kTranscriptNotFound, std::nullopt});
        co_return;
    }
    co_await renderTranscript(std::move(*transcript), request.preferLocal);
}

QCoro::Task<void> PlayerRenderCubit::renderWithoutTranscript(PlayerRenderRequest request)
{
    const LifetimeToken alive = m_lifetime.token();
    if (given(request.youtubeUrl)) {
        const std::optional<QString> videoId = youtubeVideoIdFromUrl(*request.youtubeUrl);
        if (!videoId) {
            publish(PlayerRenderErrorState{kYoutubeUrlInvalid, std::nullopt});
            co_return;
        }
        std::optional<ContentEpisode> episode;
        if (given(request.episodeId)) {
            episode = co_await m_contentSources.getEpisode(*request.episodeId);
            if (!alive || isClosed())
                co_return;
        }
        if (episode) {
            const std::optional<QString> path =
                given(episode->videoUrl) ? episode->videoUrl : episode->audioUrl;
            const std::optional<QString> mediaUrl =
                path && !path->startsWith(QLatin1String("http")) ? getMediaUrl(path) : std::nullopt;
            if (given(mediaUrl) && episode->source) {
                publish(PlayerRenderEpisodePlayerState{*episode->source, *episode, *mediaUrl,
                                                       given(episode->videoUrl)});
                co_return;
            }
        }
        publish(PlayerRenderYouTubePlayerState{
            *videoId, episode ? episode->source.toOptional() : std::nullopt, episode,
            std::nullopt});
        co_return;
    }
    if (!given(request.episodeId))
        co_return;

    const std::optional<ContentEpisode> fetched =
        co_await m_contentSources.getEpisode(*request.episodeId);
    if (!alive || isClosed())
        co_return;
    if (!fetched) {
        publish(PlayerRenderErrorState{kEpisodeNotFound, std::nullopt});
        co_return;
    }
    const ContentEpisode &episode = *fetched;
    const QString platform = platformName(episode.linkPlatform);
    if (platform == QLatin1String("baidu-netdisk") && episode.baiduNetdiskFsId) {
        publish(PlayerRenderBaiduNetdiskPlayerState{QString::number(*episode.baiduNetdiskFsId),
                                                    std::nullopt, sourceIdOf(episode), episode.id});
        co_return;
    }
    if (platform == QLatin1String("youtube") && !given(episode.videoUrl) && given(episode.guid)) {
        publish(PlayerRenderYouTubePlayerState{*episode.guid, episode.source.toOptional(), episode,
                                               std::nullopt});
        co_return;
    }
    if (const std::optional<QString> page = platformPageLink(episode); given(page)) {
        publish(PlayerRenderLinkPlayerState{*page, std::nullopt, std::nullopt, sourceIdOf(episode),
                                            episode.id});
        co_return;
    }
    const bool isVideo = episode.videoUrl.has_value();
    std::optional<QString> mediaUrl;
    if (isVideo) {
        mediaUrl = getMediaUrl(episode.videoUrl);
    } else {
        mediaUrl = co_await m_contentSources.resolveEpisodeAudioUrl(episode);
        if (!alive || isClosed())
            co_return;
    }
    if (!given(mediaUrl)) {
        publish(PlayerRenderErrorState{kMediaUrlNotFound, std::nullopt});
        co_return;
    }
    if (!episode.source) {
        // The episode page cannot be built without the episode's source.
        publish(PlayerRenderErrorState{kEpisodeNotFound, std::nullopt});
        co_return;
    }
    publish(PlayerRenderEpisodePlayerState{*episode.source, episode, *mediaUrl, isVideo});
}

QCoro::Task<void> PlayerRenderCubit::renderTranscript(Transcript transcript, bool preferLocal)
{
    const LifetimeToken alive = m_lifetime.token();
    if (emitNonPlayableTranscriptState(transcript))
        co_return;
    if (!transcript.media) {
        publish(PlayerRenderErrorState{kMediaNotFound, std::nullopt});
        co_return;
    }
    const TranscriptMedia media = *transcript.media;
    const QString id = QString::number(transcript.id);
    const QString platform = platformName(media.linkPlatform);
    const bool hasVideo = given(media.video);

    if (platform == QLatin1String("baidu-netdisk") && media.baiduNetdiskFileId) {
        publish(PlayerRenderBaiduNetdiskPlayerState{QString::number(*media.baiduNetdiskFileId),
                                                    transcript, transcript.contentSourceId,
                                                    transcript.contentEpisodeId});
        co_return;
    }

    const bool youtube = platform == QLatin1String("youtube") && given(media.youtubeVideoId);
    const bool bilibili = platform == QLatin1String("bilibili") && given(media.bilibiliVideoId);
    if ((youtube || bilibili) && !hasVideo) {
        const std::optional<PlayerDownloadRecord> record = co_await m_offline.localRecord(id);
        if (!alive || isClosed())
            co_return;
        if (record && record->kind == OfflineMediaKind::video) {
            const std::optional<QString> local = co_await m_offline.resolveLocal(id);
            if (!alive || isClosed())
                co_return;
            if (local) {
                publish(PlayerRenderTranscriptPlayerState{transcript, *local, true, std::nullopt});
                co_return;
            }
        }
        const std::optional<QString> audio = co_await offlineAudioUri(transcript, preferLocal);
        if (!alive || isClosed())
            co_return;
        if (audio) {
            publish(PlayerRenderTranscriptPlayerState{transcript, *audio, false, std::nullopt});
            co_return;
        }
        if (youtube) {
            publish(PlayerRenderYouTubePlayerState{*media.youtubeVideoId, std::nullopt,
                                                   std::nullopt, transcript});
        } else {
            const QString link = media.linkUrl ? *media.linkUrl
                                               : bilibiliVideoPageUrl(*media.bilibiliVideoId,
                                                                      media.bilibiliPageIndex);
            publish(PlayerRenderLinkPlayerState{link, std::nullopt, transcript,
                                                transcript.contentSourceId,
                                                transcript.contentEpisodeId});
        }
        co_return;
    }

    if (MediaPlaybackSourceResolver::requiresSubtitleAudioSource(transcript)) {
        std::optional<QString> address = co_await m_offline.resolveLocal(id);
        if (!alive || isClosed())
            co_return;
        if (!address)
            address = MediaPlaybackSourceResolver::subtitleAudioUrlForTranscript(transcript);
        if (!given(address))
            publish(PlayerRenderErrorState{kMediaUrlNotFound, transcript});
        else
            publish(PlayerRenderTranscriptPlayerState{transcript, *address, false, std::nullopt});
        co_return;
    }

    if (platform == QLatin1String("apple-podcast") && given(media.applePodcastUrl)) {
        publish(PlayerRenderLinkPlayerState{media.linkUrl ? *media.linkUrl : *media.applePodcastUrl,
                                            std::nullopt, transcript, transcript.contentSourceId,
                                            transcript.contentEpisodeId});
        co_return;
    }

    // A downloaded copy plays first, whatever else the transcript offers.
    const std::optional<QString> local = co_await m_offline.resolveLocal(id);
    if (!alive || isClosed())
        co_return;
    if (local) {
        const std::optional<PlayerDownloadRecord> record = co_await m_offline.localRecord(id);
        if (!alive || isClosed())
            co_return;
        publish(PlayerRenderTranscriptPlayerState{
            transcript, *local, record && record->kind == OfflineMediaKind::video, std::nullopt});
        co_return;
    }

    if (!transcript.contentEpisode || MediaPlaybackSourceResolver::shortVideoPlatform(transcript)) {
        const std::optional<MediaPlaybackSource> source =
            co_await MediaPlaybackSourceResolver::resolveInitial(transcript, m_resolver);
        if (!alive || isClosed())
            co_return;
        if (!source) {
            const bool namesLocalFile = given(media.localFilePath) || given(media.filePath);
            publish(PlayerRenderErrorState{namesLocalFile ? kLocalFileNotFound : kMediaUrlNotFound,
                                           transcript});
            co_return;
        }
        if (source->kind == MediaPlaybackSourceKind::localFile && m_touchImportSource)
            m_touchImportSource(source->url);
        publish(PlayerRenderTranscriptPlayerState{transcript, source->url, source->isVideo,
                                                  source->headers});
        co_return;
    }

    const ContentEpisode episode = *transcript.contentEpisode;
    const std::optional<QString> videoAddress = given(media.video) ? media.video : episode.videoUrl;
    if (!videoAddress) {
        if (const std::optional<QString> page = platformPageLink(episode); given(page)) {
            publish(PlayerRenderLinkPlayerState{*page, std::nullopt, transcript,
                                                transcript.contentSourceId,
                                                transcript.contentEpisodeId});
            co_return;
        }
    }
    const bool isVideo = videoAddress.has_value();
    std::optional<QString> mediaUrl;
    if (isVideo) {
        mediaUrl = getMediaUrl(videoAddress);
    } else {
        mediaUrl = co_await m_contentSources.resolveEpisodeAudioUrl(
            episode, given(media.opus) ? media.opus : episode.audioUrl);
        if (!alive || isClosed())
            co_return;
    }
    if (!given(mediaUrl)) {
        publish(PlayerRenderErrorState{kMediaUrlNotFound, std::nullopt});
        co_return;
    }
    publish(PlayerRenderTranscriptPlayerState{transcript, *mediaUrl, isVideo, std::nullopt});
}

QCoro::Task<void> PlayerRenderCubit::refreshTranscriptStatus(QString transcriptId)
{
    const LifetimeToken alive = m_lifetime.token();
    std::optional<Transcript> transcript;
    bool notFound = false;
    bool failed = false;
    try {
        transcript = co_await fetchTranscriptForPlayer(transcriptId);
    } catch (const TranscriptNotFoundException &) {
        notFound = true;
    } catch (...) {
        failed = true;
    }
    if (!alive || failed)
        co_return;
    if (notFound) {
        publish(PlayerRenderErrorState{kTranscriptNotFound, std::nullopt});
        co_return;
    }
    if (isClosed())
        co_return;
    if (!transcript) {
        publish(PlayerRenderErrorState{kTranscriptNotFound, std::nullopt});
        co_return;
    }
    if (emitNonPlayableTranscriptState(*transcript))
        co_return;
    PlayerRenderRequest request;
    request.transcriptId = transcriptId;
    co_await renderPlayer(std::move(request));
}

} // namespace velmo
