#pragma once

// The server's content sources (followed channels, podcast feeds, playlists, collections) and
// their episodes under the prefix "/content-source".
//
// A Douyin collection is imported with the help of the device: the collection is gathered on
// the device (`DouyinMixImportSource`, signing each list page through this repository), written
// to a temporary JSON file and uploaded to object storage (`ObjectStorageUploader`), and the
// import request names the uploaded object. When any of that fails the import goes on without
// it and the server gathers the collection itself. Both services are handed in; by default
// neither is available.

#include "core/api_client/repository_frame.h"
#include "core/services/object_storage_uploader.h"
#include "shared/models/content/rss_feed.h"
#include "shared/models/content_source.h"
#include "shared/models/link_import/douyin_mix_import.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The optional members of an episode page request; absent ones, and false flags, are not sent.
struct ContentEpisodeQuery
{
    qint64 offset = 0;
    std::optional<QString> sort;
    std::optional<QString> keyword;
    std::optional<QString> guid;
    std::optional<qint64> maxDurationSeconds;
    bool requireOssMedia = false;
    bool untranscribedOnly = false;
};

// One episode's status as the status check gives it.
struct EpisodeStatusPair
{
    qint64 id = 0;
    QString status;

    bool operator==(const EpisodeStatusPair &) const = default;
    QString toString() const;
};

size_t qHash(const EpisodeStatusPair &record, size_t seed = 0) noexcept;

// A Bilibili link brought in as a source; `refreshFailed` when the server could not fetch the
// episodes of a source it already had ("failed" or "deferred").
struct BilibiliImportResult
{
    bool refreshFailed = false;
    ContentSource source;

    bool operator==(const BilibiliImportResult &) const = default;
};
size_t qHash(const BilibiliImportResult &record, size_t seed = 0) noexcept;

// One page of a podcast feed's preview.
struct PodcastPreviewPage
{
    RssFeed feed;
    bool hasMore = false;
    // Episodes in the whole feed.
    qint64 total = 0;

    bool operator==(const PodcastPreviewPage &) const = default;
};
size_t qHash(const PodcastPreviewPage &record, size_t seed = 0) noexcept;

// What a discovery listing asks for. `tagId` and `newArrival` are sent only when given.
struct ContentSourceListQuery
{
    QString language;
    std::optional<qint64> tagId;
    std::optional<bool> newArrival;
    qint64 limit = 20;
    qint64 offset = 0;
};

// Listed sources with the user's subscription marks.
struct ContentSourceListing
{
    // In the server's order.
    QList<ContentSource> sources;
    // The ids of the listed sources the user follows, in list order.
    QList<qint64> subscribedIds;

    bool operator==(const ContentSourceListing &) const = default;
};
size_t qHash(const ContentSourceListing &record, size_t seed = 0) noexcept;

// One source with whether the user follows it.
struct ContentSourceInfo
{
    bool isSubscribed = false;
    ContentSource source;

    bool operator==(const ContentSourceInfo &) const = default;
};
size_t qHash(const ContentSourceInfo &record, size_t seed = 0) noexcept;

// The ids of the listed source objects whose `isSubscribed` is true, in order; an `id` that is not
// a number is skipped and a fraction is cut.
QList<qint64> subscribedContentSourceIds(const json::Array &listed);

// The device's part in platform imports.
struct ContentSourceDeviceImport
{
    std::shared_ptr<DouyinMixImportSource> douyinMixSource =
        std::make_shared<UnavailableDouyinMixImportSource>();
    std::shared_ptr<ObjectStorageUploader> uploader =
        std::make_shared<UnavailableObjectStorageUploader>();
};

