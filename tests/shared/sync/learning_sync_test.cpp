#include "support/log_capture.h"
#include "sync_test_support.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::outboxRecord;
using testing::RecordedRequest;
using testing::ServerResponse;

json::Value accepted()
{
    return json::Value(json::Object{{"ok", true}});
}

class LearningSyncTest : public testing::SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        bind(QStringLiteral("u1"));
    }

    QStringList pendingOpIds() const
    {
        QStringList ids;
        for (const OutboxRecord &record : LearningSync::boundService()->store().pendingSorted())
            ids.append(record.opId);
        return ids;
    }

    std::optional<OutboxRecord> stored(const QString &opId) const
    {
        const std::optional<QString> text =
            LearningSync::boundService()->store().box().get<QString>(opId);
        if (!text)
            return std::nullopt;
        return OutboxRecord::fromJson(json::parse(text->toUtf8()));
    }
};

TEST_F(LearningSyncTest, ReplaysOldestFirstWithTheStoredMethodEndpointAndBody)
{
    server.on("PATCH", "/a", {ServerResponse::envelope(accepted())});
    server.on("PUT", "/b", {ServerResponse::envelope(accepted())});
    server.on("POST", "/c", {ServerResponse::envelope(accepted())});
    server.on("POST", "/d", {ServerResponse::envelope(accepted())});
    // Queued out of creation order; "DELETE" is not a method the outbox speaks and goes as a post.
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("c"), now(-10), QStringLiteral("playProgress"),
                                     QStringLiteral("POST"), QStringLiteral("/c"))));
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("a"), now(-30), QStringLiteral("playProgress"),
                                     QStringLiteral("PATCH"), QStringLiteral("/a"))));
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("d"), now(-5), QStringLiteral("playProgress"),
                                     QStringLiteral("DELETE"), QStringLiteral("/d"))));
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("b"), now(-20), QStringLiteral("playProgress"),
                                     QStringLiteral("PUT"), QStringLiteral("/b"))));

    EXPECT_EQ(flush().pendingCount, 0);
    const QList<RecordedRequest> &requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    const QList<std::pair<QByteArray, QByteArray>> expected{
        {"PATCH", "/a"}, {"PUT", "/b"}, {"POST", "/c"}, {"POST", "/d"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].method, expected[i].first);
        EXPECT_EQ(requests[i].path(), expected[i].second);
    }
    EXPECT_EQ(requests[0].jsonBody(), json::Value(json::Object{{"opId", "a"}}));
    EXPECT_TRUE(pendingOpIds().isEmpty());
    EXPECT_TRUE(LearningSync::boundService()->store().box().isEmpty());
}

TEST_F(LearningSyncTest, TransportServerAndSessionFailuresStopTheDrainWithoutCountingAnAttempt)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
    } cases[] = {
        {"dropped connection", ServerResponse::dropped()},
        {"server error", ServerResponse::json(503, json::Object{{"message", "busy"}})},
        {"refused session", ServerResponse::json(401, json::Object{{"message", "sign in"}})},
    };
    int round = 0;
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString prefix = QString::number(++round) + QLatin1Char('-');
        server.on("POST", "/play-progress",
                  [prefix, answer = entry.answer](const RecordedRequest &request) {
                      const QString opId =
                          json::toQString(request.jsonBody().at("opId").as_string());
                      return opId == prefix + QLatin1Char('B')
                                 ? answer
                                 : ServerResponse::envelope(accepted());
                  });
        for (const char *name : {"A", "B", "C"})
            ASSERT_TRUE(
                enqueue(outboxRecord(prefix + QLatin1String(name), now(int(name[0]) - 'Z'))));
        const qsizetype before = server.requests().size();

        flush();
        // (The network layer may resend a request once on a dropped connection.)
        EXPECT_FALSE(requestedOpIds().mid(before).contains(prefix + QLatin1Char('C')));
        EXPECT_EQ(pendingOpIds(),
                  (QStringList{prefix + QLatin1Char('B'), prefix + QLatin1Char('C')}));
        EXPECT_EQ(stored(prefix + QLatin1Char('B'))->attempts, 0);
        EXPECT_EQ(stored(prefix + QLatin1Char('C'))->attempts, 0);

        // The next flush after recovery sends both, in order.
        server.on("POST", "/play-progress", {ServerResponse::envelope(accepted())});
        flush();
        EXPECT_TRUE(pendingOpIds().isEmpty());
        EXPECT_EQ(requestedOpIds().mid(requestedOpIds().size() - 2),
                  (QStringList{prefix + QLatin1Char('B'), prefix + QLatin1Char('C')}));
    }
}

