#include "core/services/video_upload_remux_service.h"

#include "core/async/async_mutex.h"
#include "core/services/ffmpeg_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcVideoUploadRemux, "VideoUploadRemux")

using namespace Qt::StringLiterals;

namespace velmo {

namespace video_remux_detail {

AsyncMutex &preparationLock()
{
    static AsyncMutex lock;
    return lock;
}

void logRemux(const QString &text)
{
    qCInfo(lcVideoUploadRemux).noquote() << text;
}

void removeIfExists(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

QString durationText(std::optional<double> seconds)
{
    return seconds ? QString::number(*seconds) : u"null"_s;
}

QCoro::Task<FfmpegExecutionResult> runQuietly(QStringList arguments)
{
    FfmpegExecuteOptions options;
    options.reportFailureToSentry = false;
    co_return co_await FfmpegService::execute(std::move(arguments), std::move(options));
}

QCoro::Task<std::optional<FfmpegMediaInformation>> probeMedia(QString path)
{
    co_return co_await FfmpegService::getMediaInformation(std::move(path));
}

} // namespace video_remux_detail

using namespace video_remux_detail;

QString mp4LayoutIssueName(Mp4LayoutIssue issue)
{
    switch (issue) {
    case Mp4LayoutIssue::none:
        return QStringLiteral("none");
    case Mp4LayoutIssue::malformedAtoms:
        return QStringLiteral("malformedAtoms");
    case Mp4LayoutIssue::missingMoov:
        return QStringLiteral("missingMoov");
    case Mp4LayoutIssue::missingMdat:
        return QStringLiteral("missingMdat");
    case Mp4LayoutIssue::moovAfterMdat:
        return QStringLiteral("moovAfterMdat");
    }
    return QStringLiteral("none");
}

Mp4LayoutInspection Mp4LayoutInspector::needsRemux(Mp4LayoutIssue issue,
                                                   const QList<Mp4TopLevelAtom> &walked)
{
    Q_UNUSED(walked);
    return {Mp4LayoutStatus::needsRemux, issue};
}

QCoro::Task<Mp4LayoutInspection> Mp4LayoutInspector::inspect(QString path) const
{
    co_return inspectFile(path);
}

Mp4LayoutInspection Mp4LayoutInspector::inspectFile(const QString &path)
{
    QList<Mp4TopLevelAtom> atoms;
    const QFileInfo info(path);
    if (!info.exists())
        throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path +
                                 QStringLiteral(": missing"));
    const qint64 length = info.size();
    if (length < 8)
        return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);

    QFile file(path); // closed by its destructor on every path
    if (!file.open(QIODevice::ReadOnly))
        throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                 file.errorString());
    qint64 position = 0;
    qint64 firstMoov = -1;
    qint64 firstMdat = -1;
    while (position < length) {
        const qint64 remaining = length - position;
        if (atoms.size() >= maxAtoms || remaining < 8)
            return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
        if (!file.seek(position))
            throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                     file.errorString());
        char header[16];
        const qint64 read = file.read(header, 16);
        if (read < 0)
            throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                     file.errorString());
        if (read < 8)
            return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
        const quint32 sizeField = qFromBigEndian<quint32>(header);
        const QString type = QString::fromLatin1(header + 4, 4);
        qint64 size = 0;
        qint64 headerSize = 8;
        if (sizeField == 1) {
            if (read < 16)
                return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
            const quint64 large = qFromBigEndian<quint64>(header + 8);
            if (large > quint64(std::numeric_limits<qint64>::max()))
                return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
            size = qint64(large);
            headerSize = 16;
        } else if (sizeField == 0) {
            size = remaining;
        } else {
            size = sizeField;
        }
        if (size < headerSize || size > remaining)
            return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
        atoms.append({type, position, size});
        if (type == QLatin1String("moov") && firstMoov < 0)
            firstMoov = position;
        if (type == QLatin1String("mdat") && firstMdat < 0)
            firstMdat = position;
        position += size;
        if (sizeField == 0)
            break;
    }
    if (firstMoov < 0)
        return needsRemux(Mp4LayoutIssue::missingMoov, atoms);
    if (firstMdat < 0)
        return needsRemux(Mp4LayoutIssue::missingMdat, atoms);
    if (firstMdat < firstMoov)
        return needsRemux(Mp4LayoutIssue::moovAfterMdat, atoms);
    return {Mp4LayoutStatus::optimized, Mp4LayoutIssue::none};
}

