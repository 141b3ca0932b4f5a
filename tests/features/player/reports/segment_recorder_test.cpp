#include "features/player/services/liveness_accumulator.h"
#include "features/player/services/play_segment_recorder.h"
#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <limits>

namespace velmo::testing::segment_recorder_detail {

using namespace std::chrono_literals;

struct SentReport
{
    QString transcriptId;
    qint64 playTime = 0;
    qint64 position = 0;
    bool isNewSession = false;
    std::optional<QString> bucket;
};

// A progress sender that records each report and answers it after `delay` on the fake clock.
class ScriptedSender
{
public:
    explicit ScriptedSender(FakeClock &clock)
        : m_clock(clock)
    {}

    PlaySegmentRecorder::ProgressSender sender()
    {
        return [this](QString transcriptId, qint64 playTime, qint64 position, bool isNewSession,
                      std::optional<QString> bucket) {
            reports.append({transcriptId, playTime, position, isNewSession, bucket});
            const bool answer = answers.isEmpty() ? true : answers.takeFirst();
            return answerLater(m_clock, delay, answer);
        };
    }

    static QCoro::Task<bool> answerLater(FakeClock &clock, std::chrono::milliseconds delay,
                                         bool answer)
    {
        co_await sleepFor(clock, delay);
        co_return answer;
    }

    QList<SentReport> reports;
    QList<bool> answers;
    std::chrono::milliseconds delay{0};

private:
    FakeClock &m_clock;
};

class SegmentRecorderTest : public ::testing::Test
{
protected:
    SegmentRecorderTest()
        : sender(clock)
        , recorder(clock, sender.sender(),
                   [this](PlaySegmentRecord record) { segments.append(record); })
    {}

    // Plays `millis` with a position event every 500 ms.
    void play(qint64 millis)
    {
        recorder.onPlaying(true);
        for (qint64 done = 0; done < millis; done += 500) {
            clock.advance(std::chrono::milliseconds(std::min<qint64>(500, millis - done)));
            recorder.onPositionEvent();
        }
    }

    static PlaySegmentDimensions dims(std::optional<QString> step = std::nullopt)
    {
        PlaySegmentDimensions value;
        value.practiceStep = std::move(step);
        return value;
    }

    FakeClock clock;
    ScriptedSender sender;
    QList<PlaySegmentRecord> segments;
    PlaySegmentRecorder recorder;
    const QString transcript = QStringLiteral("t-1");
};

TEST(LivenessAccumulatorTest, CountsPlayingBetweenPositionEventsWithEachGapCappedAtTwoSeconds)
{
    FakeClock clock;
    LivenessAccumulator liveness(clock);
    liveness.onPlaying(true);
    clock.advance(500ms);
    liveness.onPositionEvent();
    clock.advance(4000ms);
    liveness.onPositionEvent();
    EXPECT_EQ(liveness.drainMillis(), 2500);
    EXPECT_EQ(liveness.drainMillis(), 0);

    // A stalled engine: ten seconds between two events count two.
    clock.advance(10000ms);
    liveness.onPositionEvent();
    EXPECT_EQ(liveness.drainMillis(), 2000);

    // Playing again keeps the anchor; the time after the last event before a stop is lost.
    clock.advance(300ms);
    liveness.onPlaying(true);
    clock.advance(200ms);
    liveness.onPositionEvent();
    EXPECT_EQ(liveness.drainMillis(), 500);
    clock.advance(700ms);
    liveness.onPlaying(false);
    liveness.onPositionEvent();
    EXPECT_EQ(liveness.drainMillis(), 0);

    // Reanchoring drops the time before it; reset forgets everything.
    liveness.onPlaying(true);
    clock.advance(800ms);
    liveness.reanchor();
    clock.advance(100ms);
    liveness.onPositionEvent();
    EXPECT_EQ(liveness.drainMillis(), 100);
    clock.advance(100ms);
    liveness.onPositionEvent();
    liveness.reset();
    EXPECT_FALSE(liveness.isPlaying());
    EXPECT_EQ(liveness.drainMillis(), 0);
}

TEST(SegmentRateBucketTest, BucketsRatesWithTheBoundsNormal)
{
    const struct
    {
        double rate;
        SegmentRateBucket bucket;
    } cases[] = {
        {0.99, SegmentRateBucket::normal},
        {1.01, SegmentRateBucket::normal},
        {1.0, SegmentRateBucket::normal},
        {0.98, SegmentRateBucket::slow},
        {0.5, SegmentRateBucket::slow},
        {1.02, SegmentRateBucket::fast},
        {std::numeric_limits<double>::infinity(), SegmentRateBucket::normal},
        {-std::numeric_limits<double>::infinity(), SegmentRateBucket::normal},
        {std::nan(""), SegmentRateBucket::normal},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.rate);
        EXPECT_EQ(segmentRateBucketFromRate(entry.rate), entry.bucket);
    }
}

