#pragma once

// The app-wide holder of the background upload queue: copies the user's own media file of a
// transcript to object storage, one entry per transcript, as a resumable multipart upload with 5
// parts in flight. Every accepted part is written into the persisted entry at once, so an upload
// cut off by quitting goes on at the next run with the missing parts only. Failures end in stable
// codes in the entry's `error`; entries whose automatic upload may not run now wait, deferred.
//
//     BackgroundUploadCubit uploads(std::move(environment));
//     uploads.reconcileImportSourcesOnStartup(ImportSourceCache::sessionStartMs());
//     uploads.bindBackupAccount(userId, canStart, canStartWifi);
//     co_await uploads.start(basePath, name, path, QString::number(transcriptId));
//
// Everything runs on the UI thread; the waits are the only points where other work interleaves.
// Every long operation notes the account generation when it begins and gives up (leaving its
// entry deferred) when the bound account changed.

#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "core/services/oss_service.h"
#include "core/services/video_upload_remux_service.h"
#include "core/time/clock.h"
#include "features/upload/cubit/background_upload_errors.h"
#include "features/upload/cubit/background_upload_state.h"
#include "shared/cubit/hydrated_cubit.h"
#include "shared/models/config/media_type.h"
#include "shared/models/oss/sts_token.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class CrashReporter;
class ImportSourceCache;
class TranscriptMediaRepository;
class TranscriptRepository;

// A gate that says whether uploads may run now.
using UploadGate = std::function<bool()>;

// What the holder is made with; the root hands the application's.
struct BackgroundUploadEnvironment
{
    PersistedStateStore *store = nullptr;
    TranscriptMediaRepository *media = nullptr;
    TranscriptRepository *transcripts = nullptr;
    Clock *clock = nullptr;
    CrashReporter *crashReporter = nullptr;
    // Temporary credentials of the purpose cloudSyncMedia.
    std::function<QCoro::Task<StsToken>()> credentials;
    // A storage client for the credentials.
    std::function<std::unique_ptr<OssClient>(const StsToken &)> createClient;
    // Opens the import-source cache.
    std::function<std::unique_ptr<ImportSourceCache>()> openImportCache;
    // The media file-type lists; the built-in ones when empty.
    std::function<MediaFileTypeConfig()> mediaFileTypes;
    // The remux step; one with its defaults when empty.
    std::shared_ptr<const VideoUploadRemuxService> remux;
    // Whether a file can be opened for reading; opens and closes it when empty.
    std::function<bool(const QString &)> canReadFile;
};

// Request settings of one upload: the cancellation token, extra headers and the send progress.
struct UploadRequestSettings
{
    OssRequestOptions options;
    std::function<void(qint64, qint64)> onSendProgress;
};

// The options of a start: the gate of an automatic upload (asked again at every step), the
// recovery of a missing source, and which deferral code a closed gate leaves.
struct BackgroundUploadStartOptions
{
    UploadGate canStart;
    // Fetches the source again when the file is missing.
    std::function<QCoro::Task<QString>()> recoverMissingSource;
    bool wifiOnly = false;
};

// What a resume does with an entry's stored preparation.
enum class BackgroundUploadResumeAction {
    restartPreparation,
    startPreparedUpload,
    resumePreparedMultipart,
};

BackgroundUploadResumeAction backgroundUploadResumeAction(const BackgroundUploadFileInfo &entry,
                                                          bool preparedFileUsable);

namespace background_upload_detail {
struct MultipartRun;
struct Flight;
} // namespace background_upload_detail

class BackgroundUploadCubit : public HydratedCubit<BackgroundUploadState>
{
public:
    static QString storageKey() { return QStringLiteral("BackgroundUploadCubit"); }
    static constexpr int kPartsInFlight = 5;
    static constexpr int kMaxAutomaticFailures = 3;

    using StartOptions = BackgroundUploadStartOptions;

    explicit BackgroundUploadCubit(BackgroundUploadEnvironment environment,
                                   QObject *parent = nullptr);
    ~BackgroundUploadCubit() override;