TEST_F(LearningSyncTest, ARejectedRecordCountsAnAttemptAndIsDeadAfterTwelve)
{
    server.on("POST", "/play-progress", [](const RecordedRequest &request) {
        return request.jsonBody().at("opId").as_string() == "B"
                   ? ServerResponse::json(400, json::Object{{"message", "invalid"}})
                   : ServerResponse::envelope(accepted());
    });
    for (const char *name : {"A", "B", "C"})
        ASSERT_TRUE(enqueue(outboxRecord(QLatin1String(name), now(int(name[0]) - 'Z'))));

    flush();
    EXPECT_EQ(requestedOpIds(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(pendingOpIds(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(stored(QStringLiteral("B"))->attempts, 1);

    for (int i = 2; i <= 11; ++i)
        flush();
    EXPECT_EQ(stored(QStringLiteral("B"))->attempts, 11);
    EXPECT_EQ(stored(QStringLiteral("B"))->status, OutboxStatus::pending);

    testing::LogCapture log;
    flush();
    EXPECT_EQ(log.linesOf(QStringLiteral("LearningSyncService")),
              QStringList{QStringLiteral("outbox record dead after 12 attempts: playProgress B")});
    EXPECT_EQ(stored(QStringLiteral("B"))->status, OutboxStatus::dead);
    EXPECT_EQ(server.requests().size(), 2 + 12);

    flush();
    EXPECT_EQ(server.requests().size(), 2 + 12);
    EXPECT_EQ(LearningSync::records(QStringLiteral("playProgress")).size(), 1);
}

TEST_F(LearningSyncTest, RecordsQueuedDuringADrainAreSentByASecondDrainOfTheSameFlush)
{
    server.on("POST", "/play-progress",
              {ServerResponse::held(ServerResponse::envelope(accepted())),
               ServerResponse::envelope(accepted())});
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("first"), now(-10))));
    QCoro::Task<LearningSyncFlushResult> running = LearningSync::flush();
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return server.heldCount() == 1; }, 5000));

    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("arrived"), now())));
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(running)).pendingCount, 0);
    EXPECT_EQ(requestedOpIds(), (QStringList{QStringLiteral("first"), QStringLiteral("arrived")}));

    // Queuing after the flush ended starts nothing by itself.
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("later"), now())));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(pendingOpIds(), QStringList{QStringLiteral("later")});
}

