// Start-up to the first shown root view, offscreen, with empty stores: from the call of bootstrap
// to the root view handed to the engine, in this process (beside host_start_bench, which adds
// the host's window, the engine and the application library's loading).
//
// Each start gets stores of its own in a fresh folder; the engine's release ends it before the
// next one begins. A start that shows the start-up error screen fails the benchmark.

#include "bootstrap.h"

#include "features/app/bootstrap_error_app.h"
#include "shared/storage/box_store.h"
#include "shared/storage/credential_store.h"
#include "shared/storage/preferences_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace velmo;

class BenchHost final : public BootstrapHost
{
public:
    ~BenchHost() override { release(); }
    QString assetsDir() const override { return QStringLiteral(VELMO_BENCH_DATA_DIR); }
    QWidget *view() const override { return m_view.get(); }
    void runApp(QWidget *root) override
    {
        root->setParent(m_view.get());
        m_root = root;
    }
    void addShutdownHook(std::function<void()> hook) override
    {
        m_hooks.push_back(std::move(hook));
    }
    QWidget *root() const { return m_root; }
    void release()
    {
        while (!m_hooks.empty()) {
            std::function<void()> hook = std::move(m_hooks.back());
            m_hooks.pop_back();
            hook();
        }
        m_view.reset();
    }

private:
    std::unique_ptr<QWidget> m_view = std::make_unique<QWidget>();
    QPointer<QWidget> m_root;
    std::vector<std::function<void()>> m_hooks;
};

// Stores of a folder of their own; secrets in memory, so no system keyring is asked.
class MemoryCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto it = m_values.find(key);
        co_return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.erase(key);
        co_return;
    }

private:
    std::map<QString, QString> m_values;
};

void BM_BootstrapToRootView(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString storage = folder.filePath(QStringLiteral("storage"));
        BootstrapPlatform platform = BootstrapPlatform::system();
        platform.openStores = [&folder, storage] {
            QDir().mkpath(storage);
            return std::make_unique<LocalStores>(
                storage, initBoxStoreResilient(storage, std::make_shared<TypeRegistry>()),
                PreferencesStore::open(folder.filePath(QStringLiteral("preferences.json"))),
                std::make_unique<MemoryCredentialStore>(), nullptr);
        };
        // No server: the root view does not wait for one.
        platform.clientSettings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        BenchHost host;
        QElapsedTimer timer;
        timer.start();
        QCoro::Task<void> start = bootstrap(host, Environment::parse("ENV=production\n"),
                                            &buildRootScreen, std::move(platform));
        while (!host.root() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const qint64 elapsed = timer.nsecsElapsed();
        if (!host.root() || qobject_cast<BootstrapErrorApp *>(host.root())) {
            state.SkipWithError("the start did not show the root view");
            break;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        host.release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_BootstrapToRootView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