VideoUploadRemuxException::VideoUploadRemuxException(QString code, std::optional<QString> details)
    : m_code(std::move(code))
    , m_details(std::move(details))
{
    m_what = text().toUtf8();
}

QString VideoUploadRemuxException::text() const
{
    return m_details ? m_code + u": "_s + *m_details : m_code;
}

bool VideoUploadRemuxException::isExpectedClientMediaFailure() const
{
    if (m_code == u"VIDEO_REMUX_CANCELLED"_s || m_code == u"VIDEO_REMUX_NO_SPACE"_s)
        return true;
    if (m_code != u"VIDEO_REMUX_FAILED"_s)
        return false;
    if (!m_details || m_details->isEmpty())
        return true;
    const QString &details = *m_details;
    static const QStringList crashes{u"ACCESS_VIOLATION"_s,
                                     u"STACK_BUFFER_OVERRUN"_s,
                                     u"ILLEGAL_INSTRUCTION"_s,
                                     u"HEAP_CORRUPTION"_s,
                                     u"DLL_NOT_FOUND"_s,
                                     u"MODULE_NOT_FOUND"_s,
                                     QStringLiteral("ffmpeg 启动失败"),
                                     QStringLiteral("ffmpeg 无法启动")};
    for (const QString &marker : crashes)
        if (details.contains(marker))
            return false;
    static const QStringList ordinary{u"duration mismatch"_s, u"empty output"_s, u"output layout"_s,
                                      u"FfmpegExecutionStatus"_s, u"SESSION_NOT_FOUND"_s};
    for (const QString &marker : ordinary)
        if (details.contains(marker))
            return true;
    static const QRegularExpression exitCode(u"^exit=(-?\\d+)\\b"_s);
    const QRegularExpressionMatch match = exitCode.match(details);
    if (match.hasMatch()) {
        bool ok = false;
        const qlonglong code = match.captured(1).toLongLong(&ok);
        if (ok && code >= 1 && code <= 126)
            return true;
    }
    return details == u"failed"_s || details == u"cancel"_s;
}

VideoUploadRemuxService::VideoUploadRemuxService(
    std::shared_ptr<const Mp4LayoutInspector> inspector, Runner runner, Probe probe,
    OutputDirectory outputDirectory)
    : m_inspector(inspector ? std::move(inspector) : std::make_shared<const Mp4LayoutInspector>())
    , m_runner(runner ? std::move(runner) : Runner(runQuietly))
    , m_probe(probe ? std::move(probe) : Probe(probeMedia))
    , m_outputDirectory(outputDirectory ? std::move(outputDirectory)
                                        : OutputDirectory(defaultOutputDirectory))
{}

bool VideoUploadRemuxService::supports(const QString &path)
{
    return path.toLower().endsWith(u".mp4"_s);
}

QString VideoUploadRemuxService::defaultOutputDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/upload_remux"_s;
}

QString VideoUploadRemuxService::outputDirectory() const
{
    return m_outputDirectory();
}

bool VideoUploadRemuxService::durationMatches(std::optional<double> source,
                                              std::optional<double> output)
{
    if (!output)
        return false;
    if (!source)
        return true;
    const double tolerance = std::max(2.0, *source * 0.005);
    return std::abs(*source - *output) <= tolerance;
}