TEST_F(LearningSyncTest, TwoFlushesAtOnceRunOneAfterTheOther)
{
    server.on("POST", "/play-progress",
              {ServerResponse::held(ServerResponse::envelope(accepted())),
               ServerResponse::envelope(accepted())});
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("only"), now())));
    QStringList finished;
    auto tracked = [&finished](QString name) -> QCoro::Task<void> {
        co_await LearningSync::flush();
        finished.append(name);
    };
    QCoro::Task<void> first = tracked(QStringLiteral("first"));
    QCoro::Task<void> second = tracked(QStringLiteral("second"));
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return server.heldCount() == 1; }, 5000));
    EXPECT_TRUE(LearningSync::boundService() != nullptr);
    server.releaseHeld();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(finished, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The second flush found the record already sent.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(LearningSyncTest, LastWriteWinsThroughTheFacade)
{
    server.on("PUT", "/sentence-snips/state", {ServerResponse::envelope(accepted())});
    auto snip = [this](const QString &opId, qint64 offset) {
        OutboxRecord record =
            outboxRecord(opId, now(offset), QStringLiteral("sentenceSnip"), QStringLiteral("PUT"),
                         QStringLiteral("/sentence-snips/state"));
        record.semantics = OutboxSemantics::lastWriteWins;
        record.retention = OutboxRetention::durable;
        record.dedupKey = QStringLiteral("sentence-snip:source-1");
        return record;
    };
    ASSERT_TRUE(enqueue(snip(QStringLiteral("saved"), -20)));
    ASSERT_TRUE(enqueue(snip(QStringLiteral("unsaved"), -10)));
    ASSERT_TRUE(enqueue(snip(QStringLiteral("stale"), -30)));
    flush();
    EXPECT_EQ(requestedOpIds(), QStringList{QStringLiteral("unsaved")});
}

TEST_F(LearningSyncTest, AcknowledgementsAreKeptForSentenceSnipAnswersOnly)
{
    server.on("PUT", "/sentence-snips/state",
              {ServerResponse::envelope(json::Object{{"id", "snip-9"}})});
    server.on("PUT", "/sentence-snips/note", {ServerResponse::envelope(json::Value(nullptr))});
    server.on("POST", "/play-progress", {ServerResponse::envelope(accepted())});
    ASSERT_TRUE(
        enqueue(outboxRecord(QStringLiteral("snip"), now(-3), QStringLiteral("sentenceSnip"),
                             QStringLiteral("PUT"), QStringLiteral("/sentence-snips/state"))));
    ASSERT_TRUE(
        enqueue(outboxRecord(QStringLiteral("note"), now(-2), QStringLiteral("sentenceSnipNote"),
                             QStringLiteral("PUT"), QStringLiteral("/sentence-snips/note"))));
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("progress"), now(-1))));
    flush();
    EXPECT_EQ(LearningSync::takeAcknowledgement(QStringLiteral("snip")),
              json::Value(json::Object{{"id", "snip-9"}}));
    EXPECT_EQ(LearningSync::takeAcknowledgement(QStringLiteral("snip")), std::nullopt);
    EXPECT_EQ(LearningSync::takeAcknowledgement(QStringLiteral("note")), std::nullopt);
    EXPECT_EQ(LearningSync::takeAcknowledgement(QStringLiteral("progress")), std::nullopt);

    // The table keeps the latest 256.
    std::vector<QCoro::Task<bool>> queuing;
    for (int i = 0; i < 257; ++i) {
        queuing.push_back(LearningSync::enqueue(
            outboxRecord(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), now(i),
                         QStringLiteral("sentenceSnip"), QStringLiteral("PUT"),
                         QStringLiteral("/sentence-snips/state"))));
    }
    for (QCoro::Task<bool> &task : queuing)
        ASSERT_TRUE(awaitTask(std::move(task)));
    // 257 requests in a row take a while on the loopback server.
    awaitTask(LearningSync::flush(), 60000);
    EXPECT_EQ(LearningSync::takeAcknowledgement(QStringLiteral("s000")), std::nullopt);
    EXPECT_NE(LearningSync::takeAcknowledgement(QStringLiteral("s001")), std::nullopt);
    EXPECT_NE(LearningSync::takeAcknowledgement(QStringLiteral("s256")), std::nullopt);
}

TEST_F(LearningSyncTest, ADrainPurgesExpiredRecordsOnTheClock)
{
    server.on("POST", "/play-progress",
              {ServerResponse::json(503, json::Object{{"message", "down"}})});
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("old"), now())));
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("young"), now(3600))));
    OutboxRecord durable = outboxRecord(QStringLiteral("durable"), now());
    durable.retention = OutboxRetention::durable;
    ASSERT_TRUE(enqueue(durable));
    flush();
    ASSERT_EQ(pendingOpIds().size(), 3);

    clock.advance(std::chrono::hours(72));
    flush();
    EXPECT_EQ(pendingOpIds().size(), 3);
    clock.advance(std::chrono::milliseconds(1));
    flush();
    EXPECT_EQ(pendingOpIds(), (QStringList{QStringLiteral("durable"), QStringLiteral("young")}));
}