TEST(SegmentWireNamesTest, ChangeKeyJoinsTheWireNamesInOrder)
{
    PlaySegmentDimensions dims;
    EXPECT_EQ(dims.changeKey(), QStringLiteral("player|none|false|foreground|normal|null"));
    dims = {PlayEntry::dorvek,
            LoopRange::abLoop,
            true,
            SegmentVisibility::background,
            SegmentRateBucket::fast,
            QStringLiteral("SENTENCE_PRACTICE")};
    EXPECT_EQ(dims.changeKey(),
              QStringLiteral("dorvek|abLoop|true|background|fast|SENTENCE_PRACTICE"));
    EXPECT_EQ(wireName(PlayEntry::listen), QStringLiteral("listen"));
    EXPECT_EQ(wireName(LoopRange::segment), QStringLiteral("segment"));
    EXPECT_EQ(wireName(LoopRange::full), QStringLiteral("full"));
    EXPECT_EQ(wireName(SegmentRateBucket::slow), QStringLiteral("slow"));
}

TEST_F(SegmentRecorderTest, ReportsWholeSecondsAndCarriesTheRestUntilDropped)
{
    recorder.startSession();
    play(1400);
    recorder.flush(dims(), 1, transcript, 1.0);
    play(400);
    recorder.flush(dims(), 1, transcript, 1.0);
    ASSERT_EQ(sender.reports.size(), 1);
    EXPECT_EQ(sender.reports[0].playTime, 1);
    EXPECT_TRUE(sender.reports[0].isNewSession);
    EXPECT_EQ(recorder.carryMs(), 800);

    play(300);
    recorder.flush(dims(), 2, transcript, 1.0, QStringLiteral("WATCH_WITH_SUBTITLE"));
    ASSERT_EQ(sender.reports.size(), 2);
    EXPECT_EQ(sender.reports[1].playTime, 1);
    EXPECT_FALSE(sender.reports[1].isNewSession);
    EXPECT_EQ(sender.reports[1].bucket, QStringLiteral("WATCH_WITH_SUBTITLE"));
    EXPECT_EQ(recorder.carryMs(), 100);

    recorder.dropCarry();
    recorder.flush(dims(), 2, transcript, 1.0);
    EXPECT_EQ(sender.reports.size(), 2);
}

TEST_F(SegmentRecorderTest, AFastFirstReportOpensWhereTheMediaSecondsCoveredBegan)
{
    recorder.startSession();
    play(5000);
    recorder.flush(dims(), 100, transcript, 2.0);
    recorder.closeSegment();
    ASSERT_EQ(segments.size(), 1);
    const PlaySegmentRecord &segment = segments[0];
    EXPECT_EQ(segment.positionStart, 90);
    EXPECT_EQ(segment.positionEnd, 100);
    EXPECT_EQ(segment.durationSec, 5);
    EXPECT_EQ(segment.transcriptId, transcript);
    EXPECT_EQ(segment.endedAt, DateTime::fromQDateTime(clock.now()));
    EXPECT_EQ(segment.startedAt, DateTime::fromQDateTime(clock.now().addSecs(-5)));
    EXPECT_FALSE(segment.segmentId.isEmpty());

    // Closing again sends nothing more; a segment near the start never goes below 0.
    recorder.closeSegment();
    recorder.reportFixed(std::nullopt, dims(), 3, transcript, 1.0);
    recorder.closeSegment();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[1].positionStart, 100);
}