QString VideoUploadRemuxService::ffmpegLogTail(const QString &log)
{
    static const QRegularExpression breaks(u"[\r\n]+"_s);
    QStringList kept;
    for (const QString &raw : log.split(breaks)) {
        qsizetype end = raw.size();
        while (end > 0 && raw.at(end - 1).isSpace())
            --end;
        const QString line = raw.left(end);
        const QString lead = line.trimmed();
        if (lead.isEmpty() || lead.startsWith(u"frame="_s) || lead.startsWith(u"size="_s))
            continue;
        kept.append(line);
    }
    QString text = kept.mid(std::max<qsizetype>(0, kept.size() - 15)).join(u'\n');
    if (text.size() > 2000)
        text = text.right(2000);
    return text;
}

QString VideoUploadRemuxService::ffmpegFailureDetails(const FfmpegExecutionResult &result)
{
    const QString tail = ffmpegLogTail(result.output.value_or(QString()));
    const QString failure = result.failureMessage.value_or(QString());
    if (!failure.isEmpty())
        return tail.isEmpty() ? failure : failure + u"\n"_s + tail;
    if (!tail.isEmpty())
        return tail;
    switch (result.status) {
    case FfmpegExecutionStatus::success:
        return u"success"_s;
    case FfmpegExecutionStatus::cancelled:
        return u"cancelled"_s;
    case FfmpegExecutionStatus::failed:
        break;
    }
    return u"failed"_s;
}

VideoUploadRemuxException VideoUploadRemuxService::failure(const QString &text)
{
    if (text.contains(u"No space left on device"_s) || text.contains(u"errno = 28"_s))
        return VideoUploadRemuxException(u"VIDEO_REMUX_NO_SPACE"_s, text);
    return VideoUploadRemuxException(u"VIDEO_REMUX_FAILED"_s, text);
}

