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
#include "shared/models/content_source.h"
#include "shared/models/link_import/douyin_mix_import.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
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

private:
    ContentSourceDeviceImport m_deviceImport;
};

} // namespace velmo
