#pragma once

// Runs ffmpeg as a child process (no shell). The program is worked out and checked once with
// "-version"; every run gets the fixed prefix, streams progress (standard output, "-progress
// pipe:1") and log lines (standard error) to the caller, keeps a bounded log tail, and reports
// failures to the crash reporter under the tags and contexts "ffmpeg.*", "ffmpeg_subprocess" and
// "ffmpeg_init".

#include "core/async/async_event.h"
#include "core/platform/ffmpeg_program.h"
#include "core/services/ffmpeg_backend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmo {

class Clock;
class CrashReporter;

class SubprocessFfmpegBackend final : public FfmpegBackend
{
public:
    using Locator = std::function<platform::FfmpegProgram()>;

    // `locate` works the program out at initialisation; the production one looks beside the
    // running executable and along the search path (productionLocator()).
    SubprocessFfmpegBackend(CrashReporter &crashReporter, const Clock &clock, Locator locate);

    static Locator productionLocator();

    QCoro::Task<> initialize() override;
    QCoro::Task<FfmpegExecutionResult> execute(QStringList arguments,
                                               FfmpegExecuteOptions options) override;
    QCoro::Task<std::optional<FfmpegMediaInformation>> getMediaInformation(QString path) override;

    // The resolved program (empty before initialisation) and the launch-failure text.
    const QString &programPath() const { return m_path; }
    const std::optional<QString> &launchFailure() const { return m_launchFailure; }

    // The arguments every run starts with.
    static QStringList fixedPrefix();

private:
    struct Completed
    {
        std::optional<QString> startError;
        int exitCode = 0;
        QByteArray standardOutput;
        QByteArray standardError;
    };
    QCoro::Task<Completed> runToCompletion(QString path, QStringList arguments);
    QCoro::Task<> runInitialization();
    void recordReady(int exitCode, const QString &firstLine);
    void recordLaunchFailure(const QString &error);
    void reportFailure(const QStringList &arguments, std::optional<qint64> exitCode,
                       const QString &hint, const QString &tail);

    CrashReporter &m_crashReporter;
    const Clock &m_clock;
    Locator m_locate;
    QString m_path;
    std::optional<QString> m_launchFailure;
    enum class InitState { notStarted, running, done };
    InitState m_initState = InitState::notStarted;
    AsyncEvent m_initialized;
};

} // namespace velmo
