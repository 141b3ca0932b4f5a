// Host start to the first shown frame: the window opens, the engine loads the application
// library, the application shows its root view and that view paints once (offscreen).
//
// Every start runs in a process of its own with a storage folder of its own, as the program
// starts: a start in a process that already ran one would find its boxes still open. A start
// whose application reports a failure (a critical log line, such as start-up's fatal error)
// fails the benchmark, and the program then ends with 1.

#include "common/host_constants.h"
#include "linux/host_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs one start in this process: the child side of the benchmark.
constexpr char kOneStartArgument[] = "--one-start";

class FirstPaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("AppPage"))
            painted = true;
        return false;
    }
};

// The first critical log line of the start, if any.
QString g_startFailure;
QtMessageHandler g_previousHandler = nullptr;

void recordFailures(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && g_startFailure.isEmpty())
        g_startFailure = QString::fromUtf8(context.category) + QStringLiteral(": ") + message;
    g_previousHandler(type, context, message);
}

// Prints "elapsed_ns=<n>" or "error=<text>" as the last line of the output.
int runOneStart(int argc, char **argv)
{
    QApplication application(argc, argv);
    g_previousHandler = qInstallMessageHandler(&recordFailures);
    auto fail = [](const QString &error) {
        std::printf("\nerror=%s\n", error.toUtf8().constData());
        return 1;
    };

    using namespace velmo::runner;
    velmo::engine::EngineProject project(VELMO_BENCH_BIN_DIR "/data");
    FirstPaintWatcher watcher;
    application.installEventFilter(&watcher);
    QElapsedTimer timer;
    timer.start();
    EngineWindow window(project);
    if (!window.Open(kProductName, kInitialOrigin, kInitialSize))
        return fail(QStringLiteral("the window could not be opened"));
    if (!QTest::qWaitFor([&] { return watcher.painted; }, 30000))
        return fail(QStringLiteral("no first frame"));
    const qint64 elapsed = timer.nsecsElapsed();
    application.removeEventFilter(&watcher);
    if (!g_startFailure.isEmpty())
        return fail(QStringLiteral("the start failed: ") + g_startFailure);
    std::printf("\nelapsed_ns=%lld\n", static_cast<long long>(elapsed));
    return 0;
}

bool g_benchmarkFailed = false;

void BM_HostStartToFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        // The application's local stores go to a folder of this start's own.
        QTemporaryDir stores;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           QDir(stores.path()).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QDir(stores.path()).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"),
                           QDir(stores.path()).filePath(QStringLiteral("Documents")));
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess start;
        start.setProcessEnvironment(environment);
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kOneStartArgument)});
        const bool finished = start.waitForFinished(60000);
        const QList<QByteArray> lines = start.readAllStandardOutput().trimmed().split('\n');
        const QByteArray result = lines.isEmpty() ? QByteArray() : lines.last();
        if (!finished || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0 ||
            !result.startsWith("elapsed_ns=")) {
            const std::string error = result.startsWith("error=")
                                          ? result.mid(6).toStdString()
                                          : std::string("the start did not finish");
            g_benchmarkFailed = true;
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(result.mid(11).toDouble() / 1e9);
    }
}
BENCHMARK(BM_HostStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], kOneStartArgument) == 0)
        return runOneStart(argc, argv);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_benchmarkFailed ? 1 : 0;
}