TEST_F(LearningSyncTest, EveryAccountHasItsOwnOutbox)
{
    server.on("POST", "/play-progress", {ServerResponse::envelope(accepted())});
    const auto firstService = LearningSync::boundService();
    bind(QStringLiteral("u1"));
    EXPECT_EQ(LearningSync::boundService(), firstService);

    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("of-u1"), now())));
    bind(QStringLiteral("user.2"));
    EXPECT_TRUE(firstService->isDisposed());
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("of-u2"), now())));
    EXPECT_EQ(LearningSync::boundService()->store().box().name(),
              QStringLiteral("learning_outbox_user_2"));
    const QList<OutboxRecord> records = LearningSync::records(QStringLiteral("playProgress"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].opId, QStringLiteral("of-u2"));
    EXPECT_EQ(records[0].userId, QStringLiteral("user.2"));

    bind(QString());
    EXPECT_FALSE(LearningSync::isBound());
    EXPECT_FALSE(enqueue(outboxRecord(QStringLiteral("nobody"), now())));
    EXPECT_TRUE(LearningSync::records(QStringLiteral("playProgress")).isEmpty());
    flush();

    bind(QStringLiteral("u1"));
    sessionUser = QStringLiteral("u1");
    flush();
    EXPECT_EQ(requestedOpIds(), QStringList{QStringLiteral("of-u1")});
}

TEST_F(LearningSyncTest, RecordsOfAnotherAccountThanTheSessionsAreNeverSent)
{
    server.on("POST", "/play-progress", {ServerResponse::envelope(accepted())});
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("mine"), now())));
    sessionUser = QStringLiteral("someone-else");
    flush();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("mine"))->attempts, 0);

    sessionUser = QStringLiteral("u1");
    flush();
    EXPECT_EQ(requestedOpIds(), QStringList{QStringLiteral("mine")});
}

TEST_F(LearningSyncTest, RebindingStopsTheRunningDrainAfterItsSend)
{
    server.on("POST", "/play-progress",
              {ServerResponse::held(ServerResponse::envelope(accepted())),
               ServerResponse::envelope(accepted())});
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("A"), now(-2))));
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("B"), now(-1))));
    QCoro::Task<LearningSyncFlushResult> running = LearningSync::flush();
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return server.heldCount() == 1; }, 5000));
    const auto firstService = LearningSync::boundService();
    bind(QStringLiteral("u2"));
    server.releaseHeld();
    awaitTask(std::move(running));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(firstService->store().pendingSorted().size(), 2);
}

TEST_F(LearningSyncTest, EnqueueIsFalseWhenTheAccountChangedWhileStoring)
{
    const auto firstService = LearningSync::boundService();
    QCoro::Task<bool> queued = LearningSync::enqueue(outboxRecord(QStringLiteral("moving"), now()));
    bind(QStringLiteral("u2"));
    EXPECT_FALSE(awaitTask(std::move(queued)));
    EXPECT_TRUE(firstService->store().box().contains(QStringLiteral("moving")));
}

TEST_F(LearningSyncTest, NoRecordIsLostAcrossAReopen)
{
    server.on("POST", "/play-progress", {ServerResponse::envelope(accepted())});
    ASSERT_TRUE(enqueue(outboxRecord(QStringLiteral("before-close"), now())));
    closeSync();
    boxes.reset();
    openBoxes();
    configureSync();
    bind(QStringLiteral("u1"));
    flush();
    EXPECT_EQ(requestedOpIds(), QStringList{QStringLiteral("before-close")});
}

TEST_F(LearningSyncTest, ARecordAcknowledgedBeforeTheProcessWasKilledIsSentAfterRestart)
{
    closeSync();
    boxes.reset();
    const QString childFolder = folder.filePath(QStringLiteral("child"));
    QProcess child;
    child.start(QStringLiteral(VELMO_OUTBOX_ENQUEUE_CHILD), {childFolder});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    ASSERT_TRUE(velmo::testing::waitUntil(
        [&] {
            output += child.readAllStandardOutput();
            return output.contains('\n') || child.state() == QProcess::NotRunning;
        },
        20000))
        << child.readAllStandardError().toStdString();
    ASSERT_EQ(output, QByteArray("queued\n")) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running);
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));

    server.on("POST", "/play-progress", {ServerResponse::envelope(accepted())});
    boxes = std::make_unique<BoxStore>(childFolder, std::make_shared<TypeRegistry>());
    configureSync();
    bind(QStringLiteral("u1"));
    flush();
    EXPECT_EQ(requestedOpIds(), QStringList{QStringLiteral("op-crash")});
}

} // namespace
} // namespace velmo
