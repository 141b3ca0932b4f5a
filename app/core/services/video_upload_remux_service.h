#pragma once

// Before an MP4 is uploaded its index ("moov") must come before its media data ("mdat") so that
// it plays while it streams. Mp4LayoutInspector reads only the top-level atom headers (at most 16
// bytes per atom) to decide; VideoUploadRemuxService rewrites a file whose index follows its data
// once with ffmpeg (streams copied, "+faststart") into the "upload_remux" cache folder, verifies
// the copy and names the file to upload. At most one remux runs at a time in the process.
//
//     const PreparedVideoUpload prepared = co_await service.prepare(path, uploadId, onPhase);
//     ... upload prepared.file ...
//     if (prepared.ownsFile) co_await service.cleanupOwnedFile(prepared.file);

#include "core/services/ffmpeg_types.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

enum class Mp4LayoutStatus { optimized, needsRemux };
enum class Mp4LayoutIssue { none, malformedAtoms, missingMoov, missingMdat, moovAfterMdat };

// "none", "malformedAtoms", "missingMoov", "missingMdat", "moovAfterMdat".
QString mp4LayoutIssueName(Mp4LayoutIssue issue);

struct Mp4LayoutInspection
{
    Mp4LayoutStatus status = Mp4LayoutStatus::optimized;
    // Always none when optimized.
    Mp4LayoutIssue issue = Mp4LayoutIssue::none;
};

// One top-level box as the walk meets it.
struct Mp4TopLevelAtom
{
    QString type;
    qint64 offset = 0;
    qint64 size = 0;
};

class Mp4LayoutInspector
{
public:
    static constexpr int maxAtoms = 10'000;

    virtual ~Mp4LayoutInspector() = default;
    // The layout of the file's top-level atoms. A file that cannot be opened or read throws
    // Mp4LayoutReadError; the file is closed on every path.
    virtual QCoro::Task<Mp4LayoutInspection> inspect(QString path) const;

    // The walk on its own, synchronous.
    static Mp4LayoutInspection inspectFile(const QString &path);

private:
    static Mp4LayoutInspection needsRemux(Mp4LayoutIssue issue,
                                          const QList<Mp4TopLevelAtom> &walked);
};

class Mp4LayoutReadError : public std::exception
{
public:
    explicit Mp4LayoutReadError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

enum class VideoUploadPreparationPhase { inspecting, remuxing, verifying };

// What to upload.
struct PreparedVideoUpload
{
    QString file;
    // The file is a remux copy the caller removes with cleanupOwnedFile after the upload.
    bool ownsFile = false;
    // The source went through the MP4 check.
    bool inspected = false;
    // The file is a remuxed (or reused) copy.
    bool remuxed = false;
};

class VideoUploadRemuxException : public std::exception
{
public:
    explicit VideoUploadRemuxException(QString code, std::optional<QString> details = std::nullopt);

    const QString &code() const { return m_code; }
    const std::optional<QString> &details() const { return m_details; }
    // The code, or the code, ": " and the details.
    QString text() const;
    const char *what() const noexcept override { return m_what.constData(); }
    // Whether the failure is an ordinary property of the user's media (not worth a crash report)
    // rather than a broken ffmpeg.
    bool isExpectedClientMediaFailure() const;

private:
    QString m_code;
    std::optional<QString> m_details;
    QByteArray m_what;
};

class VideoUploadRemuxService
{
public:
    using Runner = std::function<QCoro::Task<FfmpegExecutionResult>(QStringList arguments)>;
    using Probe = std::function<QCoro::Task<std::optional<FfmpegMediaInformation>>(QString path)>;
    using OutputDirectory = std::function<QString()>;

    static constexpr qint64 tailMoovSizeLimit = 2'147'483'648;

    // Empty collaborators take the defaults: the atom walk, FfmpegService::execute without
    // crash reports, FfmpegService::getMediaInformation and "upload_remux" in the cache folder.
    explicit VideoUploadRemuxService(std::shared_ptr<const Mp4LayoutInspector> inspector = {},
                                     Runner runner = {}, Probe probe = {},
                                     OutputDirectory outputDirectory = {});

    static bool supports(const QString &path);
    // The file to upload: the source itself, or a copy with its index first. Throws
    // VideoUploadRemuxException, or Mp4LayoutReadError for an unreadable source.
    QCoro::Task<PreparedVideoUpload>
    prepare(QString path, QString uploadId,
            std::function<void(VideoUploadPreparationPhase)> onPhase = {}) const;
    // Deletes the file when it lies inside the remux folder and exists.
    QCoro::Task<void> cleanupOwnedFile(std::optional<QString> path) const;

    QString outputDirectory() const;
    static QString defaultOutputDirectory();
    static bool durationMatches(std::optional<double> source, std::optional<double> output);
    static QString ffmpegLogTail(const QString &log);
    static QString ffmpegFailureDetails(const FfmpegExecutionResult &result);
    static VideoUploadRemuxException failure(const QString &text);
    static QString fingerprint(const QString &path, const QString &uploadId);

private:
    QCoro::Task<PreparedVideoUpload> remux(QString path, QString uploadId,
                                           std::optional<double> sourceDuration,
                                           std::function<void(VideoUploadPreparationPhase)> onPhase,
                                           Mp4LayoutInspection inspection) const;
    QCoro::Task<std::optional<double>> probeDuration(QString path) const;

    std::shared_ptr<const Mp4LayoutInspector> m_inspector;
    Runner m_runner;
    Probe m_probe;
    OutputDirectory m_outputDirectory;
};

} // namespace velmo
