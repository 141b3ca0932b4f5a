#pragma once

// The pieces of keeping a YouTube video on disk that stand apart from fetching manifests: the
// offered qualities (360, 480, 720 and 1080 lines of H.264 in MP4, one muxed stream or a
// video-only stream plus an audio-only stream), the youtube-offline addresses that the download
// queue stores, the audio stream chosen for merging with its language match, the cache of the
// manifest a listing used (8 videos, 300 s), and the merge of the two parts by ffmpeg.

#include "core/services/youtube_client.h"
#include "core/time/clock.h"
#include "shared/models/config/youtube_download_policy.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

enum class YoutubeOfflineVideoDownloadKind { muxed, adaptive };

// "muxed" or "adaptive".
QString youtubeOfflineKindName(YoutubeOfflineVideoDownloadKind kind);

struct YoutubeOfflineVideoDownloadOption
{
    QString videoId;
    int height = 0;
    // The muxed stream's declared size, or the video's plus the audio's.
    qint64 estimatedSize = 0;
    YoutubeOfflineVideoDownloadKind kind = YoutubeOfflineVideoDownloadKind::muxed;
    int videoStreamTag = 0;
    std::optional<int> audioStreamTag;
    QString container;
    QString videoCodec;
    QString audioCodec;
    bool recommended = false;
    QStringList languageHints;

    bool operator==(const YoutubeOfflineVideoDownloadOption &) const = default;

    // "youtube-offline://download?videoId=..&height=..&kind=..[&language=..]..".
    QString toDownloadUrl() const;
};

size_t qHash(const YoutubeOfflineVideoDownloadOption &record, size_t seed = 0) noexcept;

struct YoutubeOfflineVideoDownloadRequest
{
    QString videoId;
    int height = 0;
    QStringList languageHints;

    bool operator==(const YoutubeOfflineVideoDownloadRequest &) const = default;

    // A youtube-offline address (any host) with a non-blank video id, an integer height and a
    // known kind; none otherwise.
    static std::optional<YoutubeOfflineVideoDownloadRequest> tryParse(const QString &text);
    static bool isEncodedUrl(const QString &text);
};

size_t qHash(const YoutubeOfflineVideoDownloadRequest &record, size_t seed = 0) noexcept;

// 0 when the stream's audio track matches a hint, 1 without hints or without a labelled track,
// none for a track in another language. Codes compare by their base language ("en-US.4" is en).
std::optional<int> youtubeAudioLanguagePriority(const YoutubeStreamInfo &stream,
                                                const QStringList &languageHints);
// The audio-only MP4 stream with an mp4a codec to merge with a video-only stream: a hinted
// language first (or, without hints, only default or unlabelled tracks), then the highest bitrate.
std::optional<YoutubeStreamInfo> selectAdaptiveAudioStream(const QList<YoutubeStreamInfo> &audio,
                                                           const QStringList &languageHints);

// 360, 480, 720 or 1080 from the stream's quality label, its resolution when it has no label;
// 0 for every other quality.
int youtubeVideoQualityHeight(const YoutubeStreamInfo &stream);
bool isYoutubeDownloadableHeight(int height);
// The manifest's muxed H.264 MP4 streams of an offline height with an address, tallest first.
QList<YoutubeStreamInfo> youtubeOfflineMuxedStreams(const YoutubeStreamManifest &manifest);
// The qualities a manifest offers, tallest first; the lowest is recommended.
QList<YoutubeOfflineVideoDownloadOption>
buildYoutubeVideoDownloadOptions(const QString &videoId, const YoutubeStreamManifest &manifest,
                                 const QStringList &languageHints);

// A manifest together with the client profile that delivered it.
struct YoutubeOfflineManifestSelection
{
    YoutubeStreamManifest manifest;
    YoutubeClientProfile profile;
};

// Whether two policies steer downloads alike: the same client lists, blocked tags and number of
// download clients.
bool sameYoutubeDownloadPolicy(const YoutubeDownloadPolicy &a, const YoutubeDownloadPolicy &b);

// The manifests of the latest listings, for the download that follows: at most 8 videos, each
// for 300 s on the clock.
class YoutubeOfflineManifestCache
{
public:
    static constexpr qsizetype kCapacity = 8;
    static constexpr std::chrono::seconds kLifetime{300};

    explicit YoutubeOfflineManifestCache(const Clock &clock)
        : m_clock(clock)
    {}

    // Drops the expired entries and this video's, makes room by dropping the oldest, then keeps
    // the listing's manifest.
    void store(const QString &videoId, QStringList languageHints, YoutubeDownloadPolicy policy,
               YoutubeOfflineManifestSelection selection);
    // Takes this video's entry out of the cache; answers its manifest only while it is fresh and
    // was listed under the same policy and the same hints.
    std::optional<YoutubeOfflineManifestSelection> take(const QString &videoId,
                                                        const QStringList &languageHints,
                                                        const YoutubeDownloadPolicy &policy);
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString &videoId) const;

private:
    struct Entry
    {
        QString videoId;
        std::chrono::nanoseconds expiresAt{};
        QStringList languageHints;
        YoutubeDownloadPolicy policy;
        YoutubeOfflineManifestSelection selection;
    };

    const Clock &m_clock;
    // In insertion order, oldest first.
    QList<Entry> m_entries;
};

// The part files of an adaptive download: the target with ".video" and ".audio" appended.
QString youtubeOfflineVideoPartPath(const QString &target);
QString youtubeOfflineAudioPartPath(const QString &target);
// ffmpeg's arguments that copy the two parts into one MP4 (after ffmpeg's fixed prefix).
QStringList youtubeOfflineMergeArguments(const QString &videoPart, const QString &audioPart,
                                         const QString &target);

struct YoutubeOfflineMergeOutcome
{
    enum class Status { merged, cancelled, failed };

    Status status = Status::failed;
    // The target's length when merged.
    qint64 bytes = 0;
    // When failed: ffmpeg's failure description, else its log output, else its status.
    QString failureDetail;
};

// "YouTube 视频合成失败: " followed by the detail.
QString youtubeOfflineMergeFailureMessage(const QString &detail);

// Copies the two parts into `target` (its folder made when missing) with ffmpeg. Cancelled when
// `isCancelled` answers true afterwards or ffmpeg reports a cancelled run; merged only when ffmpeg
// succeeded and the target is not empty. Both part files are deleted afterwards, whatever
// happened.
QCoro::Task<YoutubeOfflineMergeOutcome> mergeYoutubeOfflineParts(QString videoPart,
                                                                 QString audioPart, QString target,
                                                                 std::function<bool()> isCancelled);

} // namespace velmo
