#include "shared/cubit/hydrated_cubit.h"
#include "shared/storage/persisted_state_diagnostics.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "storage_test_util.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::finishes;
using velmo::testing::writeBytes;

namespace {

QCoro::Task<void> noReport(PersistedStateMetrics)
{
    co_return;
}

} // namespace

TEST(PersistedStateDiagnostics, MeasuresTheStoreByGroup)
{
    QTemporaryDir folder;
    SystemClock clock;
    PersistedStateDiagnostics diagnostics(&noReport, clock);
    {
        // First start: no file yet.
        auto store = diagnostics.build(folder.path());
        const PersistedStateMetrics &metrics = *diagnostics.pendingMetrics();
        EXPECT_EQ(metrics.value(QStringLiteral("file_bytes"), -1), 0);
        EXPECT_EQ(metrics.value(QStringLiteral("entry_count"), -1), 0);
        EXPECT_TRUE(metrics.contains(QStringLiteral("read_ms")));
        EXPECT_EQ(metrics.size(), 3);

        store->write(QStringLiteral("UserWordsCubit"), QByteArray(10, '1'));
        store->write(QStringLiteral("UserWordsCubit.extra"), QByteArray(5, '2'));
        store->write(QStringLiteral("UserWordsCubitX"), QByteArray(7, '3'));
        store->write(QStringLiteral("home_snapshot.u1"), QByteArray(3, '4'));
        store->write(QStringLiteral("AppConfigCubit"), QByteArray(4, '5'));
        ASSERT_TRUE(finishes(store->write(QStringLiteral("something"), QByteArray(2, '6'))));
    }
    auto store = diagnostics.build(folder.path());
    const PersistedStateMetrics &metrics = *diagnostics.pendingMetrics();
    const qint64 fileSize =
        QFileInfo(QDir(folder.path()).filePath(QStringLiteral("persisted_state.box"))).size();
    EXPECT_GT(fileSize, 0);
    const PersistedStateMetrics expected = {
        {QStringLiteral("file_bytes"), fileSize},
        {QStringLiteral("read_ms"), metrics.value(QStringLiteral("read_ms"))},
        {QStringLiteral("entry_count"), 6},
        {QStringLiteral("word_book_entries"), 2},
        {QStringLiteral("word_book_bytes"), 15},
        {QStringLiteral("other_entries"), 2},
        {QStringLiteral("other_bytes"), 9},
        {QStringLiteral("home_entries"), 1},
        {QStringLiteral("home_bytes"), 3},
        {QStringLiteral("app_config_entries"), 1},
        {QStringLiteral("app_config_bytes"), 4}};
    EXPECT_EQ(metrics, expected);

    const std::pair<const char *, const char *> groups[] = {
        {"discovery_home", "discovery"},
        {"discovery_home.zh", "discovery"},
        {"discovery_homes", "other"},
        {"BackgroundUploadCubit", "upload_queue"},
        {"AudioPlayerCubit.x.y", "audio_player"},
        {"", "other"},
        {".UserWordsCubit", "other"}};
    for (const auto &[key, group] : groups)
        EXPECT_EQ(PersistedStateDiagnostics::groupOf(QString::fromUtf8(key)),
                  QString::fromUtf8(group))
            << key;
}

TEST(PersistedStateDiagnostics, StoreWithoutFolderAndUnreadableStore)
{
    SystemClock clock;
    PersistedStateDiagnostics diagnostics(&noReport, clock);
    auto memory = diagnostics.build(QString());
    EXPECT_FALSE(diagnostics.pendingMetrics()->contains(QStringLiteral("file_bytes")));
    EXPECT_TRUE(finishes(memory->write(QStringLiteral("k"), "{}")));
    EXPECT_EQ(memory->read(QStringLiteral("k")), QByteArray("{}"));

    QTemporaryDir folder;
    writeBytes(QDir(folder.path()).filePath(QStringLiteral("persisted_state.box")),
               "garbage, not a box at all");
    EXPECT_THROW(diagnostics.build(folder.path()), BoxError);
}

TEST(PersistedStateDiagnostics, ReportsOnceAfterConsentAndIgnoresReporterFailures)
{
    QList<PersistedStateMetrics> reports;
    bool failing = true;
    SystemClock clock;
    PersistedStateDiagnostics diagnostics(
        [&](PersistedStateMetrics metrics) -> QCoro::Task<void> {
            reports.append(metrics);
            if (failing)
                throw std::runtime_error("offline");
            co_return;
        },
        clock);
    diagnostics.build(QString());
    awaitTask(diagnostics.flush(false));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(diagnostics.pendingMetrics().has_value());

    EXPECT_NO_THROW(awaitTask(diagnostics.flush(true)));
    EXPECT_EQ(reports.size(), 1);
    awaitTask(diagnostics.flush(true));
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(diagnostics.pendingMetrics().has_value());
}

