#pragma once

// The server's transcript area under the prefix "/transcript": creating a transcript and the
// checks before it, reading a transcript (alone, with chosen parts, the status of many), updating
// and deleting one, its subtitle masks, full-screen subtitle position, content blocks, learning
// segments, speaker names and translation language, the short-video re-parse, the cloud-drive
// import and the cloud-backup states.

#include "core/api_client/repository_frame.h"
#include "core/utils/link_import_type.h"
#include "core/utils/string_map.h"
#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"
#include "shared/models/config/language_config.h"
#include "shared/models/config/link_import_config.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/models/transcript/content_block.h"
#include "shared/models/transcript/fullscreen_subtitle_position.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/transcript.h"
#include "shared/models/transcript/transcript_loop_snapshot.h"
#include "shared/models/transcript/transcription_range.h"
#include "shared/repository/short_video_extraction.h"

#include <QList>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class WebArticleOverviewStorage;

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

// The values of a transcript creation, each named as its request key. The texts marked "when not
// empty" are sent only when given and not empty; the other optional values only when given.
struct TranscriptCreation
{
    // Sent as null when absent.
    std::optional<QString> name;
    std::optional<TranscriptionRange> transcriptionRange;
    // The diagnostics attempt that traces this creation.
    std::optional<QString> diagnosticAttemptId;
    // The object key of the uploaded audio; sent as null when absent.
    std::optional<QString> opus;
    // Whole seconds.
    qint64 duration = 0;
    QStringList languageHints;
    // "youtube", "video", "audio", ...
    QString type;
    // When not empty.
    std::optional<QString> collectionId;
    std::optional<qint64> contentId;
    std::optional<qint64> episodeId;
    // When not empty: the thumbnail's address or object key.
    std::optional<QString> thumbnail;
    // When not empty.
    std::optional<QString> localFilePath;
    // When not empty: the upload folder of the transcript's files.
    std::optional<QString> basePath;
    // When not empty: the YouTube video.
    std::optional<QString> videoId;
    // When not empty.
    std::optional<QString> bilibiliVideoId;
    // When not empty.
    std::optional<QString> applePodcastUrl;
    std::optional<qint64> baiduNetdiskFileId;
    std::optional<LinkImportResponse> linkImportData;
    // The uploaded chunks of a long audio as the transcription job writes them; sent only when
    // there is at least one.
    std::optional<QList<json::Object>> transcriptionChunks;
};

// The source whose transcript checkExistingTranscript looks for; every absent value goes into
// the query as a bare key.
struct ExistingTranscriptQuery
{
    std::optional<QString> bilibiliVideoId;
    std::optional<QString> collectionId;
    std::optional<qint64> contentId;
    std::optional<qint64> episodeId;
    std::optional<QString> youtubeVideoId;
    QString type;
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
    // The longest media the duplicate check asks about, in seconds (12 hours).
    static constexpr qint64 kLongestDuplicateCheckSeconds = 43200;
    // The `linkPlatform` a cloud-backup transcript's media gets when the server left the key out:
    // its source must still be fetched with the transcript's media.
    static QString unknownCloudBackupSource();

    // POST <prefix>/create with the creation's keys in order, logged with its duration, type,
    // chunk count and base path. A failure is logged and throws the server's message or
    // "FAILED_TO_CREATE_TRANSCRIPT" (a cancelled token included).
    QCoro::Task<Transcript> create(TranscriptCreation creation,
                                   std::optional<CancelToken> cancelToken = std::nullopt) const;
    // GET <prefix>/check-existing with all six query keys: the transcript of that source, or
    // nothing. Every failure throws "Failed to check existing transcript".
    QCoro::Task<std::optional<Transcript>>
    checkExistingTranscript(ExistingTranscriptQuery query) const;
    // GET <prefix>/possible-duplicate?name&duration&type: a transcript that may be the same
    // media, or nothing. Asks nothing for an empty name or a duration outside 1 to 12 hours'
    // seconds; never throws.
    QCoro::Task<std::optional<Transcript>> findPossibleDuplicate(qint64 duration, QString name,
                                                                 QString type) const;
    // GET <prefix>/<id>, the id as one path segment. Every failure throws
    // TranscriptNotFoundException.
    QCoro::Task<Transcript> getTranscript(QString transcriptId) const;
    // POST <prefix>/content-blocks/ai: asks the server to build the content blocks; the answer
    // and any failure are ignored.
    QCoro::Task<void> requestTranscriptContentBlocks(qint64 transcriptId) const;
    // GET <prefix>/content-blocks/transcript/<id>; nothing on any failure.
    QCoro::Task<std::optional<TranscriptContentBlocksResponse>>
    getTranscriptContentBlocks(qint64 transcriptId) const;
    // POST <prefix>/segment: segments cut automatically every `splitDuration`; an empty list on
    // any failure.
    QCoro::Task<QList<TranscriptSegment>> createTranscriptSegments(qint64 transcriptId,
                                                                   qint64 splitDuration) const;
    // POST <prefix>/segment/manual: each id ends one segment; an empty list on any failure.
    QCoro::Task<QList<TranscriptSegment>>
    createManualTranscriptSegments(qint64 transcriptId, QList<qint64> endSentenceIds) const;
    // PATCH <prefix>/subtitle/<id>/speaker-names?response=lite: speaker id (decimal text) to
    // display name. The names the server answers, every value as text; empty when the answer's
    // `speakerNames` is no object. Throws the server's message or "Failed to update speaker
    // names".
    QCoro::Task<StringMap> updateSubtitleSpeakerNames(qint64 transcriptId,
                                                      StringMap speakerNames) const;
    // PATCH <prefix>/<id> with `translationTargetLanguage` (null for none); nothing on any failure.
    QCoro::Task<std::optional<Transcript>>
    updateTranslationTargetLanguage(qint64 transcriptId, std::optional<QString> languageCode) const;
    // GET <prefix>/link/import/short-video?url&existingTranscriptId&timeoutMs=20000: the link's
    // current addresses. A failure or an answer without a media address throws
    // BadStateException "Saved short-video source unavailable".
    QCoro::Task<LinkImportResponse>
    reparseSavedShortVideoOnServer(QString link, qint64 existingTranscriptId) const;
    // GET /user/cloud-backups?backupView=active: the transcripts whose backup is active. Throws
    // BadStateException "Cloud backup status unavailable".
    QCoro::Task<QList<Transcript>> getPendingCloudBackups() const;
    // GET /user/cloud-backups?backupView=skipped: the `items` of the answer; an answer that is a
    // list gives none. Throws BadStateException "Skipped backup status unavailable".
    QCoro::Task<QList<Transcript>> getSkippedCloudBackups() const;
    // PATCH /user/cloud-backups/<id> with `skipped`; done only when the server echoes the flag,
    // else throws BadStateException "Could not update backup preference".
    QCoro::Task<void> setCloudBackupSkipped(qint64 transcriptId, bool skipped) const;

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
