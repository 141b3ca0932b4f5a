#include "core/services/ffmpeg_backend_subprocess.h"

#include "core/services/ffmpeg_backend_shared.h"
#include "core/time/clock.h"
#include "core/time/date_time.h"
#include "core/utils/stack_trace.h"
#include "shared/services/crash_reporting/crash_reporter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

#include <memory>

Q_LOGGING_CATEGORY(lcFfmpegSubprocess, "FfmpegSubprocess")

namespace velmo {

namespace ffmpeg_detail {

// One child process followed to its end through the event loop; the coroutine that owns it waits
// on `changed` until `done`.
struct ChildRun
{
    QProcess process;
    AsyncEvent changed;
    bool done = false;
    std::optional<QString> startError;
    int exitCode = 0;

    // The waiting coroutine resumes on the next turn of the event loop, never inside a signal of
    // the process it may then destroy.
    void settle()
    {
        done = true;
        QMetaObject::invokeMethod(&process, [this] { changed.notifyAll(); }, Qt::QueuedConnection);
    }

    void start(const QString &program, const QStringList &arguments)
    {
        process.setProgram(program);
        process.setArguments(arguments);
        QObject::connect(&process, &QProcess::errorOccurred, &process,
                         [this](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart || done)
                                 return;
                             startError = process.errorString();
                             settle();
                         });
        QObject::connect(&process, &QProcess::finished, &process,
                         [this](int code, QProcess::ExitStatus status) {
                             if (done)
                                 return;
#ifdef Q_OS_WIN
                             // Windows keeps the crash status (0xC0000005 ...) as the exit code.
                             Q_UNUSED(status);
                             exitCode = code;
#else
                             // A child ended by a signal has no exit code of its own.
                             exitCode = status == QProcess::CrashExit ? -1 : code;
#endif
                             settle();
                         });
        process.start(QIODevice::ReadOnly);
    }

    QCoro::Task<> finished()
    {
        while (!done)
            co_await changed.wait();
    }
};

QString logText(const QString &path, const QStringList &arguments)
{
    return path + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

// The log lines of the runner, kept out of the coroutines.
void logInfo(const QString &line)
{
    qCInfo(lcFfmpegSubprocess).noquote() << line;
}

void logWarning(const QString &line)
{
    qCWarning(lcFfmpegSubprocess).noquote() << line;
}

void logWithStack(const QString &line)
{
    qCCritical(lcFfmpegSubprocess).noquote() << line << '\n'
                                             << currentStackTrace().join(QLatin1Char('\n'));
}

// Takes one run's two streams: progress lines from standard output, log lines from standard
// error into the tail and the caller's callback.
class RunSink
{
public:
    explicit RunSink(const FfmpegExecuteOptions &options)
        : m_options(options)
    {}

    void attach(QProcess &process)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this, &process] {
            takeOutput(m_output.feed(process.readAllStandardOutput()));
        });
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, [this, &process] {
            takeError(m_error.feed(process.readAllStandardError()));
        });
    }

    // What is still buffered, then the last lines without a line break.
    void finish(QProcess &process)
    {
        QObject::disconnect(&process, &QProcess::readyReadStandardOutput, nullptr, nullptr);
        QObject::disconnect(&process, &QProcess::readyReadStandardError, nullptr, nullptr);
        takeOutput(m_output.feed(process.readAllStandardOutput()));
        takeError(m_error.feed(process.readAllStandardError()));
        if (const std::optional<QString> last = m_output.finish())
            takeOutput({*last});
        if (const std::optional<QString> last = m_error.finish())
            takeError({*last});
    }

    QString tail() const { return m_tail.text(); }

private:
    void takeOutput(const QStringList &lines)
    {
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("out_time=")))
                continue;
            const std::optional<qint64> time = parseFfmpegProgressTime(line.mid(9).trimmed());
            if (time && m_options.onStatistics)
                m_options.onStatistics(FfmpegStatistics{*time});
        }
    }
    void takeError(const QStringList &lines)
    {
        for (const QString &line : lines) {
            m_tail.append(line);
            if (m_options.onLog)
                m_options.onLog(FfmpegLogLine{line});
        }
    }

    const FfmpegExecuteOptions &m_options;
    FfmpegLogTail m_tail;
    Utf8LineSplitter m_output;
    Utf8LineSplitter m_error;
};

