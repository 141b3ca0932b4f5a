// The learning outbox's costs. Targets: the purge plus the ordered pending list take under 100 ms
// for 5,000 records; a queued upsert costs the UI thread under 1 ms (the part before it waits for
// the box commit) with 5,000 records in the box, whether it adds a record of a new key or replaces
// the record of a stored key.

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

velmo::OutboxRecord snipRecord(int index, int keyIndex)
{
    velmo::OutboxRecord snip = record(index, QStringLiteral("sentenceSnip"));
    snip.semantics = velmo::OutboxSemantics::lastWriteWins;
    snip.dedupKey = QStringLiteral("sentence-snip:%1").arg(keyIndex);
    return snip;
}

// Writes `count` records of `makeRecord` into the box through a store of its own, as earlier runs
// left them.
template<typename MakeRecord>
void fill(velmo::Box &box, int count, MakeRecord makeRecord)
{
    velmo::OutboxStore filling(box);
    for (int i = 0; i < count; ++i)
        filling.write(makeRecord(i));
    (void)QTest::qWaitFor([&] { return box.flush(); }, 10000);
}

velmo::OutboxRecord progressRecord(int index)
{
    return record(index, QStringLiteral("playProgress"));
}

// Upserts one record of `makeRecord` per iteration, timed up to the point where it waits for the
// box commit; the commit (off the UI thread's account) and what follows it run untimed, so the
// next upsert finds the lock free.
template<typename MakeRecord>
void timeQueuedUpserts(benchmark::State &state, velmo::OutboxStore &store, MakeRecord makeRecord)
{
    int index = 0;
    for (auto _ : state) {
        QCoro::Task<void> upsert = store.upsertByDedupKey(makeRecord(index++));
        state.PauseTiming();
        (void)QTest::qWaitFor([&] { return upsert.isReady(); }, 10000);
        state.ResumeTiming();
    }
}

void BM_OutboxPurgeAndPendingList(benchmark::State &state)
{
    QTemporaryDir folder;
    velmo::BoxStore boxes(folder.path(), std::make_shared<velmo::TypeRegistry>());
    velmo::Box &box = boxes.openBox(QStringLiteral("learning_outbox_bench"));
    fill(box, int(state.range(0)), progressRecord);
    velmo::OutboxStore store(box);
    const velmo::DateTime now =
        velmo::DateTime::fromMillisecondsSinceEpoch(1767600000000LL + 3600000, false);
    for (auto _ : state) {
        store.purgeExpired(now);
        benchmark::DoNotOptimize(store.pendingSorted().size());
    }
}
BENCHMARK(BM_OutboxPurgeAndPendingList)->Arg(5000)->Unit(benchmark::kMillisecond);

// A lastWriteWins upsert of a new key, by a store opened over a box that already holds the given
// number of records.
void BM_OutboxQueuedUpsertOnUiThread(benchmark::State &state)
{
    QTemporaryDir folder;
    velmo::BoxStore boxes(folder.path(), std::make_shared<velmo::TypeRegistry>());
    velmo::Box &box = boxes.openBox(QStringLiteral("learning_outbox_bench"));
    fill(box, int(state.range(0)), progressRecord);
    velmo::OutboxStore store(box);
    store.pendingSorted(); // the walk start-up's first flush does anyway
    timeQueuedUpserts(state, store, [](int index) { return snipRecord(index, 1000000 + index); });
}
BENCHMARK(BM_OutboxQueuedUpsertOnUiThread)
    ->Arg(50)
    ->Arg(5000)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// A lastWriteWins upsert that replaces the stored record of its key, by a store opened over a box
// of the given number of records, each of its own key.
void BM_OutboxReplacingUpsertOnUiThread(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir folder;
    velmo::BoxStore boxes(folder.path(), std::make_shared<velmo::TypeRegistry>());
    velmo::Box &box = boxes.openBox(QStringLiteral("learning_outbox_bench"));
    fill(box, count, [](int index) { return snipRecord(index, index); });
    velmo::OutboxStore store(box);
    store.pendingSorted();
    // Each record's index is past every stored one's, so its creation time is never older.
    timeQueuedUpserts(state, store, [count](int index) {
        velmo::OutboxRecord snip = snipRecord(count + index, (index * 37) % count);
        snip.clientCreatedAt =
            velmo::DateTime::fromMillisecondsSinceEpoch(1767600000000LL + 200000 + index, false);
        return snip;
    });
}
BENCHMARK(BM_OutboxReplacingUpsertOnUiThread)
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
