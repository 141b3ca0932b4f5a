#pragma once

// The server's transcript area under the prefix "/transcript": reading a transcript with chosen
// parts and the status of many, updating and deleting one, its subtitle masks, its full-screen
// subtitle position and its learning segments, and the cloud-drive import.

#include "core/api_client/repository_frame.h"
#include "core/utils/link_import_type.h"
#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"
#include "shared/models/config/language_config.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/models/transcript/fullscreen_subtitle_position.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/transcript.h"
#include "shared/models/transcript/transcript_loop_snapshot.h"
#include "shared/repository/short_video_extraction.h"

#include <QList>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class WebArticleOverviewStorage;

enum class SubtitleMaskMode { normal, fullscreen };

// The server reports that importing server-hosted media is paused.
class ServerMediaImportPausedException : public std::exception
{
public:
    const char *what() const noexcept override { return "ServerMediaImportPausedException"; }
};

// What linkImport takes besides the link.
struct LinkImportOptions
{
    // Asked of the server (getLinkImportType) when not given.
    std::optional<LinkImportType> platform;
    // Fetched from the server when not given.
    std::optional<LinkImportConfig> linkImportConfig;
    // Sent only with a re-import of existing content (forExistingContent without forNewImport).
    std::optional<qint64> existingTranscriptId;
    bool forExistingContent = false;
    bool forNewImport = false;
};

// The changes of updateTranscript. `learnConfig` holding nothing clears the stored loop state;
// left unset, the loop state is not sent.
struct TranscriptUpdate
{
    std::optional<QString> name;
    std::optional<bool> showSubtitleMask;
    std::optional<std::optional<TranscriptLoopSnapshot>> learnConfig;
};

class TranscriptRepository : public Repository
{
public:
    explicit TranscriptRepository(ApiClient &client, QString prefix = QStringLiteral("/transcript"))
        : Repository(std::move(prefix), client)
    {}
    // `overviews` loses a transcript's stored web-article overview once the transcript is
    // deleted; `extraction` is the short-video extraction the link import will run. Both must
    // outlive the repository; without overviews none is removed, without an extraction the link
    // import uses makeServerOnlyShortVideoExtraction().
    TranscriptRepository(ApiClient &client, WebArticleOverviewStorage *overviews,
                         ShortVideoExtraction *extraction)
        : Repository(QStringLiteral("/transcript"), client)
        , m_overviews(overviews)
        , m_extraction(extraction)
    {}

    // GET <prefix>/recent-languages: how often the user's recent transcriptions used each
    // language. Nothing after a logged failure; never throws.
    QCoro::Task<std::optional<RecentTranscriptionLanguages>> getRecentLanguages() const;

    // Imports a pasted link: server-hosted media and other links through the server; TikTok on
    // the device; Douyin and Xiaohongshu on the device with the server as fallback, within the
    // time budgets of the extraction's runner. Nothing only when the general server import
    // answers without data. Throws the messages of each path; the extraction's own errors and
    // cancellations pass through unchanged.
    QCoro::Task<std::optional<LinkImportResponse>> linkImport(QString link,
                                                              LinkImportOptions options = {}) const;
    // The server's halves of the Douyin import. POST <prefix>/link/import/douyin-sign: the signed
    // detail request the device then sends; throws the server's message or "抖音签名失败".
    QCoro::Task<DouyinSignedDetail> signDouyinDetail(std::optional<CancelToken> cancelToken,
                                                     QString videoId, QString userAgent,
                                                     std::optional<QString> msToken) const;
    // POST <prefix>/link/import/douyin-artifact: the server parses a page the device fetched.
    // Throws DouyinRemoteParseFallbackException when the device should parse it itself, and a
    // plain exception when the import is refused (codes LINK_IMPORT_DISABLED and
    // DOUYIN_ARTIFACT_INVALID, statuses 401 and 403).
    QCoro::Task<LinkImportResponse>
    parseDouyinArtifact(DouyinPageArtifact artifact, std::optional<CancelToken> cancelToken) const;

    // GET <prefix>/baidu-netdisk/import?baiduNetdiskFsId. Throws the server's message or
    // "Failed to import baidu netdisk".
    QCoro::Task<std::optional<BaiduNetdiskImportResponse>> baiduNetdiskImport(QString fsId) const;
    // GET <prefix>/<id>/with with one `with` key per part, decoded off the UI thread (a
    // transcript with its subtitle can be tens of megabytes). Every failure throws
    // TranscriptNotFoundException.
    QCoro::Task<std::optional<Transcript>> getTranscriptWith(QString transcriptId,
                                                             QStringList parts) const;
    // POST <prefix>/statuses; no request for no ids. Throws the server's message or "Failed to
    // fetch transcript statuses".
    QCoro::Task<QList<Transcript>> getTranscriptStatuses(QList<qint64> transcriptIds,
                                                         QStringList parts) const;
    // PATCH <prefix>/<id>; nothing on any failure.
    QCoro::Task<std::optional<Transcript>> updateTranscript(qint64 transcriptId,
                                                            TranscriptUpdate update) const;
    // DELETE <prefix>/<id>, then the stored overview goes. Throws "Failed to delete transcript".
    QCoro::Task<void> deleteTranscript(qint64 transcriptId) const;
    // PUT <prefix>/<id>/subtitle-mask. Throws the server's message or
    // "FAILED_TO_SAVE_SUBTITLE_MASKS".
    QCoro::Task<void> saveSubtitleMasks(qint64 transcriptId, QList<SubtitleMask> masks,
                                        SubtitleMaskMode mode) const;
    // <prefix>/<id>/fullscreen-subtitle-position/<profile>; failures throw BadStateException.
    QCoro::Task<std::optional<FullscreenSubtitlePosition>>
    getFullscreenSubtitlePosition(qint64 transcriptId, QString layoutProfile) const;
    QCoro::Task<void> saveFullscreenSubtitlePosition(QString accountId, qint64 transcriptId,
                                                     QString layoutProfile,
                                                     FullscreenSubtitlePosition position) const;
    // GET <prefix>/segment/transcript/<id>; an empty list on any failure.
    QCoro::Task<QList<TranscriptSegment>>
    getTranscriptSegments(qint64 transcriptId, bool includePracticeProgress = false) const;
    // POST <prefix>/segment/complete. Throws "Failed to update transcript segment".
    QCoro::Task<std::optional<TranscriptSegment>> completeTranscriptSegment(qint64 segmentId) const;

private:
    WebArticleOverviewStorage *m_overviews = nullptr;
    ShortVideoExtraction *m_extraction = nullptr;
};

} // namespace velmo
