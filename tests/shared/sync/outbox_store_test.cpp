#include "shared/sync/outbox_store.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "sync_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::outboxRecord;

const DateTime kNoon = DateTime::parse(QStringLiteral("2026-01-05T12:00:00.000"));

DateTime plusMicroseconds(const DateTime &time, qint64 microseconds)
{
    return DateTime::fromMicrosecondsSinceEpoch(time.microsecondsSinceEpoch() + microseconds,
                                                time.isUtc());
}

class OutboxStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = awaitTask(OutboxStore::openForUser(boxes, QStringLiteral("u1")));
    }

    QStringList opIds(const QList<OutboxRecord> &records) const
    {
        QStringList ids;
        for (const OutboxRecord &record : records)
            ids.append(record.opId);
        return ids;
    }

    QTemporaryDir folder;
    BoxStore boxes{folder.path(), std::make_shared<TypeRegistry>()};
    std::shared_ptr<OutboxStore> store;
};

TEST(OutboxRecordTest, WritesEveryKeyInOrderAndReadsItBack)
{
    OutboxRecord record =
        outboxRecord(QStringLiteral("op-1"), kNoon, QStringLiteral("sentenceSnip"),
                     QStringLiteral("PUT"), QStringLiteral("/sentence-snips/state"));
    record.semantics = OutboxSemantics::lastWriteWins;
    record.dedupKey = QStringLiteral("sentence-snip:k");
    record.retention = OutboxRetention::durable;
    record.attempts = 3;
    record.nextAttemptAt = DateTime::parse(QStringLiteral("2026-01-06T08:00:00.000123Z"));
    record.status = OutboxStatus::dead;

    const json::Object written = record.toJson();
    EXPECT_EQ(
        json::toText(json::Value(written)),
        QByteArray(
            R"({"opId":"op-1","userId":"u1","kind":"sentenceSnip","semantics":"lastWriteWins","method":"PUT",)"
            R"("endpoint":"/sentence-snips/state","payload":{"opId":"op-1"},"clientCreatedAt":"2026-01-05T12:00:00.000",)"
            R"("dedupKey":"sentence-snip:k","retention":"durable","attempts":3,)"
            R"("nextAttemptAt":"2026-01-06T08:00:00.000123Z","status":"dead"})"));
    const OutboxRecord read = OutboxRecord::fromJson(json::Value(written));
    EXPECT_EQ(read, record);
    EXPECT_FALSE(read.clientCreatedAt.isUtc());
    EXPECT_EQ(qHash(read), qHash(record));
    EXPECT_TRUE(record.toString().startsWith(QStringLiteral(
        "OutboxRecord(opId: op-1, userId: u1, kind: sentenceSnip, semantics: OutboxSemantics.lastWriteWins")));
    EXPECT_TRUE(record.toString().endsWith(QStringLiteral("status: OutboxStatus.dead)")));
}

TEST(OutboxRecordTest, MissingBookkeepingReadsAsDefaultsAndPayloadsCompareByContent)
{
    const OutboxRecord read = OutboxRecord::fromJson(json::parse(
        R"({"opId":"a","userId":"u","kind":"k","semantics":"event","method":"POST","endpoint":"/e",)"
        R"("payload":{"x":1,"y":{"z":[1,2]}},"clientCreatedAt":"2026-01-05T12:00:00.000Z","attempts":2.7})"));
    EXPECT_EQ(read.retention, OutboxRetention::bestEffort);
    EXPECT_EQ(read.attempts, 2);
    EXPECT_EQ(read.status, OutboxStatus::pending);
    EXPECT_EQ(read.dedupKey, std::nullopt);

    OutboxRecord reordered = read;
    reordered.payload = json::SharedObject(json::parse(R"({"y":{"z":[1,2]},"x":1})").as_object());
    EXPECT_EQ(reordered, read);
    EXPECT_EQ(qHash(reordered), qHash(read));
    reordered.payload = json::SharedObject(json::parse(R"({"y":{"z":[2,1]},"x":1})").as_object());
    EXPECT_NE(reordered, read);
}