QStringList versionArguments()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-version")};
}

QStringList probeArguments(const QString &path)
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path};
}

} // namespace ffmpeg_detail

using ffmpeg_detail::ChildRun;

SubprocessFfmpegBackend::SubprocessFfmpegBackend(CrashReporter &crashReporter, const Clock &clock,
                                                 Locator locate)
    : m_crashReporter(crashReporter)
    , m_clock(clock)
    , m_locate(std::move(locate))
{}

SubprocessFfmpegBackend::Locator SubprocessFfmpegBackend::productionLocator()
{
    return [] {
        QString folder;
        try {
            folder = QCoreApplication::applicationDirPath();
        } catch (...) {
            folder.clear();
        }
        return platform::locateFfmpegProgram(folder);
    };
}

QStringList SubprocessFfmpegBackend::fixedPrefix()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),  QStringLiteral("-y"),
            QStringLiteral("-nostats"),     QStringLiteral("-loglevel"), QStringLiteral("info"),
            QStringLiteral("-progress"),    QStringLiteral("pipe:1")};
}

QCoro::Task<SubprocessFfmpegBackend::Completed>
SubprocessFfmpegBackend::runToCompletion(QString path, QStringList arguments)
{
    auto run = std::make_unique<ChildRun>();
    run->start(path, arguments);
    co_await run->finished();
    Completed completed;
    completed.startError = run->startError;
    completed.exitCode = run->exitCode;
    if (!completed.startError) {
        completed.standardOutput = run->process.readAllStandardOutput();
        completed.standardError = run->process.readAllStandardError();
    }
    co_return completed;
}

QCoro::Task<> SubprocessFfmpegBackend::initialize()
{
    if (m_initState == InitState::done)
        co_return;
    if (m_initState == InitState::running) {
        while (m_initState != InitState::done)
            co_await m_initialized.wait();
        co_return;
    }
    m_initState = InitState::running;
    co_await runInitialization();
    m_initState = InitState::done;
    m_initialized.notifyAll();
}

QCoro::Task<> SubprocessFfmpegBackend::runInitialization()
{
    const platform::FfmpegProgram program = m_locate();
    m_path = program.path;
    ffmpeg_detail::logInfo(QStringLiteral("resolved ffmpeg=") + m_path);

    std::optional<QString> error = program.lookupFailure;
    if (!error) {
        const Completed check = co_await runToCompletion(m_path, ffmpeg_detail::versionArguments());
        if (check.startError) {
            error = check.startError;
        } else {
            const QString firstLine =
                QString::fromUtf8(check.standardOutput).section(QLatin1Char('\n'), 0, 0).trimmed();
            recordReady(check.exitCode, firstLine);
            co_return;
        }
    }

    recordLaunchFailure(*error);
}

void SubprocessFfmpegBackend::recordReady(int exitCode, const QString &firstLine)
{
    ffmpeg_detail::logInfo(QStringLiteral("ffmpeg -version exit=") + QString::number(exitCode) +
                           QStringLiteral(": ") + firstLine);
    CrashBreadcrumb breadcrumb;
    breadcrumb.message = QStringLiteral("ffmpeg subprocess ready: ") + m_path +
                         QStringLiteral(" (") + firstLine + QStringLiteral(")");
    breadcrumb.category = QStringLiteral("ffmpeg");
    breadcrumb.level = CrashLevel::info;
    breadcrumb.timestamp = DateTime::fromQDateTime(m_clock.now().toUTC());
    m_crashReporter.addBreadcrumb(breadcrumb);
}

void SubprocessFfmpegBackend::recordLaunchFailure(const QString &error)
{
    m_launchFailure = QStringLiteral("ffmpeg 无法启动: ") + error + QStringLiteral(" (path=") +
                      m_path + QStringLiteral(")");
    ffmpeg_detail::logWithStack(*m_launchFailure);
    CrashScope scope;
    scope.tags.insert(QStringLiteral("ffmpeg.path"), m_path);
    json::Object init;
    init["error"] = json::fromQString(error);
    scope.contexts["ffmpeg_init"] = std::move(init);
    m_crashReporter.reportMessage(QStringLiteral("ffmpeg subprocess failed to launch"),
                                  CrashLevel::error, std::move(scope));
}