QString VideoUploadRemuxService::fingerprint(const QString &path, const QString &uploadId)
{
    const QFileInfo info(path);
    const QString input =
        QDir::cleanPath(info.absoluteFilePath()) + u"|"_s + QString::number(info.size()) + u"|"_s +
        QString::number(info.lastModified().toMSecsSinceEpoch() * 1000) + u"|"_s + uploadId;
    return QString::fromLatin1(
        QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<std::optional<double>> VideoUploadRemuxService::probeDuration(QString path) const
{
    const std::optional<FfmpegMediaInformation> info = co_await m_probe(path);
    if (!info || !info->duration)
        co_return std::nullopt;
    bool ok = false;
    const double value = info->duration->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<PreparedVideoUpload>
VideoUploadRemuxService::prepare(QString path, QString uploadId,
                                 std::function<void(VideoUploadPreparationPhase)> onPhase) const
{
    PreparedVideoUpload original;
    original.file = path;
    if (!supports(path))
        co_return original;
    if (onPhase)
        onPhase(VideoUploadPreparationPhase::inspecting);
    const Mp4LayoutInspection inspection = co_await m_inspector->inspect(path);
    original.inspected = true;
    if (inspection.status == Mp4LayoutStatus::optimized)
        co_return original;
    if (inspection.issue == Mp4LayoutIssue::moovAfterMdat &&
        QFileInfo(path).size() > tailMoovSizeLimit) {
        logRemux(u"MP4 upload remux skipped: tail moov over size limit"_s);
        co_return original;
    }
    const std::optional<double> duration = co_await probeDuration(path);
    bool noSpace = false;
    {
        AsyncMutex::Guard guard = co_await preparationLock().lock();
        try {
            co_return co_await remux(path, uploadId, duration, onPhase, inspection);
        } catch (const VideoUploadRemuxException &error) {
            if (error.code() != u"VIDEO_REMUX_NO_SPACE"_s ||
                inspection.issue != Mp4LayoutIssue::moovAfterMdat)
                throw;
            noSpace = true;
        }
    }
    Q_UNUSED(noSpace);
    logRemux(u"MP4 upload remux skipped: no space, uploading original"_s);
    co_return original;
}

QCoro::Task<PreparedVideoUpload>
VideoUploadRemuxService::remux(QString path, QString uploadId, std::optional<double> sourceDuration,
                               std::function<void(VideoUploadPreparationPhase)> onPhase,
                               Mp4LayoutInspection inspection) const
{
    const QString folder = outputDirectory();
    QDir().mkpath(folder);
    const QString name = fingerprint(path, uploadId);
    const QString output = QDir(folder).filePath(name + u".mp4"_s);
    const QString work = QDir(folder).filePath(name + u".partial.mp4"_s);
    PreparedVideoUpload prepared;
    prepared.file = output;
    prepared.ownsFile = true;
    prepared.inspected = true;
    prepared.remuxed = true;

    if (QFileInfo::exists(output)) {
        const Mp4LayoutInspection existing = co_await m_inspector->inspect(output);
        const std::optional<double> existingDuration = co_await probeDuration(output);
        if (QFileInfo(output).size() > 0 && existing.status != Mp4LayoutStatus::needsRemux &&
            durationMatches(sourceDuration, existingDuration))
            co_return prepared;
        QFile::remove(output);
    }
    removeIfExists(work);
    if (onPhase)
        onPhase(VideoUploadPreparationPhase::remuxing);

    std::optional<VideoUploadRemuxException> thrown;
    try {
        QStringList arguments;
        arguments << u"-y"_s << u"-i"_s << path << u"-map"_s << u"0:v?"_s << u"-map"_s << u"0:a?"_s
                  << u"-c"_s << u"copy"_s << u"-write_tmcd"_s << u"0"_s << u"-movflags"_s
                  << u"+faststart"_s << u"-f"_s << u"mp4"_s << work;
        const FfmpegExecutionResult result = co_await m_runner(arguments);
        if (result.status == FfmpegExecutionStatus::cancelled)
            throw VideoUploadRemuxException(u"VIDEO_REMUX_CANCELLED"_s);
        if (result.status != FfmpegExecutionStatus::success || !QFileInfo::exists(work))
            throw failure(ffmpegFailureDetails(result));
        if (QFileInfo(work).size() == 0)
            throw VideoUploadRemuxException(u"VIDEO_REMUX_FAILED"_s, u"empty output"_s);
        if (onPhase)
            onPhase(VideoUploadPreparationPhase::verifying);
        const Mp4LayoutInspection written = co_await m_inspector->inspect(work);
        if (written.status == Mp4LayoutStatus::needsRemux)
            throw VideoUploadRemuxException(
                u"VIDEO_REMUX_FAILED"_s, u"output layout: "_s + mp4LayoutIssueName(written.issue));
        const std::optional<double> workDuration = co_await probeDuration(work);
        if (!durationMatches(sourceDuration, workDuration))
            throw VideoUploadRemuxException(u"VIDEO_REMUX_FAILED"_s,
                                            u"duration mismatch: input="_s +
                                                durationText(sourceDuration) + u" output="_s +
                                                durationText(workDuration));
        removeIfExists(output);
        if (!QFile::rename(work, output))
            throw failure(u"cannot rename the remux output"_s);
        logRemux(u"MP4 upload remux applied: issue="_s + mp4LayoutIssueName(inspection.issue));
        co_return prepared;
    } catch (const VideoUploadRemuxException &error) {
        thrown = error;
    } catch (const std::exception &error) {
        thrown = failure(QString::fromUtf8(error.what()));
    }
    removeIfExists(work);
    throw *thrown;
}

QCoro::Task<void> VideoUploadRemuxService::cleanupOwnedFile(std::optional<QString> path) const
{
    if (!path || path->isEmpty())
        co_return;
    const QString folder = QDir::cleanPath(QFileInfo(outputDirectory()).absoluteFilePath());
    const QString file = QDir::cleanPath(QFileInfo(*path).absoluteFilePath());
    if (!file.startsWith(folder + u"/"_s) || !QFileInfo::exists(file))
        co_return;
    QFile target(file);
    if (!target.remove())
        throw VideoUploadRemuxException(u"VIDEO_REMUX_FAILED"_s, target.errorString());
}

} // namespace velmo
