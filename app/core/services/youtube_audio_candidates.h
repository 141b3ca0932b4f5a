#pragma once

// The audio-bearing streams of one manifest offered to the application server for ranking: the
// audio-only streams followed by the muxed ones, each named by its position ("0", "1", ...); the
// server's answer names the streams to try, best first, and drops those whose audio track does
// not suit the transcription language.

#include "core/api_client/cancel_token.h"
#include "core/services/youtube_client.h"
#include "shared/models/youtube/youtube_audio_selection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace velmo {

class ConfigRepository;

// The manifest's audio-only streams, then its muxed streams, in the manifest's order.
QList<YoutubeStreamInfo> youtubeAudioCandidates(const YoutubeStreamManifest &manifest);
// What the server is told of each candidate; the id is the candidate's position.
QList<YoutubeAudioCandidateMetadata>
youtubeAudioCandidateMetadata(const QList<YoutubeStreamInfo> &candidates);
// The candidates the ids name, in the ids' order; ids that name none are skipped.
QList<YoutubeStreamInfo> youtubeRankedAudioStreams(const QList<YoutubeStreamInfo> &candidates,
                                                   const QStringList &candidateIds);
// "track=unlabeled", or "track=<id> default=<true|false>".
QString describeYoutubeAudioTrack(const YoutubeStreamInfo &stream);
// "itag=<tag> <container>[(muxed)] <track> <size in MiB with two decimals>MB", for log lines.
QString describeYoutubeAudioCandidate(const YoutubeStreamInfo &stream);

// The candidates in the server's order, possibly none. Throws the server's message (or "Failed
// to rank YouTube audio candidates") for a failed call, RequestCancelledError once the token is
// cancelled.
QCoro::Task<QList<YoutubeStreamInfo>>
rankYoutubeAudioCandidates(const ConfigRepository &config, QString videoId,
                           QList<YoutubeStreamInfo> candidates, CancelToken cancelToken,
                           QStringList languageHints);

} // namespace velmo