TEST_F(SegmentRecorderTest, SegmentsSplitOnConditionsTranscriptAndSeeksBack)
{
    recorder.startSession();
    recorder.reportFixed(std::nullopt, dims(QStringLiteral("WATCH_WITH_SUBTITLE")), 20, transcript,
                         1.0);
    recorder.reportFixed(std::nullopt, dims(QStringLiteral("WATCH_WITH_SUBTITLE")), 25, transcript,
                         1.0);
    EXPECT_TRUE(segments.isEmpty());
    // Another step: the next segment joins where the last one ended.
    recorder.reportFixed(std::nullopt, dims(QStringLiteral("WATCH_WITHOUT_SUBTITLE")), 30,
                         transcript, 1.0);
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].positionStart, 15);
    EXPECT_EQ(segments[0].positionEnd, 25);
    EXPECT_EQ(segments[0].durationSec, 10);
    EXPECT_EQ(segments[0].dimensions.practiceStep, QStringLiteral("WATCH_WITH_SUBTITLE"));

    // A seek back: the next segment starts from the new position, not the old end.
    recorder.reportFixed(std::nullopt, dims(QStringLiteral("WATCH_WITHOUT_SUBTITLE")), 12,
                         transcript, 1.0);
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[1].positionStart, 25);
    EXPECT_EQ(segments[1].positionEnd, 30);
    recorder.reportFixed(std::nullopt, dims(QStringLiteral("WATCH_WITHOUT_SUBTITLE")), 17,
                         QStringLiteral("t-2"), 1.0);
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[2].positionStart, 7);
    EXPECT_EQ(segments[2].positionEnd, 12);
    EXPECT_EQ(segments[2].transcriptId, transcript);

    // A new session closes the open one and forgets where it ended.
    recorder.startSession();
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments[3].transcriptId, QStringLiteral("t-2"));
    EXPECT_EQ(segments[3].positionStart, 12);
    recorder.reportFixed(std::nullopt, dims(), 40, transcript, 1.0);
    recorder.closeSegment();
    EXPECT_EQ(segments.last().positionStart, 35);
}

TEST_F(SegmentRecorderTest, AFailedFirstReportHandsTheNewSessionFlagOn)
{
    sender.delay = 1000ms;
    sender.answers = {false, true};
    recorder.startSession();
    recorder.reportFixed(std::nullopt, dims(), 5, transcript, 1.0);
    EXPECT_FALSE(recorder.isNewSession());
    clock.advance(1000ms);
    EXPECT_TRUE(recorder.isNewSession());
    recorder.reportFixed(std::nullopt, dims(), 10, transcript, 1.0);
    clock.advance(1000ms);
    ASSERT_EQ(sender.reports.size(), 2);
    EXPECT_TRUE(sender.reports[0].isNewSession);
    EXPECT_TRUE(sender.reports[1].isNewSession);
    EXPECT_FALSE(recorder.isNewSession());

    // A session started while a failed report was pending keeps its own flag, which the next
    // report takes.
    sender.answers = {false, true};
    recorder.startSession();
    recorder.reportFixed(std::nullopt, dims(), 5, transcript, 1.0);
    recorder.startSession();
    recorder.reportFixed(std::nullopt, dims(), 5, transcript, 1.0);
    clock.advance(1000ms);
    EXPECT_FALSE(recorder.isNewSession());
    ASSERT_EQ(sender.reports.size(), 4);
    EXPECT_TRUE(sender.reports[3].isNewSession);

    // A recorder gone before the answer leaves the answer nothing to touch.
    {
        PlaySegmentRecorder shortLived(clock, sender.sender(), {});
        sender.answers = {false};
        shortLived.startSession();
        shortLived.reportFixed(std::nullopt, dims(), 5, transcript, 1.0);
    }
    clock.advance(1000ms);
    EXPECT_EQ(sender.reports.size(), 5);
}

} // namespace velmo::testing::segment_recorder_detail