class ContentSourceRepository : public Repository
{
public:
    static constexpr std::chrono::milliseconds kPodcastSubscribeReceiveTimeout{45'000};
    static constexpr qint64 kSubscriptionsPageSize = 100;

    explicit ContentSourceRepository(ApiClient &client, ContentSourceDeviceImport deviceImport = {},
                                     QString prefix = QStringLiteral("/content-source"))
        : Repository(std::move(prefix), client)
        , m_deviceImport(std::move(deviceImport))
    {}

    // GET <prefix>/subscriptions/list with `limit` 100 and `offset`: the followed sources, empty
    // for null data. Throws PlainException with the failure's message.
    QCoro::Task<QList<ContentSource>> getUserSubscriptions(qint64 offset) const;
    // GET <prefix>/<id>/episodes with `limit`, `offset`, then `sort`, `keyword`, `guid`,
    // `requireOssMedia`, `maxDurationSeconds` and `untranscribedOnly` as given; malformed UTF-8 of
    // the answer is replaced. Empty for null data; throws with the failure's message.
    QCoro::Task<QList<ContentEpisode>> getContentEpisodes(qint64 sourceId, qint64 pageSize,
                                                          ContentEpisodeQuery query = {}) const;
    // GET <prefix>/episodes/<id> (the id as one path segment): the episode, or nothing for null
    // data or any failure.
    QCoro::Task<std::optional<ContentEpisode>> getEpisode(QString episodeId) const;
    // POST <prefix>/episodes/status-check with `episodeIds`: the statuses, empty for null data.
    // Throws with the failure's message (an element without an integer `id` included).
    QCoro::Task<QList<EpisodeStatusPair>> checkEpisodeStatuses(QList<qint64> episodeIds) const;
    // POST <prefix>/<id>/episodes/translate with `episodeIds`: the language the episodes are
    // being translated into. Throws with the failure's message.
    QCoro::Task<QString> translateEpisodes(qint64 sourceId, QList<qint64> episodeIds) const;
    // GET <prefix>/<id>/transcripts with `includeProjected` true: the result itself.
    QCoro::Task<ApiResult<QList<Transcript>>> fetchContentTranscripts(qint64 sourceId) const;
    // POST <prefix>/user-rss/import with `rssUrl` and `importDataOssKey`: the source, or nothing
    // for null data. Throws with the failure's message.
    QCoro::Task<std::optional<ContentSource>> importRss(QString rssUrl,
                                                        QString importDataOssKey) const;
    // POST <prefix>/podcast/subscribe with `feedUrl`, waiting up to 45 s: the followed source.
    // Throws ImportApplePodcastException: "INVALID_URL" and "RSS_FEED_NOT_FOUND" for the server's
    // codes "PODCAST_INVALID_URL" and "PODCAST_INVALID_RSS", "IMPORT_FAILED" for its other codes
    // and for a rejected envelope, "NETWORK_ERROR", "HTTP_ERROR" for an error status,
    // "UNKNOWN_ERROR", and "SERVER_EMPTY_RESULT" for a success without data. The server's code is
    // the detail, taken only from a rejection below status 500.
    QCoro::Task<ContentSource> subscribePodcastByFeedUrl(QString feedUrl) const;
    // Gathers and uploads the collection on the device (see above), then POST
    // <prefix>/user-douyin/import with `link` and, when uploaded, `importDataOssKey`: the source,
    // or nothing for null data. Throws with the failure's message, or "Failed to import Douyin
    // collection".
    QCoro::Task<std::optional<ContentSource>> importDouyinByLink(QString link) const;
    // POST /transcript/link/import/douyin-sign (not under the prefix) with `mixId`, `cursor`,
    // `count`, `userAgent` and a non-empty `msToken`: the signature, whose `signer` is "none" and
    // `userAgent` the one sent when the answer lacks them. Throws "抖音签名失败" for an empty
    // `signedUrl` and for a failure without a message, else the failure's message.
    QCoro::Task<DouyinSignedDetail> signDouyinMixList(DouyinMixSignRequest request) const;

    // Existence checks. The channel and playlist ids go into the path as one segment. The answer
    // is required; a failure throws PlainException with its message, else "Failed to check youtube
    // channel", "Failed to check youtube playlist" or "Failed to check podcast".
    // GET <prefix>/check-youtube-channel/<id>.
    QCoro::Task<CheckYoutubeChannelResult> checkYoutubeChannel(QString channelId) const;
    // GET <prefix>/check-youtube-playlist/<id>.
    QCoro::Task<CheckYoutubeChannelResult> checkYoutubePlaylist(QString playlistId) const;
    // GET <prefix>/check-podcast with `feedUrl` and `readonly` "true".
    QCoro::Task<CheckYoutubeChannelResult> checkPodcastExists(QString feedUrl) const;

    // Imports. Each answer is required; a failure throws PlainException with its message, else
    // the fallback named.
    // POST <prefix>/user-youtube/import with `youtubeChannelId`, `importDataOssKey`; "Failed to
    // import youtube channel".
    QCoro::Task<ContentSource> importYoutubeChannel(QString youtubeChannelId,
                                                    QString importDataOssKey) const;
    // POST <prefix>/user-youtube-playlist/import with `youtubePlaylistId`, `importDataOssKey`;
    // "Failed to import YouTube playlist".
    QCoro::Task<ContentSource> importYoutubePlaylist(QString youtubePlaylistId,
                                                     QString importDataOssKey) const;
    // POST <prefix>/user-bilibili/import with `link` and `refreshExisting` true; "Failed to import
    // Bilibili link".
    QCoro::Task<BilibiliImportResult> importBilibiliByLink(QString link) const;
    // POST <prefix>/user-baidu-folder/import with `baiduNetdiskPath` and, when given and not
    // empty, `collectionId`; "Failed to import Baidu folder".
    QCoro::Task<ContentSource>
    importBaiduNetdiskFolder(QString folderPath,
                             std::optional<QString> collectionId = std::nullopt) const;
    // POST <prefix>/<id>/subscribe without a body; any data, or none, is success. Throws
    // PlainException with the failure's message, else "Failed to subscribe content source".
    QCoro::Task<void> subscribeContentSource(qint64 sourceId) const;
    // POST <prefix>/podcast/preview with `feedUrl`, `limit` 20 and `offset` (the episodes already
    // shown), waiting up to 45 s. An answer without `title`, `total`, `hasMore` or an `episodes`
    // list fails; throws with the failure's message, else "Failed to load podcast".
    QCoro::Task<PodcastPreviewPage> getPodcastPreview(QString feedUrl, qint64 offset = 0) const;

    // Listing, information and the source's settings.
    // GET <prefix> with `language`, `tagId`, `latestEpisode` true, `newArrival`, `limit` and
    // `offset`. Throws with the failure's message, else "Failed to get content sources".
    QCoro::Task<ContentSourceListing>
    getContentSourcesWithSubscriptionStatus(ContentSourceListQuery query) const;
    // The listing's sources alone.
    QCoro::Task<QList<ContentSource>> getContentSources(ContentSourceListQuery query) const;
    // GET <prefix>/<id>. Throws with the failure's message, else "Failed to get content info".
    QCoro::Task<ContentSourceInfo> getContentInfoWithSubscription(qint64 sourceId) const;
    QCoro::Task<ContentSource> getContentInfo(qint64 sourceId) const;
    // fetchContentTranscripts' list. Throws with the failure's message, else "Failed to get
    // episode transcripts".
    QCoro::Task<QList<Transcript>> getContentTranscripts(qint64 sourceId) const;
    // PATCH <prefix>/<id>/sort-preference with `sort` (null for the default order); failures are
    // dropped.
    QCoro::Task<void> updateSortPreference(qint64 sourceId, std::optional<QString> sort) const;
    // PATCH <prefix>/<id>/show-translation with `showTranslation`; failures are dropped.
    QCoro::Task<void> updateShowTranslation(qint64 sourceId, bool show) const;
    // PATCH <prefix>/<id> with `name`. Throws with the failure's message, else "Failed to rename
    // content source".
    QCoro::Task<void> renameContentSource(qint64 sourceId, QString name) const;
    // DELETE <prefix>/<id>/subscribe: whether the server deleted the source with the
    // subscription. Throws with the failure's message, else "Failed to unsubscribe content
    // source".
    QCoro::Task<bool> unsubscribeContentSource(qint64 sourceId) const;
    // POST <prefix>/<id>/sync without a body. Throws with the failure's message, else "Failed to
    // sync content source".
    QCoro::Task<ContentSource> syncContentSource(qint64 sourceId) const;
    // GET <prefix>/subscriptions/youtube-channel-ids: the text elements. Throws with the
    // failure's message, else "Failed to get user subscription YouTube channel ids".
    QCoro::Task<QSet<QString>> getUserSubscriptionYoutubeChannelIds() const;

    // Episode audio through the server's download proxy.
    // GET <prefix>/episodes/<id>/download-url: the `downloadUrl`, nothing for null data. Throws
    // with the failure's message, else "Failed to get episode download URL".
    QCoro::Task<std::optional<QString>> getEpisodeDownloadUrl(qint64 episodeId) const;
    // POST <prefix>/download-url with `url`: as above, else "Failed to get audio download URL".
    QCoro::Task<std::optional<QString>> getAudioDownloadUrl(QString url) const;
    // The address to play an episode from. The chosen path is `preferredAudioPath` when given
    // (an empty one gives nothing), else `audioUrl`, else `originalAudioUrl`; its media address
    // (getMediaUrl) is the answer, except that for a web address the server's proxied address is
    // asked for first and taken when not empty. Errors of the proxied lookup are logged under
    // "podcast_download_proxy" and never thrown.
    QCoro::Task<std::optional<QString>>
    resolveEpisodeAudioUrl(ContentEpisode episode,
                           std::optional<QString> preferredAudioPath = std::nullopt) const;

private:
    ContentSourceDeviceImport m_deviceImport;
};

} // namespace velmo