    // Uploads a transcript's source file; failures are recorded in the entry, not raised.
    QCoro::Task<void> start(std::optional<QString> basePath, QString fileName, QString filePath,
                            QString transcriptId, StartOptions options = {});
    // Drops the entry (its owned prepared file deleted).
    void remove(const QString &id);
    // Carries a transcript's entry through to completion; nothing when one runs for it.
    QCoro::Task<void> resume(QString transcriptId, UploadGate canStart = {}, bool wifiOnly = false);

    bool isActiveFor(const QString &transcriptId) const;
    void bindBackupAccount(std::optional<QString> accountId, UploadGate canStart,
                           UploadGate canStartWifi);
    void suppressBackup(qint64 transcriptId);
    void resumeBackupPreference(qint64 transcriptId, const QString &accountId, int generation);

    // One counted automatic attempt: none when not run (limit, active, running) or the attempt
    // gave none; true when it gave true and the entry did not fail; false otherwise.
    QCoro::Task<std::optional<bool>>
    runAutomaticBackupAttempt(qint64 transcriptId, std::optional<QString> accountId,
                              std::function<QCoro::Task<std::optional<bool>>()> attempt);
    bool automaticBackupLimitReached(const QString &accountId, qint64 transcriptId) const;
    int automaticFailureCount(const QString &accountId, qint64 transcriptId) const;
    QCoro::Task<void> resumeAutomatically(QString transcriptId, UploadGate canStart = {},
                                          UploadGate canStartWifi = {});
    // Completed entries release their sources; the other pending ones resume automatically.
    QCoro::Task<void> resumeAllPending(UploadGate canStart = {}, UploadGate canStartWifi = {});
    // The start-up reconciliation of the import cache: the first call starts it; every call waits
    // for that one run.
    QCoro::Task<void> reconcileImportSourcesOnStartup(qint64 startMs);

    static std::optional<QString> underlyingError(const std::optional<QString> &error)
    {
        return upload_errors::underlyingError(error);
    }
    static double mappedUploadProgress(qint64 sent, bool inspected, qint64 total);
    static UploadRequestSettings withMediaContentType(UploadRequestSettings settings,
                                                      const QString &path);

    std::optional<BackgroundUploadFileInfo> fileInfoById(const QString &id) const;
    std::optional<BackgroundUploadFileInfo> fileInfoByTranscript(const QString &transcriptId) const;
    const std::optional<QString> &backupAccountId() const { return m_backupAccountId; }
    int accountGeneration() const { return m_accountGeneration; }
    int suppressionRevision() const { return m_suppressionRevision; }
    bool hasScheduledRetry(const QString &transcriptId) const
    {
        return m_scheduledRetries.contains(transcriptId);
    }

    void close() override;

private:
    friend struct background_upload_detail::MultipartRun;
    // The speed measure of part bookkeeping (bench/upload_queue_bench.cpp).
    friend struct BackgroundUploadBenchProbe;
    using Run = background_upload_detail::MultipartRun;

    // Entry updates, by id; an unknown id changes nothing.
    void updateEntry(const QString &id,
                     const std::function<void(BackgroundUploadFileInfo &)> &change);
    void updateProgress(const QString &id, double value);
    void updateError(const QString &id, const QString &code);
    void resetForFreshPreparation(const QString &id);
    void clearMultipartProgress(const QString &id);
    void clearPreparation(const QString &id);
    void markDeferred(const QString &id, bool wifiOnly);
    void appendPart(const QString &id, const BackgroundUploadPartInfo &part);
    bool isDeferred(const BackgroundUploadFileInfo &entry) const;
    bool isWifiDeferred(const BackgroundUploadFileInfo &entry) const;

    // The transcript id of the entry, or empty text.
    QString transcriptIdOf(const QString &id) const;
    void requirePermission(const LifetimeToken &alive, int generation,
                           const UploadGate &canStart) const;
    bool canRead(const QString &path) const;
    MediaType mediaTypeOf(const QString &path) const;