QCoro::Task<FfmpegExecutionResult> SubprocessFfmpegBackend::execute(QStringList arguments,
                                                                    FfmpegExecuteOptions options)
{
    co_await initialize();
    if (m_launchFailure)
        co_return FfmpegExecutionResult{FfmpegExecutionStatus::failed, std::nullopt,
                                        m_launchFailure};

    const QString path = m_path;
    const QStringList fullArguments = fixedPrefix() + arguments;
    ffmpeg_detail::logInfo(QStringLiteral("exec: ") + ffmpeg_detail::logText(path, fullArguments));

    auto sink = std::make_unique<ffmpeg_detail::RunSink>(options);
    auto run = std::make_unique<ChildRun>();
    sink->attach(run->process);
    run->start(path, fullArguments);
    co_await run->finished();

    if (run->startError) {
        const QString failure = QStringLiteral("ffmpeg 启动失败: ") + *run->startError +
                                QStringLiteral(" (path=") + path + QStringLiteral(")");
        ffmpeg_detail::logWithStack(failure);
        if (options.reportFailureToSentry)
            reportFailure(fullArguments, std::nullopt, ffmpegExitHint(std::nullopt), failure);
        co_return FfmpegExecutionResult{FfmpegExecutionStatus::failed, std::nullopt, failure};
    }

    sink->finish(run->process);
    const QString output = sink->tail();
    const int exitCode = run->exitCode;
    if (exitCode == 0)
        co_return FfmpegExecutionResult{FfmpegExecutionStatus::success, output, std::nullopt};

    const QString hint = ffmpegExitHint(exitCode);
    const QString described =
        QString::number(exitCode) + QStringLiteral(" (") + hint + QLatin1Char(')');
    ffmpeg_detail::logWarning(QStringLiteral("ffmpeg failed exit=") + described);
    if (options.reportFailureToSentry)
        reportFailure(fullArguments, exitCode, hint, output);
    co_return FfmpegExecutionResult{FfmpegExecutionStatus::failed, output,
                                    QStringLiteral("exit=") + described};
}

void SubprocessFfmpegBackend::reportFailure(const QStringList &arguments,
                                            std::optional<qint64> exitCode, const QString &hint,
                                            const QString &tail)
{
    const QString cut =
        tail.size() > FfmpegLogTail::defaultLimit ? tail.right(FfmpegLogTail::defaultLimit) : tail;
    CrashScope scope;
    scope.tags.insert(QStringLiteral("ffmpeg.exit_code"),
                      exitCode ? QString::number(*exitCode) : QStringLiteral("launch_failed"));
    scope.tags.insert(QStringLiteral("ffmpeg.exit_hint"), hint);
    json::Object context;
    context["binary"] = json::fromQString(m_path);
    context["args"] = json::fromQString(arguments.join(QLatin1Char(' ')));
    if (exitCode) {
        context["exit_code"] = *exitCode;
        context["exit_code_hex"] = json::fromQString(ffmpegExitCodeHex(*exitCode));
    } else {
        context["exit_code"] = nullptr;
        context["exit_code_hex"] = nullptr;
    }
    context["stderr_tail"] = json::fromQString(cut);
    scope.contexts["ffmpeg_subprocess"] = std::move(context);
    m_crashReporter.reportMessage(QStringLiteral("ffmpeg conversion failed"), CrashLevel::error,
                                  std::move(scope));
}

QCoro::Task<std::optional<FfmpegMediaInformation>>
SubprocessFfmpegBackend::getMediaInformation(QString path)
{
    co_await initialize();
    const QString program = m_path;
    std::optional<QString> error;
    QString listing;
    if (m_launchFailure && m_path == platform::ffmpegProgramName()) {
        // Nothing was found to start: the bare name is never handed to the system.
        error = QStringLiteral("not found on the search path");
    } else {
        const Completed probe =
            co_await runToCompletion(program, ffmpeg_detail::probeArguments(path));
        if (probe.startError)
            error = probe.startError;
        else
            listing = QString::fromUtf8(probe.standardError);
    }
    if (error) {
        ffmpeg_detail::logWithStack(QStringLiteral("ffmpeg probe failed: ") + *error);
        co_return std::nullopt;
    }
    co_return FfmpegMediaInformation{parseFfmpegDuration(listing),
                                     parseFfmpegVideoStreamPresence(listing)};
}

} // namespace velmo