TEST(OutboxStoreSegmentTest, ReplacesEveryUnitOutsideTheAllowedSet)
{
    const struct
    {
        QString id;
        QString segment;
    } cases[] = {
        {QString(), QStringLiteral("guest")},
        {QStringLiteral("User_42-x"), QStringLiteral("User_42-x")},
        {QStringLiteral("a.b c@d"), QStringLiteral("a_b_c_d")},
        {QStringLiteral("x\U0001F600"), QStringLiteral("x__")},
        {QStringLiteral("用户"), QStringLiteral("__")},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(OutboxStore::segmentFor(entry.id), entry.segment) << entry.id.toStdString();
        EXPECT_EQ(OutboxStore::boxNameFor(entry.id),
                  QStringLiteral("learning_outbox_") + entry.segment);
    }
}

TEST_F(OutboxStoreTest, UnreadableValuesAreSkippedLoggedAndKept)
{
    awaitTask(store->write(outboxRecord(QStringLiteral("good"), kNoon)));
    Box &box = store->box();
    box.put(QStringLiteral("bad-json"), QStringLiteral("{not json"));
    box.put(
        QStringLiteral("bad-status"),
        QStringLiteral(
            R"({"opId":"bad-status","userId":"u","kind":"k","semantics":"event","method":"POST",)"
            R"("endpoint":"/e","payload":{},"clientCreatedAt":"2026-01-05T12:00:00.000","status":"lost"})"));
    box.put(QStringLiteral("no-op-id"),
            QStringLiteral(
                R"({"userId":"u","kind":"k","semantics":"event","method":"POST",)"
                R"("endpoint":"/e","payload":{},"clientCreatedAt":"2026-01-05T12:00:00.000"})"));

    testing::LogCapture log;
    EXPECT_EQ(opIds(store->pendingSorted()), QStringList{QStringLiteral("good")});
    const QStringList lines = log.linesOf(QStringLiteral("OutboxStore"));
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("skip corrupt outbox record bad-json: ")))
        << lines[0].toStdString();
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("skip corrupt outbox record bad-status: `lost`")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("skip corrupt outbox record no-op-id: ")))
        << lines[2].toStdString();

    awaitTask(store->purgeExpired(plusMicroseconds(kNoon, qint64(400) * 24 * 3600 * 1000000)));
    EXPECT_EQ(box.size(), 3);
    EXPECT_THROW(awaitTask(store->markDead(QStringLiteral("bad-json"))), json::FormatError);
}

TEST_F(OutboxStoreTest, UpsertKeepsOnlyTheNewestRecordOfAKey)
{
    auto keyed = [](const QString &opId, const DateTime &createdAt,
                    OutboxStatus status = OutboxStatus::pending) {
        OutboxRecord record = outboxRecord(opId, createdAt, QStringLiteral("sentenceSnip"));
        record.semantics = OutboxSemantics::lastWriteWins;
        record.dedupKey = QStringLiteral("sentence-snip:k");
        record.status = status;
        return record;
    };
    awaitTask(store->upsertByDedupKey(keyed(QStringLiteral("mid"), kNoon)));
    awaitTask(store->upsertByDedupKey(keyed(QStringLiteral("older"), plusMicroseconds(kNoon, -1))));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending, OutboxStatus::dead})),
              QStringList{QStringLiteral("mid")});

    awaitTask(store->upsertByDedupKey(keyed(QStringLiteral("same-time"), kNoon)));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending, OutboxStatus::dead})),
              QStringList{QStringLiteral("same-time")});

    awaitTask(store->markDead(QStringLiteral("same-time")));
    OutboxRecord other = keyed(QStringLiteral("other-key"), kNoon);
    other.dedupKey = QStringLiteral("sentence-snip:other");
    awaitTask(store->upsertByDedupKey(other));
    awaitTask(store->upsertByDedupKey(keyed(QStringLiteral("newest"), plusMicroseconds(kNoon, 1))));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending, OutboxStatus::dead})),
              (QStringList{QStringLiteral("other-key"), QStringLiteral("newest")}));
}

