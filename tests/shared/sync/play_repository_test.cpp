#include "shared/repository/play_progress_repository.h"
#include "shared/repository/play_stats_repository.h"
#include "support/log_capture.h"
#include "sync_test_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::RecordedRequest;
using testing::ServerResponse;

class PlayRepositoryTest : public testing::SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        bind(QStringLiteral("u1"));
    }

    QList<OutboxRecord> queued(const QString &kind) const { return LearningSync::records(kind); }

    PlaySessionStats segment() const
    {
        PlaySessionStats stats;
        stats.segmentId = QStringLiteral("seg-1");
        stats.transcriptId = QStringLiteral("t-1");
        stats.startedAt = DateTime::parse(QStringLiteral("2026-01-05T17:00:00.000"));
        stats.endedAt = DateTime::parse(QStringLiteral("2026-01-05T17:05:00.000"));
        stats.durationSec = 300;
        stats.playEntry = QStringLiteral("player");
        stats.loopRange = QStringLiteral("none");
        stats.singleSentenceLoop = true;
        stats.appVisibility = QStringLiteral("foreground");
        stats.rateBucket = QStringLiteral("normal");
        stats.positionStart = 12;
        stats.positionEnd = 310;
        return stats;
    }

    PlayProgressRepository repository() const { return PlayProgressRepository(*client); }
};

TEST_F(PlayRepositoryTest, PlayProgressIsSentWithItsOperationIdAndClientTime)
{
    server.on("POST", "/play-progress", {ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_TRUE(awaitTask(repository().addPlayProgress(QStringLiteral("t-1"), 5, 42, true,
                                                       QStringLiteral("listen"),
                                                       QStringLiteral("RETELLING"))));
    ASSERT_EQ(server.requests().size(), 1);
    const json::Object body = server.requests()[0].jsonBody().as_object();
    QStringList keys;
    for (const auto &member : body)
        keys.append(json::toQString(member.key()));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("transcriptId"), QStringLiteral("playTime"),
                                 QStringLiteral("position"), QStringLiteral("isNewSession"),
                                 QStringLiteral("practiceStep"), QStringLiteral("source"),
                                 QStringLiteral("opId"), QStringLiteral("clientOccurredAt"),
                                 QStringLiteral("clientUtcOffsetMinutes")}));
    EXPECT_EQ(body.at("playTime"), json::Value(5));
    EXPECT_EQ(body.at("clientOccurredAt"), json::Value("2026-01-05T09:00:00.000Z"));
    const QString opId = json::toQString(body.at("opId").as_string());
    EXPECT_EQ(opId.size(), 21);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{21}$")).match(opId).hasMatch());
    EXPECT_TRUE(queued(QStringLiteral("playProgress")).isEmpty());
}

TEST_F(PlayRepositoryTest, UnreachableOrFailingServerDefersTheSameReportToTheOutbox)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
    } cases[] = {
        {"unreachable", ServerResponse::dropped()},
        {"server error", ServerResponse::json(500, json::Object{{"message", "oops"}})},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/play-progress", {entry.answer});
        const qsizetype before = server.requests().size();
        EXPECT_TRUE(awaitTask(repository().addPlayProgress(QStringLiteral("t-1"), 5, 42, false)));
        const json::Value sent = server.requests()[before].jsonBody();
        EXPECT_FALSE(sent.as_object().contains("practiceStep"));

        const QList<OutboxRecord> records = queued(QStringLiteral("playProgress"));
        ASSERT_EQ(records.size(), 1);
        const OutboxRecord &record = records[0];
        EXPECT_EQ(record.opId, json::toQString(sent.at("opId").as_string()));
        EXPECT_EQ(json::Value(record.payload.object()), sent);
        EXPECT_EQ(record.userId, QStringLiteral("u1"));
        EXPECT_EQ(record.method, QStringLiteral("POST"));
        EXPECT_EQ(record.endpoint, QStringLiteral("/play-progress"));
        EXPECT_EQ(record.semantics, OutboxSemantics::additive);
        EXPECT_EQ(record.retention, OutboxRetention::bestEffort);
        EXPECT_EQ(record.clientCreatedAt, DateTime::fromQDateTime(clock.now().toLocalTime()));

        // The replay carries the body of the first attempt.
        server.on("POST", "/play-progress", {ServerResponse::envelope(json::Value(nullptr))});
        flush();
        EXPECT_EQ(server.requests().last().jsonBody(), sent);
        EXPECT_TRUE(queued(QStringLiteral("playProgress")).isEmpty());
    }
}

TEST_F(PlayRepositoryTest, ARejectedReportGivesFalseAndIsNotQueued)
{
    server.on("POST", "/play-progress",
              {ServerResponse::json(400, json::Object{{"message", "bad transcript"}})});
    testing::LogCapture log;
    EXPECT_FALSE(awaitTask(
        repository().addPlayProgress(QStringLiteral("t-9"), 5, 7, false, QStringLiteral("step"))));
    EXPECT_TRUE(queued(QStringLiteral("playProgress")).isEmpty());
    const QStringList lines = log.linesOf(QStringLiteral("PlayProgressRepository"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(
        "Failed to add play progress transcriptId=t-9 playTime=5 position=7 isNewSession=false practiceStep=step source=null error=")))
        << lines[0].toStdString();
}