TEST(PersistedStateDiagnostics, LogFilterKeepsOnlyTheMeasurements)
{
    EXPECT_EQ(PersistedStateDiagnostics::metricKeys().size(), 17);
    StructuredLogRecord record;
    record.message = QStringLiteral("hydrated_cache_startup");
    record.level = StructuredLogRecord::Level::Info;
    record.attributes = {{QStringLiteral("file_bytes"), qint64(2048)},
                         {QStringLiteral("read_ms"), qint64(-1)},
                         {QStringLiteral("entry_count"), 3.0},
                         {QStringLiteral("user_id"), QStringLiteral("u1")},
                         {QStringLiteral("other_bytes"), qint64(0)},
                         {QStringLiteral("word_book_entries"), true}};
    EXPECT_EQ(sanitizePersistedStateLog(record, false), std::nullopt);
    const std::optional<StructuredLogRecord> kept = sanitizePersistedStateLog(record, true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->message, record.message);
    EXPECT_EQ(kept->level, record.level);
    EXPECT_EQ(kept->attributes,
              (QMap<QString, LogAttributeValue>{{QStringLiteral("file_bytes"), qint64(2048)},
                                                {QStringLiteral("other_bytes"), qint64(0)}}));
}

namespace {

struct CounterState
{
    int count = 0;
    QString label;
    // Not persisted: a change of this alone writes nothing.
    bool busy = false;

    bool operator==(const CounterState &) const = default;

    static CounterState fromJson(const json::Value &value)
    {
        const json::ObjectReader in(value, "CounterState");
        return {in.required<int>("count"), in.required<QString>("label"), false};
    }
    json::Object toJson() const
    {
        json::ObjectWriter out;
        out.set("count", count).set("label", label);
        return out.take();
    }
};

class CounterCubit : public HydratedCubit<CounterState>
{
public:
    explicit CounterCubit(PersistedStateStore &store)
        : HydratedCubit(CounterState{1, QStringLiteral("initial")}, store,
                        QStringLiteral("CounterCubit"))
    {}
    void set(CounterState next) { emitState(std::move(next)); }
};

} // namespace

TEST(HydratedCubit, StartsFromTheStoredRecordOrWritesItsInitialState)
{
    const std::pair<const char *, std::optional<QByteArray>> cases[] = {
        {"missing", std::nullopt},
        {"not JSON", QByteArray("{\"count\":")},
        {"wrong kind", QByteArray(R"({"count":"five","label":"x"})")},
    };
    for (const auto &[label, stored] : cases) {
        SCOPED_TRACE(label);
        auto store = PersistedStateStore::open(QString());
        if (stored)
            store->write(QStringLiteral("CounterCubit"), *stored);
        CounterCubit cubit(*store);
        EXPECT_EQ(cubit.state(), (CounterState{1, QStringLiteral("initial"), false}));
        EXPECT_EQ(store->read(QStringLiteral("CounterCubit")),
                  QByteArray(R"({"count":1,"label":"initial"})"));
    }

    auto store = PersistedStateStore::open(QString());
    store->write(QStringLiteral("CounterCubit"), R"({"count":5,"label":"kept"})");
    QSignalSpy writes(&store->box(), &Box::changed);
    CounterCubit cubit(*store);
    EXPECT_EQ(cubit.state(), (CounterState{5, QStringLiteral("kept"), false}));
    EXPECT_EQ(writes.count(), 0);
}

TEST(HydratedCubit, WritesEachChangedStateAndSkipsAnUnchangedJson)
{
    auto store = PersistedStateStore::open(QString());
    CounterCubit cubit(*store);
    QSignalSpy writes(&store->box(), &Box::changed);

    cubit.set({2, QStringLiteral("two"), false});
    EXPECT_EQ(store->read(QStringLiteral("CounterCubit")),
              QByteArray(R"({"count":2,"label":"two"})"));
    cubit.set({2, QStringLiteral("two"), true}); // published, same JSON
    EXPECT_TRUE(cubit.state().busy);
    cubit.set({3, QStringLiteral("two"), true});
    EXPECT_EQ(writes.count(), 2);

    // The next holder over the same store starts where this one ended.
    EXPECT_EQ(CounterCubit(*store).state(), (CounterState{3, QStringLiteral("two"), false}));
}
