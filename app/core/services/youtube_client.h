#pragma once

// Our YouTube client: the nine client profiles (their request payloads live in the data file
// ":/velmo/youtube/client_profiles.json"), the ordered profile lists built from the server's
// configuration, and the stream manifest of a video asked of the player interface
// ("/youtubei/v1/player") with exactly one profile per request. A stream that carries only a
// cipher and no address is skipped.

#include "core/services/youtube_client_errors.h"
#include "core/services/youtube_rejecting_http_client.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct YoutubeClientProfile
{
    QString configName;
    QString displayName;
    // The YouTube client the profile presents itself as, and its version and user agent.
    QString clientName;
    QString clientVersion;
    QString userAgent;
    // Further context fields of the request (device, system), as the data file gives them.
    json::Object extraContext;

    bool operator==(const YoutubeClientProfile &) const = default;
};

size_t qHash(const YoutubeClientProfile &record, size_t seed = 0) noexcept;

// The nine profiles in the order of the data file: "visionos", "android", "androidMusic",
// "androidVr", "ios", "mediaConnect", "mweb", "safari", "tv".
const QList<YoutubeClientProfile> &youtubeClientProfiles();
const YoutubeClientProfile *youtubeClientByConfigName(const QString &configName);
// The display name of a configuration name; "Unknown" for one not in the table.
QString youtubeClientDisplayName(const QString &configName);

// "androidVr", "ios", "android", "androidMusic", "mweb", "safari", "tv", "mediaConnect".
QStringList defaultVideoPreferredClients();
// "visionos" followed by the video defaults.
QStringList defaultAudioPreferredClients();
// Known names only, each once at its first place.
QStringList resolveYoutubeClients(const QStringList &names);
// Without configuration the defaults; else the configured defaults in default order, then the
// other configured profiles in configured order.
QStringList videoPreferredClients(const std::optional<QStringList> &configured);
// The configured list (known names, each once) in the server's order, else the defaults.
QStringList audioPreferredClients(const std::optional<QStringList> &configured);
// "visionos", then the video list without it.
QStringList offlineVideoPreferredClients(const std::optional<QStringList> &configured);

struct YoutubeAudioTrack
{
    QString id;
    bool isDefault = false;

    bool operator==(const YoutubeAudioTrack &) const = default;
};

size_t qHash(const YoutubeAudioTrack &record, size_t seed = 0) noexcept;

struct YoutubeStreamInfo
{
    enum class Kind { muxed, audioOnly, videoOnly, hlsMuxed };

    Kind kind = Kind::muxed;
    int itag = 0;
    QUrl url;
    // "mp4", "webm", "m3u8", ...
    QString container;
    qint64 sizeBytes = 0;
    qint64 bitrate = 0;
    QString audioCodec;
    QString videoCodec;
    int width = 0;
    int height = 0;
    QString qualityLabel;
    // The media type with its parameters: "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"".
    QString mimeType;
    std::optional<YoutubeAudioTrack> audioTrack;

    bool operator==(const YoutubeStreamInfo &) const = default;
};

size_t qHash(const YoutubeStreamInfo &record, size_t seed = 0) noexcept;

struct YoutubeStreamManifest
{
    QList<YoutubeStreamInfo> streams;

    QList<YoutubeStreamInfo> muxed() const { return ofKind(YoutubeStreamInfo::Kind::muxed); }
    QList<YoutubeStreamInfo> audioOnly() const
    {
        return ofKind(YoutubeStreamInfo::Kind::audioOnly);
    }
    QList<YoutubeStreamInfo> videoOnly() const
    {
        return ofKind(YoutubeStreamInfo::Kind::videoOnly);
    }
    QList<YoutubeStreamInfo> hlsMuxed() const { return ofKind(YoutubeStreamInfo::Kind::hlsMuxed); }
    QList<YoutubeStreamInfo> ofKind(YoutubeStreamInfo::Kind kind) const;

    bool operator==(const YoutubeStreamManifest &) const = default;
};

size_t qHash(const YoutubeStreamManifest &record, size_t seed = 0) noexcept;

// The streams of a player answer; throws the unplayable family for a video that cannot be
// played, YoutubeExplodeException for an answer that is not one.
YoutubeStreamManifest parseYoutubePlayerResponse(const json::Value &answer, const QString &videoId);

// What the watch page tells of a video.
struct YoutubeVideoMetadata
{
    QString id;
    QString title;
    QString author;
    QString channelId;
    std::optional<qint64> durationSeconds;
    QString description;
    QStringList keywords;
    qint64 viewCount = 0;

    bool operator==(const YoutubeVideoMetadata &) const = default;
};

size_t qHash(const YoutubeVideoMetadata &record, size_t seed = 0) noexcept;

// The metadata out of a watch page's embedded player answer; throws VideoUnavailableException
// when the page holds none.
YoutubeVideoMetadata parseYoutubeWatchPage(const QByteArray &page, const QString &videoId);

class YoutubeClient
{
public:
    // `playerEndpoint`: the player interface's address (a setting).
    explicit YoutubeClient(YoutubeRejectingHttpClient &http,
                           QUrl playerEndpoint = QUrl(QStringLiteral(
                               "https://www.youtube.com/youtubei/v1/player?prettyPrint=false")));

    // The manifest from one profile. Throws FatalFailureException for an answer the client
    // cannot go on from, the unplayable family, or the HTTP client's failures.
    QCoro::Task<YoutubeStreamManifest> getManifest(const QString &videoId,
                                                   const YoutubeClientProfile &profile);

    // The metadata of a video id from its watch page (no profile). Throws as getManifest.
    QCoro::Task<YoutubeVideoMetadata> getVideoMetadata(const QString &videoId);

    // The player request body of a profile.
    static json::Object playerRequestBody(const QString &videoId,
                                          const YoutubeClientProfile &profile);

private:
    YoutubeRejectingHttpClient &m_http;
    QUrl m_playerEndpoint;
};

} // namespace velmo