TEST_F(OutboxStoreTest, ConcurrentUpsertsOfOneKeyDoNotInterleave)
{
    auto keyed = [](const QString &opId, const DateTime &createdAt) {
        OutboxRecord record = outboxRecord(opId, createdAt, QStringLiteral("sentenceSnipNote"));
        record.semantics = OutboxSemantics::lastWriteWins;
        record.dedupKey = QStringLiteral("sentence-snip-note:k");
        return record;
    };
    QCoro::Task<void> first = store->upsertByDedupKey(keyed(QStringLiteral("a"), kNoon));
    QCoro::Task<void> second =
        store->upsertByDedupKey(keyed(QStringLiteral("b"), plusMicroseconds(kNoon, 5)));
    QCoro::Task<void> third =
        store->upsertByDedupKey(keyed(QStringLiteral("c"), plusMicroseconds(kNoon, 2)));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending})), QStringList{QStringLiteral("b")});
}

TEST_F(OutboxStoreTest, PurgeDropsBestEffortRecordsOlderThan72HoursOnly)
{
    const qint64 hour = qint64(3600) * 1000000;
    awaitTask(store->write(
        outboxRecord(QStringLiteral("exactly-72h"), plusMicroseconds(kNoon, -72 * hour))));
    awaitTask(store->write(
        outboxRecord(QStringLiteral("older"), plusMicroseconds(kNoon, -72 * hour - 1))));
    OutboxRecord deadOld =
        outboxRecord(QStringLiteral("dead-old"), plusMicroseconds(kNoon, -100 * hour));
    deadOld.status = OutboxStatus::dead;
    awaitTask(store->write(deadOld));
    OutboxRecord durable =
        outboxRecord(QStringLiteral("durable-year"), plusMicroseconds(kNoon, -365 * 24 * hour));
    durable.retention = OutboxRetention::durable;
    awaitTask(store->write(durable));

    awaitTask(store->purgeExpired(kNoon));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending, OutboxStatus::dead})),
              (QStringList{QStringLiteral("durable-year"), QStringLiteral("exactly-72h")}));
}

TEST_F(OutboxStoreTest, QueriesSortByCreationAndFilterByKindAndStatus)
{
    awaitTask(store->write(outboxRecord(QStringLiteral("a-late"), plusMicroseconds(kNoon, 30))));
    awaitTask(store->write(outboxRecord(QStringLiteral("b-early"), plusMicroseconds(kNoon, 10))));
    awaitTask(store->write(outboxRecord(QStringLiteral("c-note"), plusMicroseconds(kNoon, 20),
                                        QStringLiteral("sentenceSnipNote"))));
    OutboxRecord dead = outboxRecord(QStringLiteral("d-dead"), kNoon);
    dead.attempts = 11;
    awaitTask(store->write(dead));
    awaitTask(store->markDead(QStringLiteral("d-dead")));
    awaitTask(store->markDead(QStringLiteral("absent")));

    EXPECT_EQ(opIds(store->pendingSorted()),
              (QStringList{QStringLiteral("b-early"), QStringLiteral("c-note"),
                           QStringLiteral("a-late")}));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending, OutboxStatus::dead},
                                   QStringLiteral("playProgress"))),
              (QStringList{QStringLiteral("d-dead"), QStringLiteral("b-early"),
                           QStringLiteral("a-late")}));
    const QList<OutboxRecord> deadOnly = store->records({OutboxStatus::dead});
    ASSERT_EQ(deadOnly.size(), 1);
    EXPECT_EQ(deadOnly[0].attempts, 11);
    EXPECT_FALSE(store->box().contains(QStringLiteral("absent")));
}