TEST_F(PlayRepositoryTest, UtcOffsetIsInWholeMinutesOfTheLocalZone)
{
    const QDateTime instant(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const struct
    {
        QByteArray zone;
        qint64 minutes;
    } cases[] = {{"Asia/Kolkata", 330}, {"America/St_Johns", -210}, {"UTC", 0}};
    for (const auto &entry : cases) {
        const json::Object body =
            playProgressBody(QStringLiteral("t"), 1, 2, false, std::nullopt, std::nullopt,
                             QStringLiteral("op"), instant.toTimeZone(QTimeZone(entry.zone)));
        EXPECT_EQ(body.at("clientUtcOffsetMinutes"), json::Value(entry.minutes))
            << entry.zone.constData();
        EXPECT_EQ(body.at("clientOccurredAt"), json::Value("2026-01-05T09:00:00.000Z"));
    }
}

TEST_F(PlayRepositoryTest, SessionStatsAreSentInUtcAndDeferredUnderTheSegmentId)
{
    server.on("POST", "/play-session-stats", {ServerResponse::envelope(json::Value(nullptr))});
    awaitTask(repository().addSessionStats(segment()));
    const json::Object body = server.requests().last().jsonBody().as_object();
    EXPECT_FALSE(body.contains("bucket"));
    EXPECT_EQ(body.at("startedAt"), json::Value(json::toValue(segment().startedAt.toUtc())));
    EXPECT_TRUE(json::toQString(body.at("endedAt").as_string()).endsWith(u'Z'));
    EXPECT_EQ(body.at("singleSentenceLoop"), json::Value(true));

    server.on("POST", "/play-session-stats",
              {ServerResponse::json(503, json::Object{{"message", "later"}})});
    PlaySessionStats withBucket = segment();
    withBucket.bucket = QStringLiteral("shadowing");
    awaitTask(repository().addSessionStats(withBucket));
    const QList<OutboxRecord> records = queued(QStringLiteral("playSessionStats"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].opId, QStringLiteral("seg-1"));
    EXPECT_EQ(records[0].clientCreatedAt, withBucket.endedAt);
    EXPECT_EQ(records[0].endpoint, QStringLiteral("/play-session-stats"));
    EXPECT_EQ(records[0].payload.find("bucket")->as_string(), "shadowing");

    server.on("POST", "/play-session-stats",
              {ServerResponse::json(422, json::Object{{"message", "nope"}})});
    testing::LogCapture log;
    PlaySessionStats rejected = segment();
    rejected.segmentId = QStringLiteral("seg-2");
    awaitTask(repository().addSessionStats(rejected));
    EXPECT_EQ(queued(QStringLiteral("playSessionStats")).size(), 1);
    const QStringList lines = log.linesOf(QStringLiteral("PlayProgressRepository"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(
        "Failed to add play session stats segmentId=seg-2 transcriptId=t-1 durationSec=300 error=")));
}

TEST_F(PlayRepositoryTest, WithoutABoundAccountADeferredReportIsDroppedButStillCounts)
{
    bind(QString());
    server.on("POST", "/play-progress", {ServerResponse::dropped()});
    EXPECT_TRUE(awaitTask(repository().addPlayProgress(QStringLiteral("t-1"), 5, 1, false)));
}

TEST_F(PlayRepositoryTest, PlayedSentencesGoInOneBatchAndNothingIsSentForNone)
{
    PlaySentenceRepository sentences(*client);
    awaitTask(sentences.addPlaySentenceBatch({}));
    EXPECT_TRUE(server.requests().isEmpty());

    server.on("POST", "/play-sentence/batch", {ServerResponse::envelope(json::Value(nullptr))});
    awaitTask(sentences.addPlaySentenceBatch({{QStringLiteral("11"), QStringLiteral("t-1")},
                                              {QStringLiteral("12"), QStringLiteral("t-1")}}));
    EXPECT_EQ(
        server.requests().last().jsonBody(),
        json::parse(
            R"({"items":[{"sentenceId":"11","transcriptId":"t-1"},{"sentenceId":"12","transcriptId":"t-1"}]})"));

    server.on("POST", "/play-sentence/batch",
              {ServerResponse::json(500, json::Object{{"message", "x"}})});
    try {
        awaitTask(sentences.addPlaySentenceBatch({{QStringLiteral("13"), QStringLiteral("t-1")}}));
        ADD_FAILURE() << "no exception";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Failed to batch add play sentences"));
    }
}

TEST_F(PlayRepositoryTest, StatisticsReadTheMonthAndMakeUpASignIn)
{
    PlayStatsRepository stats(*client);
    server.on("GET", "/play-stats/overview", {ServerResponse::envelope(json::Value(nullptr))});
    EXPECT_TRUE(awaitTask(stats.fetchOverview()).empty());

    server.on("GET", "/play-stats/monthly", {ServerResponse::envelope(json::Object{{"days", 3}})});
    EXPECT_EQ(awaitTask(stats.fetchMonthly(QDate(2025, 3, 9))), (json::Object{{"days", 3}}));
    EXPECT_EQ(server.requests().last().query(), QByteArray("month=2025-03"));

    server.on("POST", "/play-stats/make-up-sign",
              {ServerResponse::json(400, json::Object{{"message", "NO_CARDS"}})});
    try {
        awaitTask(stats.makeUpSign(QDate(2025, 3, 1)));
        ADD_FAILURE() << "no exception";
    } catch (const PlainException &error) {
        EXPECT_TRUE(error.message().endsWith(QStringLiteral("NO_CARDS")))
            << error.message().toStdString();
    }
    EXPECT_EQ(server.requests().last().jsonBody(), json::parse(R"({"date":"2025-03-01"})"));

    server.on("GET", "/play-stats/overview",
              {ServerResponse::json(500, json::Object{{"message", "x"}})});
    try {
        awaitTask(stats.fetchOverview());
        ADD_FAILURE() << "no exception";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Failed to fetch play stats overview"));
    }
}

} // namespace
} // namespace velmo
