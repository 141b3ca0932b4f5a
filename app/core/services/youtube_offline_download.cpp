#include "core/services/youtube_offline_download.h"

#include "core/services/ffmpeg_service.h"
#include "core/utils/record_hash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace velmo {

VELMO_RECORD_HASH(YoutubeOfflineVideoDownloadOption)
VELMO_RECORD_HASH(YoutubeOfflineVideoDownloadRequest)

namespace youtube_offline_detail {

const QString kOfflineScheme = QStringLiteral("youtube-offline");

bool hasUsableUrl(const YoutubeStreamInfo &stream)
{
    return !stream.url.toString().isEmpty();
}

bool isMp4Container(const YoutubeStreamInfo &stream)
{
    return stream.container.toLower() == QStringLiteral("mp4");
}

bool isH264(const QString &codec)
{
    return codec.toLower().startsWith(QStringLiteral("avc1"));
}

bool isOfflineCandidate(const YoutubeStreamInfo &stream)
{
    return hasUsableUrl(stream) && isMp4Container(stream) && isH264(stream.videoCodec) &&
           isYoutubeDownloadableHeight(youtubeVideoQualityHeight(stream));
}

// MP4 before other containers, H.264 before other codecs, taller first, higher bitrate first.
bool videoOnlyStreamFirst(const YoutubeStreamInfo &a, const YoutubeStreamInfo &b)
{
    if (isMp4Container(a) != isMp4Container(b))
        return isMp4Container(a);
    if (isH264(a.videoCodec) != isH264(b.videoCodec))
        return isH264(a.videoCodec);
    if (a.height != b.height)
        return a.height > b.height;
    return a.bitrate > b.bitrate;
}

QString normalizedLanguage(const QString &code)
{
    QString value = code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    value = value.section(QLatin1Char('.'), 0, 0);
    return value.section(QLatin1Char('-'), 0, 0);
}

void removePartFiles(const QString &videoPart, const QString &audioPart)
{
    for (const QString &part : {videoPart, audioPart}) {
        if (QFileInfo::exists(part))
            QFile::remove(part);
    }
}

QString ffmpegStatusName(FfmpegExecutionStatus status)
{
    switch (status) {
    case FfmpegExecutionStatus::success:
        return QStringLiteral("success");
    case FfmpegExecutionStatus::cancelled:
        return QStringLiteral("cancelled");
    case FfmpegExecutionStatus::failed:
        break;
    }
    return QStringLiteral("failed");
}

YoutubeOfflineMergeOutcome mergeOutcome(const FfmpegExecutionResult &result, const QString &target,
                                        bool cancelled)
{
    YoutubeOfflineMergeOutcome outcome;
    if (cancelled || result.status == FfmpegExecutionStatus::cancelled) {
        outcome.status = YoutubeOfflineMergeOutcome::Status::cancelled;
        return outcome;
    }
    const QFileInfo file(target);
    if (result.status == FfmpegExecutionStatus::success && file.exists() && file.size() > 0) {
        outcome.status = YoutubeOfflineMergeOutcome::Status::merged;
        outcome.bytes = file.size();
        return outcome;
    }
    outcome.status = YoutubeOfflineMergeOutcome::Status::failed;
    if (result.failureMessage && !result.failureMessage->isEmpty())
        outcome.failureDetail = *result.failureMessage;
    else if (result.output && !result.output->isEmpty())
        outcome.failureDetail = *result.output;
    else
        outcome.failureDetail = ffmpegStatusName(result.status);
    return outcome;
}

} // namespace youtube_offline_detail

using namespace youtube_offline_detail;

QString youtubeOfflineKindName(YoutubeOfflineVideoDownloadKind kind)
{
    return kind == YoutubeOfflineVideoDownloadKind::adaptive ? QStringLiteral("adaptive")
                                                             : QStringLiteral("muxed");
}