OutboxRecord keyedRecord(const QString &opId, const DateTime &createdAt,
                         const QString &dedupKey = QStringLiteral("sentence-snip:k"))
{
    OutboxRecord record = outboxRecord(opId, createdAt, QStringLiteral("sentenceSnip"));
    record.semantics = OutboxSemantics::lastWriteWins;
    record.dedupKey = dedupKey;
    return record;
}

QString recordText(const OutboxRecord &record)
{
    return QString::fromUtf8(json::toText(json::Value(record.toJson())));
}

TEST_F(OutboxStoreTest, UpsertReplacesEveryRecordOfItsKeyHoweverItWasStored)
{
    const OutboxRecord plainOne = keyedRecord(QStringLiteral("plain-1"), kNoon);
    const OutboxRecord plainTwo =
        keyedRecord(QStringLiteral("plain-2"), plusMicroseconds(kNoon, 1));
    awaitTask(store->write(plainOne));
    awaitTask(store->write(plainTwo));
    // Stored after this store was made, by another store on the same box and by hand.
    OutboxStore other(store->box());
    awaitTask(other.write(keyedRecord(QStringLiteral("other-store"), plusMicroseconds(kNoon, 2))));
    store->box().put(
        QStringLiteral("by-hand"),
        recordText(keyedRecord(QStringLiteral("by-hand"), plusMicroseconds(kNoon, 3))));
    // An unreadable value that later becomes a record of the key.
    store->box().put(QStringLiteral("repaired"), QStringLiteral("{not json"));
    store->box().put(
        QStringLiteral("repaired"),
        recordText(keyedRecord(QStringLiteral("repaired"), plusMicroseconds(kNoon, 4))));
    awaitTask(store->write(
        keyedRecord(QStringLiteral("other-key"), kNoon, QStringLiteral("sentence-snip:other"))));
    awaitTask(store->write(outboxRecord(QStringLiteral("no-key"), kNoon)));
    store->box().put(QStringLiteral("corrupt"), QStringLiteral("{not json"));

    testing::LogCapture log;
    awaitTask(store->upsertByDedupKey(keyedRecord(QStringLiteral("older"), kNoon)));
    EXPECT_TRUE(store->box().contains(QStringLiteral("plain-1")));
    EXPECT_FALSE(store->box().contains(QStringLiteral("older")));
    // Met by the upsert's lookup as by a walk of the whole box.
    EXPECT_EQ(log.linesOf(QStringLiteral("OutboxStore")).size(), 1);

    awaitTask(
        store->upsertByDedupKey(keyedRecord(QStringLiteral("newest"), plusMicroseconds(kNoon, 4))));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending, OutboxStatus::dead})),
              (QStringList{QStringLiteral("no-key"), QStringLiteral("other-key"),
                           QStringLiteral("newest")}));
    // The other store's index followed the same changes.
    awaitTask(other.upsertByDedupKey(
        keyedRecord(QStringLiteral("late-older"), plusMicroseconds(kNoon, 3))));
    EXPECT_FALSE(store->box().contains(QStringLiteral("late-older")));
    EXPECT_EQ(store->box().size(), 4);
}

