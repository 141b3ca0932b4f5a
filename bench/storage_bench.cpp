// The local stores' start-up and UI-thread costs. Targets: preferences holding 2 MB of values
// load in under 20 ms and one set costs under 0.5 ms on the UI thread; a persisted-state box of
// 2,000 entries and 20 MB opens in under 150 ms.

#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/storage_writer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

QTemporaryDir &benchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// 2 MB of preferences: 400 texts of 4 KB, 200 lists, numbers and flags.
QString preferencesWith2MB()
{
    const QString path =
        QDir(benchFolder().path()).filePath(QStringLiteral("prefs/preferences.json"));
    if (QFileInfo::exists(path))
        return path;
    auto store = velmo::PreferencesStore::open(path);
    for (int i = 0; i < 400; ++i)
        store->setString(QStringLiteral("import_source_cache_index_v1:%1").arg(i),
                         QString(4096, QChar(u'a' + i % 26)));
    for (int i = 0; i < 200; ++i) {
        QStringList list;
        for (int j = 0; j < 16; ++j)
            list.append(QStringLiteral("entry-%1-%2-").arg(i).arg(j) +
                        QString(100, QLatin1Char('x')));
        store->setStringList(QStringLiteral("learning_config_list_%1").arg(i), list);
    }
    for (int i = 0; i < 500; ++i) {
        store->setInt(QStringLiteral("count_%1").arg(i), i * 1000003LL);
        store->setDouble(QStringLiteral("ratio_%1").arg(i), i / 7.0);
        store->setBool(QStringLiteral("flag_%1").arg(i), i % 2 == 0);
    }
    store->flush();
    return path;
}

void BM_PreferencesLoad2MB(benchmark::State &state)
{
    const QString path = preferencesWith2MB();
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    for (auto _ : state) {
        auto store = velmo::PreferencesStore::open(path);
        benchmark::DoNotOptimize(store->keys().size());
    }
}
BENCHMARK(BM_PreferencesLoad2MB)->Unit(benchmark::kMillisecond);

// One set and the end of its event-loop turn, where the values are handed to the storage
// thread; the file itself is written there.
void BM_PreferencesSetOnUiThread(benchmark::State &state)
{
    auto store = velmo::PreferencesStore::open(preferencesWith2MB());
    qint64 value = 0;
    for (auto _ : state) {
        store->setInt(QStringLiteral("learning_config_speed"), ++value);
        QCoreApplication::sendPostedEvents(store.get(), QEvent::MetaCall);
    }
    velmo::storage::waitForWrites();
}
BENCHMARK(BM_PreferencesSetOnUiThread)->Unit(benchmark::kMicrosecond);

// 2,000 entries of 10 KB of JSON each.
QString persistedStateWith20MB()
{
    const QString folder = QDir(benchFolder().path()).filePath(QStringLiteral("boxes"));
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("persisted_state.box"))))
        return folder;
    auto store = velmo::PersistedStateStore::open(folder);
    const QByteArray json = "{\"items\":\"" + QByteArray(10 * 1024 - 12, 'j') + "\"}";
    for (int i = 0; i < 2000; ++i)
        store->write(QStringLiteral("UserWordsCubit.%1").arg(i), json);
    store->flush();
    return folder;
}

void BM_PersistedStateOpen20MB(benchmark::State &state)
{
    const QString folder = persistedStateWith20MB();
    velmo::SystemClock clock;
    velmo::PersistedStateDiagnostics diagnostics(
        [](velmo::PersistedStateMetrics) -> QCoro::Task<void> { co_return; }, clock);
    for (auto _ : state) {
        auto store = diagnostics.build(folder);
        benchmark::DoNotOptimize(store->entryCount());
    }
    state.counters["file_bytes"] =
        double(diagnostics.pendingMetrics()->value(QStringLiteral("file_bytes")));
}
BENCHMARK(BM_PersistedStateOpen20MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
