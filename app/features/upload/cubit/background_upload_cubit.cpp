#include "features/upload/cubit/background_upload_cubit.h"

#include "core/json/json.h"
#include "core/services/converter_utils.h"
#include "core/services/oss_multipart_upload_service.h"
#include "core/services/sts_token_manager.h"
#include "core/utils/uid.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/services/crash_reporting/crash_reporter.h"
#include "shared/storage/import_source_cache.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <coroutine>

namespace velmo {

namespace {
Q_LOGGING_CATEGORY(lcBackgroundUpload, "BackgroundUploadCubit")
} // namespace

namespace background_upload_detail {

// Log lines are written here, outside the coroutines.
void logInfo(const QString &line)
{
    qCInfo(lcBackgroundUpload).noquote() << line;
}

void logWarning(const QString &line)
{
    qCWarning(lcBackgroundUpload).noquote() << line;
}

void logCritical(const QString &line)
{
    qCCritical(lcBackgroundUpload).noquote() << line;
}

// The attempt's account changed, no account is bound or the holder closed.
class BackupAccountChanged : public std::runtime_error
{
public:
    BackupAccountChanged()
        : std::runtime_error("backup account changed")
    {}
};

// The attempt's gate says that automatic uploads may not run now.
class AutomaticBackupDeferred : public std::runtime_error
{
public:
    AutomaticBackupDeferred()
        : std::runtime_error("automatic backup deferred")
    {}
};

bool isSignal(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackupAccountChanged &) {
        return true;
    } catch (const AutomaticBackupDeferred &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A running start or resume of one transcript, which others can wait for.
struct Flight
{
    bool done = false;
    AsyncEvent finished;
};

QCoro::Task<void> waitForFlight(std::shared_ptr<Flight> flight)
{
    while (!flight->done)
        co_await flight->finished.wait();
}

void land(Flight &flight)
{
    flight.done = true;
    flight.finished.notifyAll();
}

// Permits handed out first come, first served.
class PartPermits
{
public:
    explicit PartPermits(int permits)
        : m_available(permits)
    {}

    class Awaiter
    {
    public:
        explicit Awaiter(PartPermits &permits)
            : m_permits(permits)
        {}
        bool await_ready() noexcept
        {
            if (m_permits.m_available > 0 && m_permits.m_waiters.empty()) {
                --m_permits.m_available;
                return true;
            }
            return false;
        }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_permits.m_waiters.push_back(handle);
        }
        void await_resume() const noexcept {}

    private:
        PartPermits &m_permits;
    };

    Awaiter acquire() { return Awaiter(*this); }
    // The permit goes straight to the first waiter, when there is one.
    void release()
    {
        if (m_waiters.empty()) {
            ++m_available;
            return;
        }
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        next.resume();
    }

private:
    int m_available;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// One multipart upload in memory: a slot per part, the bytes sent, the failure flag.
struct MultipartRun
{
    explicit MultipartRun(LifetimeToken token)
        : alive(std::move(token))
    {}

    LifetimeToken alive;
    BackgroundUploadCubit *owner = nullptr;
    QString entryId;
    QString filePath;
    qint64 size = 0;
    QList<std::optional<BackgroundUploadPartInfo>> slots;
    qint64 uploaded = 0;
    bool failed = false;
    CancelToken token;
    UploadRequestSettings settings;
    PartPermits permits{BackgroundUploadCubit::kPartsInFlight};

    bool cancelled() const { return token.isCancelled(); }
    void report(qint64 sent, qint64 total) const
    {
        if (settings.onSendProgress)
            settings.onSendProgress(sent, total);
    }
    qint64 filledSlots() const
    {
        return std::count_if(slots.begin(), slots.end(),
                             [](const auto &slot) { return slot.has_value(); });
    }
};

// The parts that complete an upload once its part jobs ran; a failed, cancelled or incomplete run
// ends the upload instead.
QList<OssCompletedPart> completedParts(const MultipartRun &run, qint64 partCount)
{
    if (run.failed) {
        throw OssClientException(OssErrorKind::uploadPartFailed,
                                 QStringLiteral("分片上传过程中发生错误,上传已中止。"));
    }
    if (run.cancelled()) {
        throw OssClientException(OssErrorKind::requestCancelled,
                                 QStringLiteral("分片上传在上传分片过程中被取消。"));
    }
    if (run.filledSlots() != partCount) {
        throw OssClientException(OssErrorKind::uploadPartFailed,
                                 QStringLiteral("部分分片上传失败,预期 %1 个分片,实际成功 %2 个。")
                                     .arg(partCount)
                                     .arg(run.filledSlots()));
    }
    QList<OssCompletedPart> parts;
    for (const auto &slot : run.slots)
        parts.append({slot->partNumber, slot->eTag});
    return parts;
}

// What one start or resume attempt holds for its end.
struct AttemptState
{
    QString entryId;
    bool deferred = false;
    bool wifiOnly = false;
    std::optional<PreparedVideoUpload> prepared;
};

bool nonBlank(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

std::optional<qint64> transcriptNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

qint64 modifiedMillis(const QFileInfo &info)
{
    // The floor of the microseconds divided by 1000.
    return info.lastModified().toMSecsSinceEpoch();
}

std::exception_ptr wrappedUploadFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OssClientException &) {
        return error;
    } catch (const BackupAccountChanged &) {
        return error;
    } catch (const AutomaticBackupDeferred &) {
        return error;
    } catch (...) {
    }
    if (upload_errors::isCancellation(error)) {
        return std::make_exception_ptr(OssClientException(OssErrorKind::requestCancelled,
                                                          QStringLiteral("分片上传被取消。"),
                                                          std::nullopt, std::nullopt, error));
    }
    return std::make_exception_ptr(OssClientException(
        OssErrorKind::unknown, QStringLiteral("分片上传失败: ") + upload_errors::errorText(error),
        std::nullopt, std::nullopt, error));
}

std::function<void(qint64, qint64)> progressReporter(BackgroundUploadCubit *owner,
                                                     LifetimeToken alive, QString id,
                                                     bool inspected,
                                                     std::function<void(QString, double)> update)
{
    Q_UNUSED(owner);
    return [alive = std::move(alive), id = std::move(id), inspected,
            update = std::move(update)](qint64 sent, qint64 total) {
        if (alive)
            update(id, BackgroundUploadCubit::mappedUploadProgress(sent, inspected, total));
    };
}

} // namespace background_upload_detail

using background_upload_detail::AttemptState;
using background_upload_detail::AutomaticBackupDeferred;
using background_upload_detail::BackupAccountChanged;
using background_upload_detail::Flight;
using background_upload_detail::modifiedMillis;
using background_upload_detail::MultipartRun;
using background_upload_detail::nonBlank;
using background_upload_detail::transcriptNumber;

BackgroundUploadResumeAction backgroundUploadResumeAction(const BackgroundUploadFileInfo &entry,
                                                          bool preparedFileUsable)
{
    if (!entry.preparationComplete || !preparedFileUsable)
        return BackgroundUploadResumeAction::restartPreparation;
    if (entry.uploadId && !entry.uploadId->isEmpty())
        return BackgroundUploadResumeAction::resumePreparedMultipart;
    return BackgroundUploadResumeAction::startPreparedUpload;
}

BackgroundUploadCubit::BackgroundUploadCubit(BackgroundUploadEnvironment environment,
                                             QObject *parent)
    : HydratedCubit(BackgroundUploadState{}, *environment.store, storageKey(), parent)
    , m_env(std::move(environment))
    , m_remux(m_env.remux ? m_env.remux : std::make_shared<const VideoUploadRemuxService>())
{}

BackgroundUploadCubit::~BackgroundUploadCubit()
{
    m_lifetime.release();
}

void BackgroundUploadCubit::close()
{
    m_retryTimers.clear();
    HydratedCubit::close();
}

double BackgroundUploadCubit::mappedUploadProgress(qint64 sent, bool inspected, qint64 total)
{
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(sent) / static_cast<double>(total), 0.0, 1.0)
                  : 0.0;
    return inspected ? 0.1 + 0.9 * fraction : fraction;
}