QString YoutubeOfflineVideoDownloadOption::toDownloadUrl() const
{
    QUrl url;
    url.setScheme(kOfflineScheme);
    url.setHost(QStringLiteral("download"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("videoId"),
                       QString::fromLatin1(QUrl::toPercentEncoding(videoId)));
    query.addQueryItem(QStringLiteral("height"), QString::number(height));
    query.addQueryItem(QStringLiteral("kind"), youtubeOfflineKindName(kind));
    for (const QString &language : languageHints)
        query.addQueryItem(QStringLiteral("language"),
                           QString::fromLatin1(QUrl::toPercentEncoding(language)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

std::optional<YoutubeOfflineVideoDownloadRequest>
YoutubeOfflineVideoDownloadRequest::tryParse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != kOfflineScheme)
        return std::nullopt;
    const QUrlQuery query(url);
    YoutubeOfflineVideoDownloadRequest request;
    request.videoId = query.queryItemValue(QStringLiteral("videoId"), QUrl::FullyDecoded).trimmed();
    if (request.videoId.isEmpty())
        return std::nullopt;
    bool ok = false;
    request.height = query.queryItemValue(QStringLiteral("height"), QUrl::FullyDecoded).toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QString kind = query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    if (kind != QStringLiteral("muxed") && kind != QStringLiteral("adaptive"))
        return std::nullopt;
    request.languageHints =
        query.allQueryItemValues(QStringLiteral("language"), QUrl::FullyDecoded);
    return request;
}

bool YoutubeOfflineVideoDownloadRequest::isEncodedUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == kOfflineScheme;
}

std::optional<int> youtubeAudioLanguagePriority(const YoutubeStreamInfo &stream,
                                                const QStringList &languageHints)
{
    if (languageHints.isEmpty())
        return 1;
    const QString track = stream.audioTrack ? stream.audioTrack->id.trimmed() : QString();
    if (track.isEmpty())
        return 1;
    const QString language = normalizedLanguage(track);
    for (const QString &hint : languageHints) {
        if (normalizedLanguage(hint) == language)
            return 0;
    }
    return std::nullopt;
}

std::optional<YoutubeStreamInfo> selectAdaptiveAudioStream(const QList<YoutubeStreamInfo> &audio,
                                                           const QStringList &languageHints)
{
    QList<YoutubeStreamInfo> kept;
    for (const YoutubeStreamInfo &stream : audio) {
        if (!hasUsableUrl(stream))
            continue;
        if (languageHints.isEmpty()) {
            if (stream.audioTrack && !stream.audioTrack->isDefault)
                continue;
        } else if (!youtubeAudioLanguagePriority(stream, languageHints)) {
            continue;
        }
        if (!isMp4Container(stream) ||
            !stream.audioCodec.toLower().contains(QStringLiteral("mp4a")))
            continue;
        kept.append(stream);
    }
    if (kept.isEmpty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(),
                     [&languageHints](const YoutubeStreamInfo &a, const YoutubeStreamInfo &b) {
                         const int pa = youtubeAudioLanguagePriority(a, languageHints).value_or(1);
                         const int pb = youtubeAudioLanguagePriority(b, languageHints).value_or(1);
                         if (pa != pb)
                             return pa < pb;
                         return a.bitrate > b.bitrate;
                     });
    return kept.first();
}

int youtubeVideoQualityHeight(const YoutubeStreamInfo &stream)
{
    static const QRegularExpression label(QStringLiteral("^(\\d+)p"));
    const QRegularExpressionMatch match = label.match(stream.qualityLabel.trimmed());
    const int height = match.hasMatch()                          ? match.captured(1).toInt()
                       : stream.qualityLabel.trimmed().isEmpty() ? stream.height
                                                                 : 0;
    return isYoutubeDownloadableHeight(height) ? height : 0;
}

bool isYoutubeDownloadableHeight(int height)
{
    return height == 360 || height == 480 || height == 720 || height == 1080;
}

QList<YoutubeStreamInfo> youtubeOfflineMuxedStreams(const YoutubeStreamManifest &manifest)
{
    QList<YoutubeStreamInfo> streams;
    for (const YoutubeStreamInfo &stream : manifest.muxed()) {
        if (isOfflineCandidate(stream))
            streams.append(stream);
    }
    std::stable_sort(streams.begin(), streams.end(),
                     [](const YoutubeStreamInfo &a, const YoutubeStreamInfo &b) {
                         const int ha = youtubeVideoQualityHeight(a);
                         const int hb = youtubeVideoQualityHeight(b);
                         if (ha != hb)
                             return ha > hb;
                         return a.bitrate > b.bitrate;
                     });
    return streams;
}

QList<YoutubeOfflineVideoDownloadOption>
buildYoutubeVideoDownloadOptions(const QString &videoId, const YoutubeStreamManifest &manifest,
                                 const QStringList &languageHints)
{
    QMap<int, YoutubeOfflineVideoDownloadOption> byHeight;
    for (const YoutubeStreamInfo &stream : youtubeOfflineMuxedStreams(manifest)) {
        const int height = youtubeVideoQualityHeight(stream);
        if (byHeight.contains(height))
            continue;
        YoutubeOfflineVideoDownloadOption option;
        option.videoId = videoId;
        option.height = height;
        option.estimatedSize = stream.sizeBytes;
        option.kind = YoutubeOfflineVideoDownloadKind::muxed;
        option.videoStreamTag = stream.itag;
        option.container = stream.container;
        option.videoCodec = stream.videoCodec;
        option.audioCodec = stream.audioCodec;
        option.languageHints = languageHints;
        byHeight.insert(height, option);
    }

    if (const std::optional<YoutubeStreamInfo> audio =
            selectAdaptiveAudioStream(manifest.audioOnly(), languageHints)) {
        const bool audioMatchesHint =
            !languageHints.isEmpty() && youtubeAudioLanguagePriority(*audio, languageHints) == 0;
        QList<YoutubeStreamInfo> videos;
        for (const YoutubeStreamInfo &stream : manifest.videoOnly()) {
            if (isOfflineCandidate(stream))
                videos.append(stream);
        }
        std::stable_sort(videos.begin(), videos.end(), &videoOnlyStreamFirst);
        for (const YoutubeStreamInfo &video : videos) {
            const int height = youtubeVideoQualityHeight(video);
            YoutubeOfflineVideoDownloadOption option;
            option.videoId = videoId;
            option.height = height;
            option.estimatedSize = video.sizeBytes + audio->sizeBytes;
            option.kind = YoutubeOfflineVideoDownloadKind::adaptive;
            option.videoStreamTag = video.itag;
            option.audioStreamTag = audio->itag;
            option.container = QStringLiteral("mp4");
            option.videoCodec = video.videoCodec;
            option.audioCodec = audio->audioCodec;
            option.languageHints = languageHints;
            const auto held = byHeight.constFind(height);
            if (held == byHeight.cend() || height >= 720 ||
                (held->kind == YoutubeOfflineVideoDownloadKind::muxed && audioMatchesHint))
                byHeight.insert(height, option);
        }
    }

    QList<YoutubeOfflineVideoDownloadOption> options = byHeight.values();
    std::reverse(options.begin(), options.end());
    if (!options.isEmpty()) {
        const int lowest = options.last().height;
        for (YoutubeOfflineVideoDownloadOption &option : options)
            option.recommended = option.height == lowest;
    }
    return options;
}

bool sameYoutubeDownloadPolicy(const YoutubeDownloadPolicy &a, const YoutubeDownloadPolicy &b)
{
    return a.audioClients == b.audioClients && a.offlineVideoClients == b.offlineVideoClients &&
           a.blockedStreamTags == b.blockedStreamTags &&
           a.maxDownloadClients == b.maxDownloadClients;
}

void YoutubeOfflineManifestCache::store(const QString &videoId, QStringList languageHints,
                                        YoutubeDownloadPolicy policy,
                                        YoutubeOfflineManifestSelection selection)
{
    const std::chrono::nanoseconds now = m_clock.monotonic();
    m_entries.removeIf(
        [&](const Entry &entry) { return entry.expiresAt <= now || entry.videoId == videoId; });
    while (m_entries.size() >= kCapacity)
        m_entries.removeFirst();
    m_entries.append(Entry{videoId, now + kLifetime, std::move(languageHints), std::move(policy),
                           std::move(selection)});
}

std::optional<YoutubeOfflineManifestSelection>
YoutubeOfflineManifestCache::take(const QString &videoId, const QStringList &languageHints,
                                  const YoutubeDownloadPolicy &policy)
{
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].videoId != videoId)
            continue;
        Entry entry = m_entries.takeAt(index);
        if (entry.expiresAt > m_clock.monotonic() &&
            sameYoutubeDownloadPolicy(entry.policy, policy) && entry.languageHints == languageHints)
            return std::move(entry.selection);
        return std::nullopt;
    }
    return std::nullopt;
}

