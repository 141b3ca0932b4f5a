// Host start to the first shown frame: the window opens, the engine loads the application
// library, the application shows its root view and that view paints once (offscreen).

#include "common/host_constants.h"
#include "linux/host_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Ends its wait at the root view's first paint, so the measurement holds no polling naps.
class FirstPaintWatcher : public QObject
{
public:
    bool painted = false;

    bool waitForPaint(int timeoutMs)
    {
        if (!painted) {
            QTimer::singleShot(timeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("PlaceholderPage")) {
            painted = true;
            m_loop.quit();
        }
        return false;
    }

private:
    QEventLoop m_loop;
};

void BM_HostStartToFirstFrame(benchmark::State &state)
{
    using namespace velmo::runner;
    velmo::engine::EngineProject project(VELMO_BENCH_BIN_DIR "/data");
    for (auto _ : state) {
        FirstPaintWatcher watcher;
        qApp->installEventFilter(&watcher);
        EngineWindow window(project);
        if (!window.Open(kProductName, kInitialOrigin, kInitialSize)) {
            state.SkipWithError("the window could not be opened");
            break;
        }
        if (!watcher.waitForPaint(30000)) {
            state.SkipWithError("no first frame");
            break;
        }
        qApp->removeEventFilter(&watcher);
    }
}
BENCHMARK(BM_HostStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The application's local stores go to a folder of the benchmark's own.
    QTemporaryDir stores;
    qputenv("XDG_DATA_HOME", QDir(stores.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(stores.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", QDir(stores.path()).filePath(QStringLiteral("Documents")).toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