    QCoro::Task<void> doStart(std::optional<QString> basePath, QString fileName, QString filePath,
                              QString transcriptId, StartOptions options, int generation);
    QCoro::Task<void> doResume(QString transcriptId, UploadGate canStart, bool wifiOnly);
    QCoro::Task<void> runFlight(std::shared_ptr<background_upload_detail::Flight> flight,
                                QString transcriptId, QCoro::Task<void> work);
    QCoro::Task<PreparedVideoUpload> prepareUploadSource(QString id, MediaType type, QString file);
    // Credentials, client, key, upload and the bookkeeping after it.
    QCoro::Task<void> uploadPrepared(QString id, QString transcriptId, MediaType type,
                                     PreparedVideoUpload prepared, QString sourcePath,
                                     bool continueStored, int generation, UploadGate canStart);
    QCoro::Task<void> multipartUpload(OssClient &client, QString file, QString entryId,
                                      QString objectKey, UploadRequestSettings settings);
    QCoro::Task<void> resumeMultipartUpload(OssClient &client, QString file, QString entryId,
                                            QString objectKey, UploadRequestSettings settings);
    QCoro::Task<void> runParts(OssClient &client, std::shared_ptr<Run> run, QString objectKey,
                               QString uploadId, QList<qint64> partNumbers);
    QCoro::Task<void> partJob(OssClient &client, std::shared_ptr<Run> run, QString objectKey,
                              QString uploadId, qint64 partNumber, qint64 offset, qint64 length);
    QCoro::Task<void> abortAfterFailure(OssClient &client, QString objectKey, QString uploadId);
    // Aborts a stored upload, deletes an owned copy, resets the entry and prepares the source
    // again; none when the source is missing or unreadable (the entry then failed).
    QCoro::Task<std::optional<PreparedVideoUpload>>
    restartPreparation(BackgroundUploadFileInfo entry, QString preparedPath, MediaType type);
    QCoro::Task<void> abortPersistedMultipart(BackgroundUploadFileInfo entry, QString preparedPath);
    QCoro::Task<QString> retainUploadSource(QString id, QString file, std::optional<int> generation,
                                            UploadGate canStart);
    QCoro::Task<void> releaseImportSource(QString path);
    QCoro::Task<std::optional<QSet<qint64>>> skippedBackups();
    QCoro::Task<void> updateCompleted(BackgroundUploadFileInfo entry);
    QCoro::Task<void> cleanupOwnedPreparation(BackgroundUploadFileInfo entry);
    QCoro::Task<void> finalizePreparationAfterAttempt(QString id, PreparedVideoUpload prepared);
    QCoro::Task<void> runRetry(QString transcriptId, int generation, UploadGate canStart,
                               bool wifiOnly);
    QCoro::Task<void>
    reconcileImportSources(std::shared_ptr<background_upload_detail::Flight> flight,
                           qint64 startMs);
    void retryDeferredOnce(const QString &transcriptId, int generation, UploadGate canStart,
                           bool wifiOnly);
    void recordRemuxBreadcrumb(const PreparedVideoUpload &prepared, const QString &source,
                               const QString &transcriptId);
    void reportFailure(const std::exception_ptr &error, const QString &message, json::Object data);
    void countAutomaticFailure(const std::optional<QString> &accountId, qint64 transcriptId);

    BackgroundUploadEnvironment m_env;
    std::shared_ptr<const VideoUploadRemuxService> m_remux;
    std::optional<QString> m_backupAccountId;
    int m_accountGeneration = 0;
    int m_suppressionRevision = 0;
    QSet<qint64> m_suppressedBackups;
    QSet<QString> m_acceptingSources;
    QSet<QString> m_scheduledRetries;
    QSet<QString> m_runningAttempts;
    UploadGate m_canStart;
    UploadGate m_canStartWifi;
    QHash<QString, std::shared_ptr<background_upload_detail::Flight>> m_inFlight;
    QHash<QString, std::shared_ptr<ScheduledTimer>> m_retryTimers;
    std::shared_ptr<background_upload_detail::Flight> m_reconcileOnce;
    LifetimeGuard m_lifetime{"The background upload queue"};
};

} // namespace velmo