bool YoutubeOfflineManifestCache::contains(const QString &videoId) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&videoId](const Entry &entry) { return entry.videoId == videoId; });
}

QString youtubeOfflineVideoPartPath(const QString &target)
{
    return target + QStringLiteral(".video");
}

QString youtubeOfflineAudioPartPath(const QString &target)
{
    return target + QStringLiteral(".audio");
}

QStringList youtubeOfflineMergeArguments(const QString &videoPart, const QString &audioPart,
                                         const QString &target)
{
    return {QStringLiteral("-y"),
            QStringLiteral("-i"),
            videoPart,
            QStringLiteral("-i"),
            audioPart,
            QStringLiteral("-c"),
            QStringLiteral("copy"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            QStringLiteral("-f"),
            QStringLiteral("mp4"),
            target};
}

QString youtubeOfflineMergeFailureMessage(const QString &detail)
{
    return QStringLiteral("YouTube 视频合成失败: ") + detail;
}

QCoro::Task<YoutubeOfflineMergeOutcome> mergeYoutubeOfflineParts(QString videoPart,
                                                                 QString audioPart, QString target,
                                                                 std::function<bool()> isCancelled)
{
    std::exception_ptr failure;
    YoutubeOfflineMergeOutcome outcome;
    try {
        QDir().mkpath(QFileInfo(target).absolutePath());
        const FfmpegExecutionResult result = co_await FfmpegService::execute(
            youtubeOfflineMergeArguments(videoPart, audioPart, target));
        outcome = mergeOutcome(result, target, isCancelled && isCancelled());
    } catch (...) {
        failure = std::current_exception();
    }
    removePartFiles(videoPart, audioPart);
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

} // namespace velmo
