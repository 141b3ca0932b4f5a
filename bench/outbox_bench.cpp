// The learning outbox's costs. Targets: the purge plus the ordered pending list take under 100 ms
// for 5,000 records; a queued upsert costs the UI thread under 1 ms (the part before it waits for
// the box commit).

#include "shared/sync/outbox_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

velmo::OutboxRecord record(int index, const QString &kind)
{
    velmo::OutboxRecord record;
    record.opId = QStringLiteral("%1-op-%2").arg(kind).arg(index, 6, 10, QLatin1Char('0'));
    record.userId = QStringLiteral("user-42");
    record.kind = kind;
    record.method = QStringLiteral("POST");
    record.endpoint = QStringLiteral("/play-progress");
    velmo::json::Object payload;
    payload["transcriptId"] = velmo::json::toValue(QStringLiteral("transcript-%1").arg(index % 37));
    payload["playTime"] = velmo::json::toValue(qint64(5));
    payload["position"] = velmo::json::toValue(qint64(index * 3));
    payload["isNewSession"] = velmo::json::toValue(index % 10 == 0);
    payload["opId"] = velmo::json::toValue(record.opId);
    payload["clientOccurredAt"] = velmo::json::toValue(QStringLiteral("2026-01-05T09:00:00.000Z"));
    payload["clientUtcOffsetMinutes"] = velmo::json::toValue(qint64(480));
    record.payload = velmo::json::SharedObject(std::move(payload));
    // Shuffled creation times, so the sort has work to do.
    record.clientCreatedAt = velmo::DateTime::fromMillisecondsSinceEpoch(
        1767600000000LL + (index * 7919) % 100000, false);
    return record;
}

void fill(velmo::OutboxStore &store, int count)
{
    for (int i = 0; i < count; ++i)
        store.write(record(i, QStringLiteral("playProgress")));
    (void)QTest::qWaitFor([&] { return store.box().flush(); }, 10000);
}

void BM_OutboxPurgeAndPendingList(benchmark::State &state)
{
    QTemporaryDir folder;
    velmo::BoxStore boxes(folder.path(), std::make_shared<velmo::TypeRegistry>());
    velmo::OutboxStore store(boxes.openBox(QStringLiteral("learning_outbox_bench")));
    fill(store, int(state.range(0)));
    const velmo::DateTime now =
        velmo::DateTime::fromMillisecondsSinceEpoch(1767600000000LL + 3600000, false);
    for (auto _ : state) {
        store.purgeExpired(now);
        benchmark::DoNotOptimize(store.pendingSorted().size());
    }
}
BENCHMARK(BM_OutboxPurgeAndPendingList)->Arg(5000)->Unit(benchmark::kMillisecond);

// A lastWriteWins upsert up to the point where it waits for the box commit, over a box that
// already holds the given number of records.
void BM_OutboxQueuedUpsertOnUiThread(benchmark::State &state)
{
    QTemporaryDir folder;
    velmo::BoxStore boxes(folder.path(), std::make_shared<velmo::TypeRegistry>());
    velmo::OutboxStore store(boxes.openBox(QStringLiteral("learning_outbox_bench")));
    fill(store, int(state.range(0)));
    store.pendingSorted(); // the walk start-up's first flush does anyway
    int index = 0;
    for (auto _ : state) {
        velmo::OutboxRecord snip = record(index++, QStringLiteral("sentenceSnip"));
        snip.semantics = velmo::OutboxSemantics::lastWriteWins;
        snip.dedupKey = QStringLiteral("sentence-snip:") + snip.opId;
        QCoro::Task<void> upsert = store.upsertByDedupKey(std::move(snip));
        state.PauseTiming();
        // The commit, off the UI thread's account; the next upsert finds the lock free.
        (void)QTest::qWaitFor([&] { return upsert.isReady(); }, 10000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OutboxQueuedUpsertOnUiThread)
    ->Arg(50)
    ->Arg(5000)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