// After each change to the stored newer record of the key, an older record of the key is dropped
// exactly when the newer one is still stored and readable under the key; the upsert meets (and
// logs) the unreadable values the box then holds, as a walk of the box would.
TEST_F(OutboxStoreTest, UpsertFollowsChangesToTheRecordsOfItsKey)
{
    const qint64 hour = qint64(3600) * 1000000;
    const DateTime createdAt = plusMicroseconds(kNoon, -100 * hour);
    const struct
    {
        const char *name;
        std::function<void(OutboxStore &)> change;
        QStringList expected;
        qsizetype unreadable = 1;
    } cases[] = {
        {"removed by the store",
         [](OutboxStore &s) { awaitTask(s.remove(QStringLiteral("newer"))); },
         {QStringLiteral("older")}},
        {"removed from the box",
         [](OutboxStore &s) { s.box().remove(QStringLiteral("newer")); },
         {QStringLiteral("older")}},
        {"box cleared", [](OutboxStore &s) { s.box().clear(); }, {QStringLiteral("older")}, 0},
        {"purged",
         [&](OutboxStore &s) { awaitTask(s.purgeExpired(kNoon)); },
         {QStringLiteral("older")}},
        {"made unreadable",
         [](OutboxStore &s) { s.box().put(QStringLiteral("newer"), QStringLiteral("[]")); },
         {QStringLiteral("older")},
         2},
        {"rewritten under another key",
         [&](OutboxStore &s) {
             awaitTask(s.write(keyedRecord(QStringLiteral("newer"), createdAt,
                                           QStringLiteral("sentence-snip:other"))));
         },
         {QStringLiteral("older"), QStringLiteral("newer")}},
        {"rewritten without a key",
         [&](OutboxStore &s) {
             awaitTask(s.write(outboxRecord(QStringLiteral("newer"), createdAt)));
         },
         {QStringLiteral("older"), QStringLiteral("newer")}},
        {"retried",
         [&](OutboxStore &s) {
             OutboxRecord retried = keyedRecord(QStringLiteral("newer"), createdAt);
             retried.attempts = 1;
             awaitTask(s.write(retried));
         },
         {QStringLiteral("newer")}},
        {"marked dead",
         [](OutboxStore &s) { awaitTask(s.markDead(QStringLiteral("newer"))); },
         {QStringLiteral("newer")}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::shared_ptr<OutboxStore> keyed =
            awaitTask(OutboxStore::openForUser(boxes, QString::fromUtf8(entry.name)));
        keyed->box().put(QStringLiteral("corrupt"), QStringLiteral("{not json"));
        awaitTask(keyed->upsertByDedupKey(keyedRecord(QStringLiteral("newer"), createdAt)));
        entry.change(*keyed);
        qsizetype unreadable = 0;
        {
            testing::LogCapture log;
            awaitTask(keyed->upsertByDedupKey(
                keyedRecord(QStringLiteral("older"), plusMicroseconds(createdAt, -1))));
            unreadable = log.linesOf(QStringLiteral("OutboxStore")).size();
        }
        EXPECT_EQ(unreadable, entry.unreadable);
        EXPECT_EQ(opIds(keyed->records({OutboxStatus::pending, OutboxStatus::dead})),
                  entry.expected);
    }
}

TEST_F(OutboxStoreTest, UpsertFindsTheRecordsStoredBeforeTheBoxWasOpenedAgain)
{
    awaitTask(store->upsertByDedupKey(keyedRecord(QStringLiteral("a"), kNoon)));
    awaitTask(store->upsertByDedupKey(
        keyedRecord(QStringLiteral("b"), kNoon, QStringLiteral("sentence-snip:other"))));
    awaitTask(store->write(keyedRecord(QStringLiteral("a-copy"), kNoon)));
    store.reset();
    boxes.closeBox(OutboxStore::boxNameFor(QStringLiteral("u1")));
    store = awaitTask(OutboxStore::openForUser(boxes, QStringLiteral("u1")));

    awaitTask(
        store->upsertByDedupKey(keyedRecord(QStringLiteral("older"), plusMicroseconds(kNoon, -1))));
    EXPECT_EQ(store->box().size(), 3);
    awaitTask(
        store->upsertByDedupKey(keyedRecord(QStringLiteral("newer"), plusMicroseconds(kNoon, 1))));
    EXPECT_EQ(opIds(store->records({OutboxStatus::pending})),
              (QStringList{QStringLiteral("b"), QStringLiteral("newer")}));
}

} // namespace
} // namespace velmo
