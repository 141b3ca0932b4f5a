#include "core/services/youtube_audio_candidates.h"

#include "shared/repository/config_repository.h"

#include <QLoggingCategory>

namespace velmo {

Q_LOGGING_CATEGORY(lcYoutubeAudioCandidates, "YoutubeExplodeService")

namespace youtube_audio_candidates_detail {

void logCandidates(const QString &line)
{
    qCInfo(lcYoutubeAudioCandidates).noquote() << line;
}

// The log lines of a ranking: what was dropped, and the order kept.
void logRanking(const QList<YoutubeStreamInfo> &candidates, const QList<YoutubeStreamInfo> &ranked)
{
    if (ranked.size() < candidates.size()) {
        logCandidates(QStringLiteral("已剔除 ") +
                      QString::number(candidates.size() - ranked.size()) +
                      QStringLiteral(" 条不匹配转录语言的 YouTube 音轨"));
    }
    if (ranked.isEmpty()) {
        logCandidates(QStringLiteral("没有与转录语言匹配的 YouTube 音轨"));
        return;
    }
    QStringList descriptions;
    for (const YoutubeStreamInfo &stream : ranked)
        descriptions.append(describeYoutubeAudioCandidate(stream));
    logCandidates(QStringLiteral("音频流候选(优先级降序): ") +
                  descriptions.join(QStringLiteral(", ")));
}

} // namespace youtube_audio_candidates_detail

using namespace youtube_audio_candidates_detail;

QList<YoutubeStreamInfo> youtubeAudioCandidates(const YoutubeStreamManifest &manifest)
{
    return manifest.audioOnly() + manifest.muxed();
}

QList<YoutubeAudioCandidateMetadata>
youtubeAudioCandidateMetadata(const QList<YoutubeStreamInfo> &candidates)
{
    QList<YoutubeAudioCandidateMetadata> metadata;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        const YoutubeStreamInfo &stream = candidates[index];
        YoutubeAudioCandidateMetadata candidate;
        candidate.candidateId = QString::number(index);
        candidate.tag = stream.itag;
        candidate.kind = stream.kind == YoutubeStreamInfo::Kind::muxed
                             ? QStringLiteral("muxed")
                             : QStringLiteral("audioOnly");
        const QString track = stream.audioTrack ? stream.audioTrack->id.trimmed() : QString();
        if (!track.isEmpty())
            candidate.trackLanguage = track;
        candidate.container = stream.container;
        candidate.bytes = stream.sizeBytes;
        metadata.append(candidate);
    }
    return metadata;
}

QList<YoutubeStreamInfo> youtubeRankedAudioStreams(const QList<YoutubeStreamInfo> &candidates,
                                                   const QStringList &candidateIds)
{
    QList<YoutubeStreamInfo> ranked;
    for (const QString &id : candidateIds) {
        bool ok = false;
        const int index = id.toInt(&ok);
        if (ok && index >= 0 && index < candidates.size() && QString::number(index) == id)
            ranked.append(candidates[index]);
    }
    return ranked;
}

QString describeYoutubeAudioTrack(const YoutubeStreamInfo &stream)
{
    if (!stream.audioTrack)
        return QStringLiteral("track=unlabeled");
    return QStringLiteral("track=") + stream.audioTrack->id + QStringLiteral(" default=") +
           (stream.audioTrack->isDefault ? QStringLiteral("true") : QStringLiteral("false"));
}

QString describeYoutubeAudioCandidate(const YoutubeStreamInfo &stream)
{
    const bool muxed = stream.kind == YoutubeStreamInfo::Kind::muxed;
    return QStringLiteral("itag=") + QString::number(stream.itag) + QLatin1Char(' ') +
           stream.container + (muxed ? QStringLiteral("(muxed)") : QString()) + QLatin1Char(' ') +
           describeYoutubeAudioTrack(stream) + QLatin1Char(' ') +
           QString::number(double(stream.sizeBytes) / 1024 / 1024, 'f', 2) + QStringLiteral("MB");
}

QCoro::Task<QList<YoutubeStreamInfo>>
rankYoutubeAudioCandidates(const ConfigRepository &config, QString videoId,
                           QList<YoutubeStreamInfo> candidates, CancelToken cancelToken,
                           QStringList languageHints)
{
    if (candidates.isEmpty()) {
        logCandidates(QStringLiteral("未找到任何音频流"));
        co_return QList<YoutubeStreamInfo>();
    }
    const YoutubeAudioSelectionResult selection = co_await config.rankYoutubeAudioCandidates(
        cancelToken, youtubeAudioCandidateMetadata(candidates), languageHints, videoId);
    cancelToken.throwIfCancelled();
    const QList<YoutubeStreamInfo> ranked =
        youtubeRankedAudioStreams(candidates, selection.candidateIds);
    logRanking(candidates, ranked);
    co_return ranked;
}

} // namespace velmo