UploadRequestSettings BackgroundUploadCubit::withMediaContentType(UploadRequestSettings settings,
                                                                  const QString &path)
{
    const std::optional<QString> type = Converter::mediaContentType(path);
    if (!type)
        return settings;
    HttpHeaders headers;
    for (const auto &[name, value] : settings.options.headers.lines()) {
        if (name.toLower() != "content-type")
            headers.append(name, value);
    }
    headers.append("content-type", type->toUtf8());
    settings.options.headers = std::move(headers);
    return settings;
}

std::optional<BackgroundUploadFileInfo> BackgroundUploadCubit::fileInfoById(const QString &id) const
{
    for (const BackgroundUploadFileInfo &entry : state().fileList) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

QString BackgroundUploadCubit::transcriptIdOf(const QString &id) const
{
    for (const BackgroundUploadFileInfo &entry : state().fileList) {
        if (entry.id == id)
            return entry.transcriptId;
    }
    return QString();
}

std::optional<BackgroundUploadFileInfo>
BackgroundUploadCubit::fileInfoByTranscript(const QString &transcriptId) const
{
    for (const BackgroundUploadFileInfo &entry : state().fileList) {
        if (entry.transcriptId == transcriptId)
            return entry;
    }
    return std::nullopt;
}

// --- Entry updates -----------------------------------------------------------------------------

void BackgroundUploadCubit::updateEntry(
    const QString &id, const std::function<void(BackgroundUploadFileInfo &)> &change)
{
    BackgroundUploadState next = state();
    bool found = false;
    for (BackgroundUploadFileInfo &entry : next.fileList) {
        if (entry.id == id) {
            change(entry);
            found = true;
        }
    }
    if (found)
        emitState(std::move(next));
}

void BackgroundUploadCubit::updateProgress(const QString &id, double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    updateEntry(id, [clamped](BackgroundUploadFileInfo &entry) {
        entry.status = BackgroundUploadStatus::uploading;
        entry.progress = clamped;
    });
}

void BackgroundUploadCubit::updateError(const QString &id, const QString &code)
{
    updateEntry(id, [&code](BackgroundUploadFileInfo &entry) {
        entry.status = BackgroundUploadStatus::failed;
        entry.error = code;
    });
}

void BackgroundUploadCubit::resetForFreshPreparation(const QString &id)
{
    updateEntry(id, [](BackgroundUploadFileInfo &entry) {
        BackgroundUploadFileInfo fresh;
        fresh.id = entry.id;
        fresh.transcriptId = entry.transcriptId;
        fresh.filePath = entry.filePath;
        fresh.fileName = entry.fileName;
        fresh.basePath = entry.basePath;
        entry = std::move(fresh);
    });
}

void BackgroundUploadCubit::clearMultipartProgress(const QString &id)
{
    updateEntry(id, [](BackgroundUploadFileInfo &entry) {
        entry.uploadId.reset();
        entry.partList.clear();
    });
}

void BackgroundUploadCubit::clearPreparation(const QString &id)
{
    updateEntry(id, [](BackgroundUploadFileInfo &entry) {
        entry.preparedFilePath.reset();
        entry.preparedFileSize.reset();
        entry.preparedFileModifiedMillis.reset();
        entry.preparationComplete = false;
        entry.ownsPreparedFile = false;
    });
}

void BackgroundUploadCubit::markDeferred(const QString &id, bool wifiOnly)
{
    updateEntry(id, [wifiOnly](BackgroundUploadFileInfo &entry) {
        entry.status = BackgroundUploadStatus::idle;
        entry.error = QLatin1String(wifiOnly ? upload_errors::kWifiPending
                                             : upload_errors::kPreferencePending);
    });
}

void BackgroundUploadCubit::appendPart(const QString &id, const BackgroundUploadPartInfo &part)
{
    updateEntry(id, [&part](BackgroundUploadFileInfo &entry) { entry.partList.append(part); });
}

bool BackgroundUploadCubit::isDeferred(const BackgroundUploadFileInfo &entry) const
{
    return upload_errors::isDeferredCode(entry.error);
}

bool BackgroundUploadCubit::isWifiDeferred(const BackgroundUploadFileInfo &entry) const
{
    return upload_errors::isWifiDeferredCode(entry.error);
}

// --- Checks and small helpers --------------------------------------------------------------------

void BackgroundUploadCubit::requirePermission(const LifetimeToken &alive, int generation,
                                              const UploadGate &canStart) const
{
    if (!alive || isClosed() || !m_backupAccountId || m_accountGeneration != generation)
        throw BackupAccountChanged();
    if (canStart && !canStart())
        throw AutomaticBackupDeferred();
}

bool BackgroundUploadCubit::canRead(const QString &path) const
{
    if (m_env.canReadFile)
        return m_env.canReadFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    return true;
}

MediaType BackgroundUploadCubit::mediaTypeOf(const QString &path) const
{
    return Converter::detectMediaType(path, m_env.mediaFileTypes ? m_env.mediaFileTypes()
                                                                 : MediaFileTypeConfig::builtIn());
}

bool BackgroundUploadCubit::isActiveFor(const QString &transcriptId) const
{
    return m_inFlight.contains(transcriptId) || m_acceptingSources.contains(transcriptId);
}

void BackgroundUploadCubit::bindBackupAccount(std::optional<QString> accountId, UploadGate canStart,
                                              UploadGate canStartWifi)
{
    m_canStart = std::move(canStart);
    m_canStartWifi = std::move(canStartWifi);
    if (accountId != m_backupAccountId) {
        m_backupAccountId = std::move(accountId);
        ++m_accountGeneration;
        m_suppressedBackups.clear();
    }
}

void BackgroundUploadCubit::suppressBackup(qint64 transcriptId)
{
    if (!m_suppressedBackups.contains(transcriptId)) {
        m_suppressedBackups.insert(transcriptId);
        ++m_suppressionRevision;
    }
}

void BackgroundUploadCubit::resumeBackupPreference(qint64 transcriptId, const QString &accountId,
                                                   int generation)
{
    if (m_backupAccountId != accountId || m_accountGeneration != generation)
        return;
    if (m_suppressedBackups.remove(transcriptId))
        ++m_suppressionRevision;
}

void BackgroundUploadCubit::reportFailure(const std::exception_ptr &error, const QString &message,
                                          json::Object data)
{
    if (!m_env.crashReporter || !upload_errors::shouldReportToCrashReporter(error))
        return;
    CrashBreadcrumb breadcrumb;
    breadcrumb.category = QStringLiteral("upload");
    breadcrumb.message = message;
    breadcrumb.data = std::move(data);
    m_env.crashReporter->addBreadcrumb(std::move(breadcrumb));
    m_env.crashReporter->reportException(error, {});
}

void BackgroundUploadCubit::recordRemuxBreadcrumb(const PreparedVideoUpload &prepared,
                                                  const QString &source,
                                                  const QString &transcriptId)
{
    if (!prepared.remuxed || !m_env.crashReporter)
        return;
    const QFileInfo sourceInfo(source);
    const QFileInfo outputInfo(prepared.file);
    if (!sourceInfo.isFile() || !outputInfo.isFile()) {
        background_upload_detail::logWarning(QStringLiteral("记录 video remux breadcrumb 失败: ") +
                                             QStringLiteral("file not readable: ") +
                                             (sourceInfo.isFile() ? prepared.file : source));
        return;
    }
    CrashBreadcrumb breadcrumb;
    breadcrumb.category = QStringLiteral("upload");
    breadcrumb.message = QStringLiteral("video_upload_remux_applied");
    breadcrumb.level = CrashLevel::info;
    breadcrumb.data = json::Object{{"transcriptId", json::fromQString(transcriptId)},
                                   {"sourceBytes", static_cast<std::int64_t>(sourceInfo.size())},
                                   {"outputBytes", static_cast<std::int64_t>(outputInfo.size())}};
    m_env.crashReporter->addBreadcrumb(std::move(breadcrumb));
}

// --- Start ---------------------------------------------------------------------------------------

namespace background_upload_detail {

// The body of a start, after its entry exists; fills `attempt` as it goes.
struct StartPlan
{
    QString transcriptId;
    QString fileName;
    QString sourcePath;
    QString basePath;
    QStringList previousPaths;
    BackgroundUploadCubit::StartOptions options;
    int generation = 0;
};

} // namespace background_upload_detail

QCoro::Task<void> BackgroundUploadCubit::start(std::optional<QString> basePath, QString fileName,
                                               QString filePath, QString transcriptId,
                                               StartOptions options)
{
    const LifetimeToken alive = m_lifetime.token();
    const int generation = m_accountGeneration;
    const std::shared_ptr<Flight> running = m_inFlight.value(transcriptId);
    if (running) {
        co_await background_upload_detail::waitForFlight(running);
        if (!alive || isClosed() || !m_backupAccountId || generation != m_accountGeneration ||
            (options.canStart && !options.canStart()))
            co_return;
    }
    const std::shared_ptr<Flight> flight = std::make_shared<Flight>();
    m_inFlight.insert(transcriptId, flight);
    co_await runFlight(flight, transcriptId,
                       doStart(std::move(basePath), std::move(fileName), std::move(filePath),
                               transcriptId, std::move(options), generation));
}

QCoro::Task<void> BackgroundUploadCubit::runFlight(std::shared_ptr<Flight> flight,
                                                   QString transcriptId, QCoro::Task<void> work)
{
    const LifetimeToken alive = m_lifetime.token();
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && m_inFlight.value(transcriptId) == flight)
        m_inFlight.remove(transcriptId);
    background_upload_detail::land(*flight);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BackgroundUploadCubit::doStart(std::optional<QString> basePath, QString fileName,
                                                 QString filePath, QString transcriptId,
                                                 StartOptions options, int generation)
{
    const LifetimeToken alive = m_lifetime.token();
    QList<BackgroundUploadFileInfo> previous;
    for (const BackgroundUploadFileInfo &entry : state().fileList) {
        if (entry.transcriptId == transcriptId)
            previous.append(entry);
    }
    QString sourcePath = filePath;
    if (!previous.isEmpty()) {
        QStringList candidates{filePath};
        for (const BackgroundUploadFileInfo &entry : previous) {
            if (!candidates.contains(entry.filePath))
                candidates.append(entry.filePath);
            if (entry.preparationComplete && entry.preparedFilePath &&
                !candidates.contains(*entry.preparedFilePath))
                candidates.append(*entry.preparedFilePath);
        }
        for (const QString &candidate : candidates) {
            if (!candidate.isEmpty() && QFileInfo(candidate).isFile() && canRead(candidate)) {
                sourcePath = candidate;
                break;
            }
        }
        if (isClosed() || !m_backupAccountId || generation != m_accountGeneration ||
            (options.canStart && !options.canStart()))
            co_return;
    }

    BackgroundUploadFileInfo entry;
    entry.id = Uid::get();
    entry.transcriptId = transcriptId;
    entry.filePath = sourcePath;
    entry.fileName = fileName;
    entry.basePath = basePath && !basePath->isEmpty() ? *basePath : Uid::get();
    BackgroundUploadState next;
    for (const BackgroundUploadFileInfo &other : state().fileList) {
        if (other.transcriptId != transcriptId)
            next.fileList.append(other);
    }
    next.fileList.append(entry);
    emitState(std::move(next));
    for (const BackgroundUploadFileInfo &old : previous) {
        if (old.preparedFilePath != sourcePath)
            cleanupOwnedPreparation(old); // Left running.
    }

    AttemptState attempt;
    attempt.entryId = entry.id;
    attempt.wifiOnly = options.wifiOnly;
    std::exception_ptr failure;
    try {
        requirePermission(alive, generation, options.canStart);
        QString source = sourcePath;
        if (!QFileInfo(source).isFile() && options.recoverMissingSource) {
            const QString recovered = co_await options.recoverMissingSource();
            requirePermission(alive, generation, options.canStart);
            source = recovered;
            updateEntry(entry.id,
                        [&recovered](BackgroundUploadFileInfo &e) { e.filePath = recovered; });
        }
        bool proceed = true;
        MediaType type = MediaType::unknown;
        if (!QFileInfo(source).isFile()) {
            updateError(entry.id, QStringLiteral("FILE_NOT_FOUND"));
            proceed = false;
        } else if (!canRead(source)) {
            updateError(entry.id, QStringLiteral("FILE_INACCESSIBLE"));
            proceed = false;
        } else {
            type = mediaTypeOf(source);
            if (type != MediaType::audio && type != MediaType::video) {
                updateError(entry.id, QStringLiteral("FILE_FORMAT_NOT_ALLOWED"));
                proceed = false;
            }
        }
        if (proceed) {
            source = co_await retainUploadSource(entry.id, source, generation, options.canStart);
            requirePermission(alive, generation, options.canStart);
            QStringList released;
            for (const BackgroundUploadFileInfo &old : previous) {
                if (old.filePath != source && !old.filePath.isEmpty() &&
                    !released.contains(old.filePath)) {
                    released.append(old.filePath);
                    co_await releaseImportSource(old.filePath);
                }
            }
            attempt.prepared = co_await prepareUploadSource(entry.id, type, source);
            requirePermission(alive, generation, options.canStart);
            if (!Converter::extractFileExtension(attempt.prepared->file)) {
                throw VideoUploadRemuxException(QStringLiteral("VIDEO_REMUX_FAILED"),
                                                QStringLiteral("prepared file has no extension"));
            }
            const qint64 number = transcriptNumber(transcriptId).value_or(0);
            std::optional<TranscriptMedia> record;
            bool askFailed = false;
            try {
                record = co_await m_env.media->fetchByTranscriptId(number);
            } catch (...) {
                askFailed = true;
            }
            requirePermission(alive, generation, options.canStart);
            const std::optional<BackgroundUploadFileInfo> current = fileInfoById(entry.id);
            const BackgroundUploadFileInfo target = current ? *current : entry;
            if (askFailed || !record) {
                markDeferred(entry.id, options.wifiOnly);
                retryDeferredOnce(transcriptId, generation, options.canStart, options.wifiOnly);
            } else if (nonBlank(record->video) ||
                       (type != MediaType::video && nonBlank(record->audio))) {
                co_await updateCompleted(target);
            } else {
                bool deferNow = false;
                if (options.canStart) {
                    const std::optional<QSet<qint64>> skipped = co_await skippedBackups();
                    requirePermission(alive, generation, options.canStart);
                    deferNow = !skipped || skipped->contains(number) ||
                               m_suppressedBackups.contains(number);
                }
                if (deferNow) {
                    markDeferred(entry.id, options.wifiOnly);
                } else {
                    co_await uploadPrepared(entry.id, transcriptId, type, *attempt.prepared, source,
                                            false, generation, options.canStart);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && alive) {
        if (background_upload_detail::isSignal(failure)) {
            const std::optional<BackgroundUploadFileInfo> current = fileInfoById(entry.id);
            if (!current || !current->filePath.isEmpty())
                markDeferred(entry.id, options.wifiOnly);
            else
                remove(entry.id);
        } else {
            const QString text = upload_errors::errorText(failure);
            background_upload_detail::logWarning(
                (QStringLiteral("后台上传失败 transcriptId=") + transcriptId) + QLatin1Char(' ') +
                text);
            reportFailure(failure, QStringLiteral("background_upload_failed"),
                          json::Object{{"transcriptId", json::fromQString(transcriptId)},
                                       {"fileName", json::fromQString(fileName)},
                                       {"error", json::fromQString(text)}});
            updateError(entry.id, upload_errors::uploadErrorCode(failure));
        }
    }
    if (attempt.prepared && alive)
        co_await finalizePreparationAfterAttempt(entry.id, *attempt.prepared);
}

void BackgroundUploadCubit::remove(const QString &id)
{
    const std::optional<BackgroundUploadFileInfo> entry = fileInfoById(id);
    if (!entry)
        return;
    cleanupOwnedPreparation(*entry); // Left running.
    BackgroundUploadState next;
    for (const BackgroundUploadFileInfo &other : state().fileList) {
        if (other.id != id)
            next.fileList.append(other);
    }
    emitState(std::move(next));
}

QCoro::Task<PreparedVideoUpload>
BackgroundUploadCubit::prepareUploadSource(QString id, MediaType type, QString file)
{
    const LifetimeToken alive = m_lifetime.token();
    PreparedVideoUpload prepared{file, false, false, false};
    if (type == MediaType::video) {
        const std::function<void(VideoUploadPreparationPhase)> onPhase =
            [this, alive, id](VideoUploadPreparationPhase phase) {
                if (!alive)
                    return;
                switch (phase) {
                case VideoUploadPreparationPhase::inspecting:
                    updateProgress(id, 0.02);
                    break;
                case VideoUploadPreparationPhase::remuxing:
                    updateProgress(id, 0.05);
                    break;
                case VideoUploadPreparationPhase::verifying:
                    updateProgress(id, 0.08);
                    break;
                }
            };
        const std::shared_ptr<const VideoUploadRemuxService> remux = m_remux;
        prepared = co_await remux->prepare(file, id, onPhase);
        if (!alive)
            throw BackupAccountChanged();
    }
    const QFileInfo info(prepared.file);
    const qint64 size = info.size();
    const qint64 modified = modifiedMillis(info);
    const PreparedVideoUpload result = prepared;
    updateEntry(id, [&result, size, modified](BackgroundUploadFileInfo &entry) {
        entry.preparedFilePath = result.file;
        entry.preparationComplete = true;
        entry.ownsPreparedFile = result.ownsFile;
        entry.preparedFileSize = size;
        entry.preparedFileModifiedMillis = modified;
        if (result.inspected)
            entry.progress = 0.1;
    });
    co_return result;
}

QCoro::Task<void> BackgroundUploadCubit::cleanupOwnedPreparation(BackgroundUploadFileInfo entry)
{
    if (!entry.ownsPreparedFile)
        co_return;
    const std::shared_ptr<const VideoUploadRemuxService> remux = m_remux;
    std::optional<QString> failure;
    try {
        co_await remux->cleanupOwnedFile(entry.preparedFilePath);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        background_upload_detail::logWarning(QStringLiteral("清理遗留 video remux 文件失败: ") +
                                             *failure);
    }
}

QCoro::Task<void>
BackgroundUploadCubit::finalizePreparationAfterAttempt(QString id, PreparedVideoUpload prepared)
{
    const std::optional<BackgroundUploadFileInfo> entry = fileInfoById(id);
    if (entry && entry->status != BackgroundUploadStatus::completed)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    if (prepared.ownsFile) {
        const std::shared_ptr<const VideoUploadRemuxService> remux = m_remux;
        std::optional<QString> failure;
        try {
            co_await remux->cleanupOwnedFile(prepared.file);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure) {
            background_upload_detail::logWarning(QStringLiteral("清理 video remux 文件失败: ") +
                                                 *failure);
        }
    }
    if (alive)
        clearPreparation(id);
}

QCoro::Task<void> BackgroundUploadCubit::updateCompleted(BackgroundUploadFileInfo entry)
{
    updateEntry(entry.id,
                [](BackgroundUploadFileInfo &e) { e.status = BackgroundUploadStatus::completed; });
    co_await releaseImportSource(entry.filePath);
}

// --- Upload --------------------------------------------------------------------------------------

QCoro::Task<void> BackgroundUploadCubit::uploadPrepared(QString id, QString transcriptId,
                                                        MediaType type,
                                                        PreparedVideoUpload prepared,
                                                        QString sourcePath, bool continueStored,
                                                        int generation, UploadGate canStart)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<BackgroundUploadFileInfo> before = fileInfoById(id);
    const QString basePath = before ? before->basePath : Uid::get();
    const std::optional<QString> extension = Converter::extractFileExtension(prepared.file);
    if (!extension) {
        throw VideoUploadRemuxException(QStringLiteral("VIDEO_REMUX_FAILED"),
                                        QStringLiteral("prepared file has no extension"));
    }
    const StsToken token = co_await m_env.credentials();
    requirePermission(alive, generation, canStart);
    const std::unique_ptr<OssClient> client = m_env.createClient(token);
    const QString objectKey =
        StsTokenObjectKey::buildKey(token, QStringLiteral("transcripts/") + basePath +
                                               QStringLiteral("/original.") + *extension);
    UploadRequestSettings settings;
    settings.onSendProgress = background_upload_detail::progressReporter(
        this, alive, id, prepared.inspected,
        [this](QString entryId, double value) { updateProgress(entryId, value); });
    const std::optional<BackgroundUploadFileInfo> current = fileInfoById(id);
    if (continueStored && current && current->uploadId && !current->uploadId->isEmpty())
        co_await resumeMultipartUpload(*client, prepared.file, id, objectKey, settings);
    else
        co_await multipartUpload(*client, prepared.file, id, objectKey, settings);
    if (!alive)
        throw BackupAccountChanged();
    clearMultipartProgress(id);
    TranscriptMediaUpdate update;
    if (type == MediaType::video)
        update.video = objectKey;
    else
        update.audio = objectKey;
    update.status = QStringLiteral("SUCCEEDED");
    co_await m_env.media->update(transcriptNumber(transcriptId).value_or(0), update);
    if (!alive)
        throw BackupAccountChanged();
    // Named outside the condition: a variable of a condition does not survive a wait intact.
    const std::optional<BackgroundUploadFileInfo> done = fileInfoById(id);
    if (done)
        co_await updateCompleted(*done);
    if (alive)
        recordRemuxBreadcrumb(prepared, sourcePath, transcriptId);
}

QCoro::Task<void> BackgroundUploadCubit::multipartUpload(OssClient &client, QString file,
                                                         QString entryId, QString objectKey,
                                                         UploadRequestSettings settings)
{
    const LifetimeToken alive = m_lifetime.token();
    const QFileInfo info(file);
    if (!info.exists())
        throw OssClientException(OssErrorKind::fileSystem, QStringLiteral("文件未找到: ") + file);
    const qint64 size = info.size();
    if (size == 0) {
        throw OssClientException(OssErrorKind::invalidArgument,
                                 QStringLiteral("文件大小为0,不能进行分片上传"));
    }
    const OssPartLayout layout = OSSMultipartUploadService::partLayout(size);
    const auto report = settings.onSendProgress;
    if (size < OSSMultipartUploadService::kMinPartSize ||
        layout.partSize < OSSMultipartUploadService::kMinPartSize ||
        layout.partSize > OSSMultipartUploadService::kMaxPartSize || layout.partCount < 1 ||
        layout.partCount > OSSMultipartUploadService::kMaxParts) {
        background_upload_detail::logInfo(
            QStringLiteral("使用简单上传: fileSize=%1, partSize=%2, numParts=%3")
                .arg(size)
                .arg(layout.partSize)
                .arg(layout.partCount));
        if (report)
            report(0, size);
        const UploadRequestSettings typed = withMediaContentType(settings, file);
        co_await client.putObjectFromFile(objectKey, file, typed.options);
        if (report)
            report(size, size);
        co_return;
    }

    const std::shared_ptr<MultipartRun> run = std::make_shared<MultipartRun>(alive);
    run->owner = this;
    run->entryId = entryId;
    run->filePath = file;
    run->size = size;
    run->settings = settings;
    run->settings.options.requestKey = QStringLiteral("multipartUpload_") + objectKey +
                                       QLatin1Char('_') +
                                       QString::number(m_env.clock->now().toMSecsSinceEpoch());
    if (run->settings.options.cancelToken)
        run->token = *run->settings.options.cancelToken;
    run->settings.options.cancelToken = run->token;
    run->slots.resize(layout.partCount);

    background_upload_detail::logInfo(
        QStringLiteral("分片上传配置: 文件大小=%1字节, 分片数=%2, 分片大小=%3字节")
            .arg(size)
            .arg(layout.partCount)
            .arg(layout.partSize));
    run->report(0, size);

    QString uploadId;
    std::exception_ptr failure;
    try {
        const UploadRequestSettings typed = withMediaContentType(run->settings, file);
        const OssInitiateResult initiated =
            co_await client.initiateMultipartUpload(objectKey, typed.options);
        if (initiated.uploadId.isEmpty()) {
            throw OssClientException(
                OssErrorKind::initiateMultipartFailed,
                QStringLiteral("初始化分片上传失败, uploadId 为 null 或为空。"), initiated.response,
                initiated.response.request);
        }
        uploadId = initiated.uploadId;
        if (!alive)
            throw BackupAccountChanged();
        const QString storedId = uploadId;
        updateEntry(entryId, [&storedId](BackgroundUploadFileInfo &e) { e.uploadId = storedId; });
        const qint64 transcript = transcriptNumber(transcriptIdOf(entryId)).value_or(0);
        TranscriptMediaUpdate update;
        update.uploadId = storedId;
        co_await m_env.media->update(transcript, update);
        if (!alive)
            throw BackupAccountChanged();
        if (run->cancelled()) {
            throw OssClientException(OssErrorKind::requestCancelled,
                                     QStringLiteral("分片上传在初始化后被取消。"));
        }
        QList<qint64> numbers;
        for (qint64 n = 1; n <= layout.partCount; ++n)
            numbers.append(n);
        co_await runParts(client, run, objectKey, uploadId, numbers);
        const QList<OssCompletedPart> parts =
            background_upload_detail::completedParts(*run, layout.partCount);
        co_await client.completeMultipartUpload(objectKey, uploadId, parts, run->settings.options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A run cut off by the holder going keeps its upload id and parts for the next run.
    if (!alive)
        std::rethrow_exception(failure);
    if (!uploadId.isEmpty())
        co_await abortAfterFailure(client, objectKey, uploadId);
    if (alive)
        clearMultipartProgress(entryId);
    std::rethrow_exception(background_upload_detail::wrappedUploadFailure(failure));
}

QCoro::Task<void> BackgroundUploadCubit::resumeMultipartUpload(OssClient &client, QString file,
                                                               QString entryId, QString objectKey,
                                                               UploadRequestSettings settings)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<BackgroundUploadFileInfo> entry = fileInfoById(entryId);
    if (!entry || !entry->uploadId || entry->uploadId->isEmpty()) {
        remove(entryId);
        throw OssClientException(OssErrorKind::invalidArgument,
                                 QStringLiteral("上传ID为空,不能进行分片上传。"));
    }
    const QString uploadId = *entry->uploadId;
    const std::shared_ptr<MultipartRun> run = std::make_shared<MultipartRun>(alive);
    run->owner = this;
    run->entryId = entryId;
    run->filePath = file;
    run->settings = settings;
    run->settings.options.requestKey = QStringLiteral("multipartUpload_") + objectKey +
                                       QLatin1Char('_') +
                                       QString::number(m_env.clock->now().toMSecsSinceEpoch());
    if (run->settings.options.cancelToken)
        run->token = *run->settings.options.cancelToken;
    run->settings.options.cancelToken = run->token;

    std::exception_ptr failure;
    try {
        qint64 already = 0;
        for (const BackgroundUploadPartInfo &part : entry->partList)
            already += part.size;
        const qint64 size = QFileInfo(file).size();
        const OssPartLayout layout = OSSMultipartUploadService::partLayout(size);
        run->size = size;
        run->uploaded = already;
        run->slots.resize(layout.partCount);
        run->report(already, size);
        QList<qint64> numbers;
        for (qint64 n = 1; n <= layout.partCount; ++n) {
            const auto stored = std::find_if(
                entry->partList.begin(), entry->partList.end(),
                [n](const BackgroundUploadPartInfo &part) { return part.partNumber == n; });
            if (stored != entry->partList.end())
                run->slots[n - 1] = *stored;
            else
                numbers.append(n);
        }
        co_await runParts(client, run, objectKey, uploadId, numbers);
        const QList<OssCompletedPart> parts =
            background_upload_detail::completedParts(*run, layout.partCount);
        co_await client.completeMultipartUpload(objectKey, uploadId, parts, run->settings.options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (!alive)
        std::rethrow_exception(failure);
    co_await abortAfterFailure(client, objectKey, uploadId);
    if (alive)
        clearMultipartProgress(entryId);
    std::rethrow_exception(background_upload_detail::wrappedUploadFailure(failure));
}

QCoro::Task<void> BackgroundUploadCubit::runParts(OssClient &client, std::shared_ptr<Run> run,
                                                  QString objectKey, QString uploadId,
                                                  QList<qint64> partNumbers)
{
    const OssPartLayout layout = OSSMultipartUploadService::partLayout(run->size);
    std::vector<QCoro::Task<void>> jobs;
    jobs.reserve(static_cast<std::size_t>(partNumbers.size()));
    for (const qint64 number : partNumbers) {
        const qint64 offset = layout.offsetOf(number);
        const qint64 length = std::min(layout.partSize, run->size - offset);
        if (length < 1)
            break;
        co_await run->permits.acquire();
        jobs.push_back(partJob(client, run, objectKey, uploadId, number, offset, length));
    }
    std::exception_ptr first;
    for (QCoro::Task<void> &job : jobs) {
        try {
            co_await std::move(job);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

QCoro::Task<void> BackgroundUploadCubit::partJob(OssClient &client, std::shared_ptr<Run> run,
                                                 QString objectKey, QString uploadId,
                                                 qint64 partNumber, qint64 offset, qint64 length)
{
    std::exception_ptr failure;
    if (!run->failed && !run->cancelled()) {
        std::optional<OssPartRecord> accepted;
        try {
            accepted = co_await OSSMultipartUploadService::uploadPart(
                client, run->filePath, length, objectKey, offset, {}, run->settings.options,
                partNumber, uploadId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (accepted) {
            // Accepted: into its slot and the persisted entry at once.
            const BackgroundUploadPartInfo part{accepted->etag, accepted->lastModified,
                                                accepted->partNumber, accepted->size};
            run->slots[partNumber - 1] = part;
            if (run->alive) {
                run->owner->appendPart(run->entryId, part);
                if (!run->failed) {
                    run->uploaded += length;
                    run->report(run->uploaded, run->size);
                }
            }
        } else if (failure) {
            if (upload_errors::isCancellation(failure)) {
                background_upload_detail::logInfo(
                    QStringLiteral("分片 %1 上传被取消。").arg(partNumber));
            }
            background_upload_detail::logCritical(
                QStringLiteral("上传分片 %1 时出错").arg(partNumber) + QLatin1Char(' ') +
                upload_errors::errorText(failure));
            background_upload_detail::logCritical(
                QStringLiteral("处理分片 %1 时出错").arg(partNumber) + QLatin1Char(' ') +
                upload_errors::errorText(failure));
            run->failed = true;
        }
    }
    run->permits.release();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BackgroundUploadCubit::abortAfterFailure(OssClient &client, QString objectKey,
                                                           QString uploadId)
{
    background_upload_detail::logWarning(QStringLiteral("上传过程中出错,尝试中止分片上传: ") +
                                         uploadId);
    std::optional<QString> failure;
    try {
        co_await client.abortMultipartUpload(objectKey, uploadId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        background_upload_detail::logWarning(QStringLiteral("中止分片上传失败: ") + *failure);
    } else {
        background_upload_detail::logInfo(QStringLiteral("成功中止分片上传: ") + uploadId);
    }
}

// --- Resume --------------------------------------------------------------------------------------

QCoro::Task<void> BackgroundUploadCubit::resume(QString transcriptId, UploadGate canStart,
                                                bool wifiOnly)
{
    if (isActiveFor(transcriptId))
        co_return;
    const std::shared_ptr<Flight> flight = std::make_shared<Flight>();
    m_inFlight.insert(transcriptId, flight);
    co_await runFlight(flight, transcriptId, doResume(transcriptId, std::move(canStart), wifiOnly));
}

QCoro::Task<void> BackgroundUploadCubit::doResume(QString transcriptId, UploadGate canStart,
                                                  bool wifiOnly)
{
    const LifetimeToken alive = m_lifetime.token();
    const std::optional<BackgroundUploadFileInfo> found = fileInfoByTranscript(transcriptId);
    if (!found)
        co_return;
    AttemptState attempt;
    attempt.entryId = found->id;
    attempt.deferred = isDeferred(*found);
    attempt.wifiOnly = wifiOnly || isWifiDeferred(*found);
    const int generation = m_accountGeneration;
    if (isClosed() || !m_backupAccountId)
        co_return;
    const std::optional<qint64> number = transcriptNumber(transcriptId);
    if (!number)
        co_return;
    const QString id = found->id;

    std::exception_ptr failure;
    try {
        std::optional<TranscriptMedia> record;
        bool askFailed = false;
        try {
            record = co_await m_env.media->fetchByTranscriptId(*number);
        } catch (...) {
            askFailed = true;
        }
        requirePermission(alive, generation, canStart);
        bool go = true;
        if (askFailed || !record) {
            markDeferred(id, attempt.wifiOnly);
            retryDeferredOnce(transcriptId, generation, canStart, attempt.wifiOnly);
            go = false;
        }
        if (go && attempt.deferred) {
            const std::optional<QSet<qint64>> skipped = co_await skippedBackups();
            requirePermission(alive, generation, canStart);
            if (!skipped) {
                markDeferred(id, attempt.wifiOnly);
                retryDeferredOnce(transcriptId, generation, canStart, attempt.wifiOnly);
                go = false;
            } else if (skipped->contains(*number) || m_suppressedBackups.contains(*number)) {
                go = false;
            }
        }
        std::optional<BackgroundUploadFileInfo> entry = fileInfoById(id);
        std::optional<PreparedVideoUpload> restarted;
        if (go && !entry)
            go = false;
        if (go) {
            const QString preparedOrSource =
                entry->preparedFilePath ? *entry->preparedFilePath : entry->filePath;
            const bool isVideo = (record->type && *record->type == QStringLiteral("video")) ||
                                 mediaTypeOf(preparedOrSource) == MediaType::video;
            if (nonBlank(record->video) || (!isVideo && nonBlank(record->audio))) {
                co_await updateCompleted(*entry);
                go = false;
            } else if (entry->status == BackgroundUploadStatus::completed) {
                go = false;
            }
        }
        MediaType type = MediaType::unknown;
        if (go) {
            type = mediaTypeOf(entry->filePath);
            if (type != MediaType::audio && type != MediaType::video) {
                updateError(id, QStringLiteral("FILE_FORMAT_NOT_ALLOWED"));
                go = false;
            }
        }
        if (go) {
            const QFileInfo sourceInfo(entry->filePath);
            if (sourceInfo.isFile() && sourceInfo.size() >= 1 && canRead(entry->filePath)) {
                co_await retainUploadSource(id, entry->filePath, generation, canStart);
                requirePermission(alive, generation, canStart);
                entry = fileInfoById(id);
                if (!entry)
                    go = false;
            }
        }
        if (go) {
            const QString preparedPath =
                entry->preparedFilePath ? *entry->preparedFilePath : entry->filePath;
            const QFileInfo preparedInfo(preparedPath);
            const bool usable =
                entry->preparationComplete && preparedInfo.isFile() && entry->preparedFileSize &&
                entry->preparedFileModifiedMillis &&
                preparedInfo.size() == *entry->preparedFileSize &&
                modifiedMillis(preparedInfo) == *entry->preparedFileModifiedMillis &&
                canRead(preparedPath);
            const BackgroundUploadResumeAction action =
                backgroundUploadResumeAction(*entry, usable);
            if (action == BackgroundUploadResumeAction::restartPreparation) {
                restarted = co_await restartPreparation(*entry, preparedPath, type);
                if (!alive)
                    throw BackupAccountChanged();
                if (restarted)
                    attempt.prepared = *restarted;
                else
                    go = false;
            } else {
                attempt.prepared = PreparedVideoUpload{
                    preparedPath, entry->ownsPreparedFile,
                    VideoUploadRemuxService::supports(entry->filePath), entry->ownsPreparedFile};
            }
            if (go) {
                requirePermission(alive, generation, canStart);
                entry = fileInfoById(id);
                if (entry) {
                    co_await uploadPrepared(
                        id, transcriptId, type, *attempt.prepared, entry->filePath,
                        action == BackgroundUploadResumeAction::resumePreparedMultipart, generation,
                        canStart);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && alive) {
        if (background_upload_detail::isSignal(failure)) {
            markDeferred(id, attempt.wifiOnly);
        } else {
            const QString text = upload_errors::errorText(failure);
            background_upload_detail::logWarning(
                (QStringLiteral("后台上传 resume 失败 transcriptId=") + transcriptId) +
                QLatin1Char(' ') + text);
            reportFailure(failure, QStringLiteral("background_upload_resume_failed"),
                          json::Object{{"transcriptId", json::fromQString(transcriptId)},
                                       {"error", json::fromQString(text)}});
            if (const std::optional<BackgroundUploadFileInfo> still =
                    fileInfoByTranscript(transcriptId)) {
                QString code = upload_errors::uploadErrorCode(failure);
                if (attempt.deferred) {
                    code = QLatin1String(attempt.wifiOnly ? upload_errors::kWifiPending
                                                          : upload_errors::kPreferencePending) +
                           QLatin1Char(':') + code;
                }
                updateError(still->id, code);
            }
        }
    }
    if (attempt.prepared && alive)
        co_await finalizePreparationAfterAttempt(id, *attempt.prepared);
}

QCoro::Task<std::optional<PreparedVideoUpload>>
BackgroundUploadCubit::restartPreparation(BackgroundUploadFileInfo entry, QString preparedPath,
                                          MediaType type)
{
    const LifetimeToken alive = m_lifetime.token();
    if (entry.uploadId && !entry.uploadId->isEmpty())
        co_await abortPersistedMultipart(entry, preparedPath);
    if (entry.ownsPreparedFile)
        co_await cleanupOwnedPreparation(entry);
    if (!alive)
        throw BackupAccountChanged();
    resetForFreshPreparation(entry.id);
    if (!QFileInfo(entry.filePath).isFile()) {
        updateError(entry.id, QStringLiteral("FILE_NOT_FOUND"));
        co_return std::nullopt;
    }
    if (!canRead(entry.filePath)) {
        updateError(entry.id, QStringLiteral("FILE_INACCESSIBLE"));
        co_return std::nullopt;
    }
    const PreparedVideoUpload prepared =
        co_await prepareUploadSource(entry.id, type, entry.filePath);
    co_return prepared;
}

QCoro::Task<void> BackgroundUploadCubit::abortPersistedMultipart(BackgroundUploadFileInfo entry,
                                                                 QString preparedPath)
{
    if (!entry.uploadId || entry.uploadId->isEmpty())
        co_return;
    std::optional<QString> extension = Converter::extractFileExtension(preparedPath);
    if (!extension)
        extension = Converter::extractFileExtension(entry.filePath);
    if (!extension)
        co_return;
    std::optional<QString> failure;
    try {
        const StsToken token = co_await m_env.credentials();
        const std::unique_ptr<OssClient> client = m_env.createClient(token);
        const QString relativeKey = QStringLiteral("transcripts/") + entry.basePath +
                                    QStringLiteral("/original.") + *extension;
        const QString objectKey = StsTokenObjectKey::buildKey(token, relativeKey);
        const QString uploadId = *entry.uploadId;
        co_await client->abortMultipartUpload(objectKey, uploadId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        background_upload_detail::logWarning(QStringLiteral("清理无法安全恢复的分片上传失败: ") +
                                             *failure);
    } else {
        background_upload_detail::logInfo(QStringLiteral("清理无法安全恢复的分片上传: ") +
                                          *entry.uploadId);
    }
}

// --- Import sources and skipped backups ----------------------------------------------------------

QCoro::Task<QString> BackgroundUploadCubit::retainUploadSource(QString id, QString file,
                                                               std::optional<int> generation,
                                                               UploadGate canStart)
{
    const LifetimeToken alive = m_lifetime.token();
    QString adopted = file;
    if (m_env.openImportCache) {
        const std::unique_ptr<ImportSourceCache> cache = m_env.openImportCache();
        adopted = co_await cache->adopt(file);
        if (!alive)
            throw BackupAccountChanged();
    }
    const std::optional<BackgroundUploadFileInfo> entry = fileInfoById(id);
    if (!entry)
        co_return adopted;
    if (adopted != entry->filePath) {
        const QString oldPath = entry->filePath;
        updateEntry(id, [&adopted, &oldPath](BackgroundUploadFileInfo &e) {
            e.filePath = adopted;
            if (!e.ownsPreparedFile && e.preparedFilePath == oldPath)
                e.preparedFilePath = adopted;
        });
    }
    if (generation && (isClosed() || !m_backupAccountId || m_accountGeneration != *generation))
        throw BackupAccountChanged();
    if (canStart && !canStart())
        throw AutomaticBackupDeferred();
    TranscriptMediaUpdate update;
    update.localFilePath = adopted;
    co_await m_env.media->update(transcriptNumber(entry->transcriptId).value_or(0), update);
    co_return adopted;
}

QCoro::Task<void> BackgroundUploadCubit::releaseImportSource(QString path)
{
    if (!m_env.openImportCache || path.isEmpty())
        co_return;
    std::optional<QString> failure;
    try {
        const std::unique_ptr<ImportSourceCache> cache = m_env.openImportCache();
        co_await cache->releaseAndTrim(path);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        background_upload_detail::logWarning(QStringLiteral("清理已释放的导入源文件失败: ") +
                                             *failure);
    }
}

QCoro::Task<std::optional<QSet<qint64>>> BackgroundUploadCubit::skippedBackups()
{
    if (!m_backupAccountId || !m_env.transcripts)
        co_return std::nullopt;
    const LifetimeToken alive = m_lifetime.token();
    const int generation = m_accountGeneration;
    const int revision = m_suppressionRevision;
    std::optional<QList<Transcript>> skipped;
    std::optional<QString> failure;
    try {
        skipped = co_await m_env.transcripts->getSkippedCloudBackups();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        background_upload_detail::logWarning(
            QStringLiteral("Unable to check skipped cloud backups: ") + *failure);
        co_return std::nullopt;
    }
    if (!alive || isClosed() || generation != m_accountGeneration ||
        revision != m_suppressionRevision)
        co_return std::nullopt;
    QSet<qint64> ids;
    for (const Transcript &transcript : *skipped)
        ids.insert(transcript.id);
    co_return ids;
}

// --- Automatic attempts, deferral and reconciliation ---------------------------------------------

namespace {

QString automaticFailureKey(const QString &accountId, qint64 transcriptId)
{
    return QStringLiteral("automatic-cloud-backup-failures:") + accountId + QLatin1Char(':') +
           QString::number(transcriptId);
}

} // namespace

int BackgroundUploadCubit::automaticFailureCount(const QString &accountId,
                                                 qint64 transcriptId) const
{
    const std::optional<QByteArray> stored =
        m_env.store->read(automaticFailureKey(accountId, transcriptId));
    if (!stored)
        return 0;
    try {
        const json::Value value = json::parse(*stored);
        if (value.is_int64())
            return static_cast<int>(value.get_int64());
        if (value.is_double())
            return static_cast<int>(value.get_double());
    } catch (const std::exception &) {
    }
    return 0;
}

bool BackgroundUploadCubit::automaticBackupLimitReached(const QString &accountId,
                                                        qint64 transcriptId) const
{
    return automaticFailureCount(accountId, transcriptId) > 2;
}

void BackgroundUploadCubit::countAutomaticFailure(const std::optional<QString> &accountId,
                                                  qint64 transcriptId)
{
    if (!accountId)
        return;
    const int next =
        std::min(automaticFailureCount(*accountId, transcriptId) + 1, kMaxAutomaticFailures);
    m_env.store->write(automaticFailureKey(*accountId, transcriptId),
                       json::toText(json::Value(static_cast<std::int64_t>(next))));
}

QCoro::Task<std::optional<bool>> BackgroundUploadCubit::runAutomaticBackupAttempt(
    qint64 transcriptId, std::optional<QString> accountId,
    std::function<QCoro::Task<std::optional<bool>>()> attempt)
{
    if (accountId && automaticBackupLimitReached(*accountId, transcriptId))
        co_return std::nullopt;
    const QString idText = QString::number(transcriptId);
    if (isActiveFor(idText))
        co_return std::nullopt;
    const QString key = accountId.value_or(QString()) + QLatin1Char(':') + idText;
    if (m_runningAttempts.contains(key))
        co_return std::nullopt;
    m_runningAttempts.insert(key);
    const LifetimeToken alive = m_lifetime.token();
    std::optional<bool> result;
    std::exception_ptr failure;
    try {
        result = co_await attempt();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        if (failure)
            std::rethrow_exception(failure);
        co_return std::nullopt;
    }
    m_runningAttempts.remove(key);
    if (failure) {
        countAutomaticFailure(accountId, transcriptId);
        std::rethrow_exception(failure);
    }
    if (!result)
        co_return std::nullopt;
    const std::optional<BackgroundUploadFileInfo> entry = fileInfoByTranscript(idText);
    if (*result && (!entry || entry->status != BackgroundUploadStatus::failed))
        co_return true;
    countAutomaticFailure(accountId, transcriptId);
    co_return false;
}

namespace background_upload_detail {

// The attempt behind resumeAutomatically: a resume that then gives true.
QCoro::Task<std::optional<bool>> resumeAttempt(BackgroundUploadCubit *owner, QString transcriptId,
                                               UploadGate gate, bool wifiOnly)
{
    co_await owner->resume(transcriptId, gate, wifiOnly);
    co_return true;
}

std::function<QCoro::Task<std::optional<bool>>()>
resumeAttemptOf(BackgroundUploadCubit *owner, QString transcriptId, UploadGate gate, bool wifiOnly)
{
    return [owner, transcriptId, gate, wifiOnly] {
        return resumeAttempt(owner, transcriptId, gate, wifiOnly);
    };
}

} // namespace background_upload_detail

QCoro::Task<void> BackgroundUploadCubit::resumeAutomatically(QString transcriptId,
                                                             UploadGate canStart,
                                                             UploadGate canStartWifi)
{
    const UploadGate gate = canStart ? canStart : m_canStart;
    const UploadGate wifiGate = canStartWifi ? canStartWifi : m_canStartWifi;
    if (gate && !gate())
        co_return;
    const std::optional<qint64> number = transcriptNumber(transcriptId);
    if (!number)
        co_return;
    if (m_backupAccountId && automaticBackupLimitReached(*m_backupAccountId, *number))
        co_return;
    const std::optional<BackgroundUploadFileInfo> entry = fileInfoByTranscript(transcriptId);
    const bool waitsForWifi = entry && isWifiDeferred(*entry);
    if (waitsForWifi && !(wifiGate && wifiGate()))
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const int generation = m_accountGeneration;
    const std::optional<QSet<qint64>> skipped = co_await skippedBackups();
    if (!alive)
        co_return;
    const UploadGate attemptGate = waitsForWifi ? wifiGate : gate;
    if (!isClosed() && skipped && (!gate || gate()) && generation == m_accountGeneration) {
        if (skipped->contains(*number) || m_suppressedBackups.contains(*number))
            co_return;
        co_await runAutomaticBackupAttempt(*number, m_backupAccountId,
                                           background_upload_detail::resumeAttemptOf(
                                               this, transcriptId, attemptGate, waitsForWifi));
        co_return;
    }
    if (!skipped && entry && isDeferred(*entry))
        retryDeferredOnce(transcriptId, generation, attemptGate, waitsForWifi);
}

void BackgroundUploadCubit::retryDeferredOnce(const QString &transcriptId, int generation,
                                              UploadGate canStart, bool wifiOnly)
{
    if (!m_backupAccountId || (wifiOnly && !canStart))
        return;
    if (m_scheduledRetries.contains(transcriptId) || isClosed())
        return;
    m_scheduledRetries.insert(transcriptId);
    const LifetimeToken alive = m_lifetime.token();
    m_retryTimers.insert(
        transcriptId,
        std::shared_ptr<ScheduledTimer>(m_env.clock->schedule(
            std::chrono::seconds(3), [this, alive, transcriptId, generation, canStart, wifiOnly] {
                if (!alive)
                    return;
                runRetry(transcriptId, generation, canStart, wifiOnly); // Left running.
            })));
}

QCoro::Task<void> BackgroundUploadCubit::runRetry(QString transcriptId, int generation,
                                                  UploadGate canStart, bool wifiOnly)
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        if (!isClosed() && generation == m_accountGeneration && (!canStart || canStart())) {
            const std::optional<BackgroundUploadFileInfo> entry =
                fileInfoByTranscript(transcriptId);
            if (entry && entry->status == BackgroundUploadStatus::idle && isDeferred(*entry))
                co_await resumeAutomatically(transcriptId, canStart,
                                             wifiOnly ? canStart : UploadGate());
        }
    } catch (...) {
        // A retry's errors stay with its entry.
    }
    if (alive)
        m_scheduledRetries.remove(transcriptId);
}

QCoro::Task<void> BackgroundUploadCubit::resumeAllPending(UploadGate canStart,
                                                          UploadGate canStartWifi)
{
    const LifetimeToken alive = m_lifetime.token();
    const UploadGate gate = canStart ? canStart : m_canStart;
    const UploadGate wifiGate = canStartWifi ? canStartWifi : m_canStartWifi;
    const int generation = m_accountGeneration;
    const QList<BackgroundUploadFileInfo> entries = state().fileList;
    for (const BackgroundUploadFileInfo &entry : entries) {
        if (entry.status != BackgroundUploadStatus::completed)
            continue;
        co_await releaseImportSource(entry.filePath);
        if (!alive)
            co_return;
        if (entry.ownsPreparedFile) {
            co_await cleanupOwnedPreparation(entry);
            if (!alive)
                co_return;
            clearPreparation(entry.id);
        }
    }
    for (const BackgroundUploadFileInfo &entry : entries) {
        if (!alive || isClosed() || (gate && !gate()) || generation != m_accountGeneration)
            co_return;
        if (entry.status == BackgroundUploadStatus::completed)
            continue;
        if (entry.status == BackgroundUploadStatus::failed &&
            !(isDeferred(entry) && upload_errors::underlyingError(entry.error) ==
                                       QStringLiteral("UPLOAD_NETWORK_ERROR")))
            continue;
        try {
            co_await resumeAutomatically(entry.transcriptId, gate, wifiGate);
        } catch (...) {
            // One entry's failure stays with it.
        }
    }
}

QCoro::Task<void> BackgroundUploadCubit::reconcileImportSourcesOnStartup(qint64 startMs)
{
    if (!m_reconcileOnce) {
        m_reconcileOnce = std::make_shared<Flight>();
        reconcileImportSources(m_reconcileOnce, startMs); // Left running.
    }
    const std::shared_ptr<Flight> flight = m_reconcileOnce;
    co_await background_upload_detail::waitForFlight(flight);
}

QCoro::Task<void> BackgroundUploadCubit::reconcileImportSources(
    std::shared_ptr<background_upload_detail::Flight> flight, qint64 startMs)
{
    std::optional<QString> failure;
    try {
        if (m_env.openImportCache) {
            QStringList inUse;
            for (const BackgroundUploadFileInfo &entry : state().fileList) {
                if (entry.status != BackgroundUploadStatus::completed && !entry.filePath.isEmpty())
                    inUse.append(entry.filePath);
            }
            const std::unique_ptr<ImportSourceCache> cache = m_env.openImportCache();
            co_await cache->reconcile(inUse, startMs);
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        background_upload_detail::logWarning(QStringLiteral("导入源冷启动对账失败: ") + *failure);
    }
    background_upload_detail::land(*flight);
}

} // namespace velmo
