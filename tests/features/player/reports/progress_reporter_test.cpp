#include "features/player/services/play_progress_reporter.h"
#include "shared/sync/sync_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QList>

#include <vector>

namespace velmo::testing::progress_reporter_detail {

using namespace std::chrono_literals;

// An engine in virtual time: while playing, the position moves by the rate and is reported every
// 500 ms; `stalled` stops the reports while it still counts as playing.
class ScriptedAdapter final : public TPlayerAdapter
{
public:
    static constexpr std::chrono::milliseconds kTick{500};

    explicit ScriptedAdapter(FakeClock &clock)
        : m_clock(clock)
    {}

    QCoro::Task<void> init(QString) override { co_return; }
    QWidget *build(QWidget *) override { return nullptr; }
    void configureInitialPosition(MediaDuration) override {}
    QCoro::Task<void> play() override
    {
        setPlaying(true);
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        setPlaying(false);
        co_return;
    }
    QCoro::Task<void> playOrPause() override
    {
        setPlaying(!m_state.playing);
        co_return;
    }
    QCoro::Task<void> seek(MediaDuration position) override
    {
        m_state.position = position;
        positions.add(position);
        co_return;
    }
    QCoro::Task<void> setRate(double rate) override
    {
        m_state.rate = rate;
        co_return;
    }
    void dispose() override { m_disposed = true; }
    bool isDisposed() const override { return m_disposed; }
    TPlayerStream stream() const override
    {
        TPlayerStream streams;
        streams.playing = playingValues.stream();
        streams.position = positions.stream();
        return streams;
    }
    TPlayerState state() const override { return m_state; }
    std::optional<QString> currentError() const override { return std::nullopt; }
    const ValueNotifier<MediaDuration> &positionListenable() const override { return m_position; }
    const ValueNotifier<MediaDuration> &durationListenable() const override { return m_duration; }
    const ValueNotifier<bool> &isReadyListenable() const override { return m_ready; }

    // Every tick of the coming two minutes is scheduled at once, ahead of any timer a listener
    // starts, so a position due at the same moment as a listener's timer comes first.
    void setPlaying(bool playing)
    {
        m_state.playing = playing;
        m_ticks.clear();
        if (playing) {
            for (int tick = 1; tick <= 240; ++tick) {
                m_ticks.push_back(m_clock.schedule(kTick * tick, [this] {
                    if (!m_state.playing || stalled)
                        return;
                    m_state.position +=
                        std::chrono::duration_cast<MediaDuration>(kTick * m_state.rate);
                    positions.add(m_state.position);
                }));
            }
        }
        playingValues.add(playing);
    }
    void setDuration(MediaDuration duration) { m_state.duration = duration; }

    bool stalled = false;
    StreamController<MediaDuration> positions;
    StreamController<bool> playingValues;

private:
    FakeClock &m_clock;
    TPlayerState m_state;
    bool m_disposed = false;
    std::vector<std::unique_ptr<ScheduledTimer>> m_ticks;
    ValueNotifier<MediaDuration> m_position{MediaDuration(0)};
    ValueNotifier<MediaDuration> m_duration{MediaDuration(0)};
    ValueNotifier<bool> m_ready{true};
};

class ProgressReporterTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        bind(QStringLiteral("u1"));
        server.on("POST", "/play-progress", {ServerResponse::envelope(json::Value(nullptr))});
        server.on("POST", "/play-session-stats", {ServerResponse::envelope(json::Value(nullptr))});
        repository = std::make_unique<PlayProgressRepository>(*client);
        adapter = std::make_unique<ScriptedAdapter>(clock);
        reporter = std::make_unique<PlayProgressReporter>(
            clock, *repository,
            PlayProgressReporter::Callbacks{[this] { return tabActive; }, [this] { return loop; },
                                            [this] { return lifecycle; }});
    }

    void TearDown() override
    {
        reporter.reset();
        // Reports still on their way end before the client goes.
        waitUntil([] { return false; }, 50);
        SyncFixture::TearDown();
    }

    // Lets the started reports reach the server.
    void settle()
    {
        waitUntil([] { return false; }, 30);
    }
    // Moves virtual time a second at a time, letting the reports of each second end.
    void runFor(std::chrono::milliseconds duration)
    {
        while (duration.count() > 0) {
            const auto step = std::min(duration, std::chrono::milliseconds(1000));
            clock.advance(step);
            duration -= step;
            waitUntil([] { return false; }, 15);
        }
    }

    QList<json::Object> bodies(QByteArrayView path) const
    {
        QList<json::Object> result;
        for (const RecordedRequest &request : server.requestsTo(path))
            result.append(request.jsonBody().as_object());
        return result;
    }
    QList<qint64> playTimes() const
    {
        QList<qint64> times;
        for (const json::Object &body : bodies("/play-progress"))
            times.append(body.at("playTime").to_number<qint64>());
        return times;
    }

    bool tabActive = true;
    PlayLoopInfo loop;
    AppLifecycleState lifecycle = AppLifecycleState::resumed;
    std::unique_ptr<PlayProgressRepository> repository;
    std::unique_ptr<ScriptedAdapter> adapter;
    std::unique_ptr<PlayProgressReporter> reporter;
    const QString transcript = QStringLiteral("t-1");
};

TEST_F(ProgressReporterTest, ReportsWhilePlayingOnlyAndSendsTheSegmentAtStop)
{
    reporter->start(adapter.get(), transcript);
    runFor(20s);
    settle();
    EXPECT_TRUE(server.requests().isEmpty());

    adapter->setPlaying(true);
    runFor(12400ms);
    adapter->setPlaying(false);
    settle();
    EXPECT_EQ(playTimes(), (QList<qint64>{5, 5, 2}));
    const QList<json::Object> beats = bodies("/play-progress");
    EXPECT_EQ(beats[0].at("isNewSession"), json::Value(true));
    EXPECT_EQ(beats[1].at("isNewSession"), json::Value(false));
    EXPECT_EQ(beats[0].at("position"), json::Value(5));
    EXPECT_EQ(beats[2].at("position"), json::Value(12));
    EXPECT_FALSE(beats[0].contains("practiceStep"));

    // Paused: nothing more; the 0.4 s left are dropped at the stop.
    runFor(30s);
    reporter->stop();
    settle();
    EXPECT_EQ(playTimes(), (QList<qint64>{5, 5, 2}));
    const QList<json::Object> segments = bodies("/play-session-stats");
    ASSERT_EQ(segments.size(), 1);
    const json::Object &segment = segments[0];
    EXPECT_EQ(segment.at("durationSec"), json::Value(12));
    EXPECT_EQ(segment.at("positionStart"), json::Value(0));
    EXPECT_EQ(segment.at("positionEnd"), json::Value(12));
    EXPECT_EQ(segment.at("playEntry"), json::Value("player"));
    EXPECT_EQ(segment.at("loopRange"), json::Value("none"));
    EXPECT_EQ(segment.at("singleSentenceLoop"), json::Value(false));
    EXPECT_EQ(segment.at("appVisibility"), json::Value("foreground"));
    EXPECT_EQ(segment.at("rateBucket"), json::Value("normal"));
    EXPECT_EQ(segment.at("transcriptId"), json::Value("t-1"));
    EXPECT_EQ(segment.at("startedAt"), json::Value("2026-01-05T09:00:20.000Z"));
    EXPECT_EQ(segment.at("endedAt"), json::Value("2026-01-05T09:00:32.400Z"));
    EXPECT_FALSE(segment.contains("bucket"));
}

TEST_F(ProgressReporterTest, AStalledEngineCountsTwoSecondsAndAtTheEndReportsPositionZero)
{
    adapter->setDuration(20s);
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(true);
    runFor(1000ms);
    adapter->stalled = true;
    runFor(10000ms);
    adapter->stalled = false;
    // The stalled ten seconds count two: 1 + 2 + 3.5 s.
    runFor(4000ms);
    adapter->setPlaying(false);
    settle();
    QList<qint64> times = playTimes();
    qint64 total = 0;
    for (qint64 time : times)
        total += time;
    EXPECT_EQ(total, 6);
    // The position is at the media's last two seconds: reported as 0.
    adapter->seek(19s);
    adapter->setPlaying(true);
    runFor(1000ms);
    adapter->setPlaying(false);
    settle();
    EXPECT_EQ(bodies("/play-progress").last().at("position"), json::Value(0));
}

TEST_F(ProgressReporterTest, PracticeStepsPlayingNoMediaSendFixedBeatsWhileTheUserActs)
{
    loop = playLoopInfoFor(PlayLoopMode::singleSentence);
    reporter->setPracticeStep(PracticeProgressStep::sentencePractice);
    reporter->start(adapter.get(), transcript);
    EXPECT_TRUE(reporter->isHeartbeating());
    runFor(40s);
    settle();
    // Beats at 5 ... 30 s; at 35 s the last activity is older than 30 s.
    EXPECT_EQ(playTimes(), (QList<qint64>{5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(bodies("/play-progress")[0].at("practiceStep"), json::Value("SENTENCE_PRACTICE"));

    reporter->markPracticeActivity();
    runFor(5s);
    settle();
    EXPECT_EQ(playTimes().size(), 7);
    // Another tab: no beats while the user still acts.
    tabActive = false;
    reporter->markPracticeActivity();
    runFor(10s);
    settle();
    EXPECT_EQ(playTimes().size(), 7);

    reporter->stop();
    settle();
    const QList<json::Object> segments = bodies("/play-session-stats");
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].at("durationSec"), json::Value(35));
    EXPECT_EQ(segments[0].at("playEntry"), json::Value("dorvek"));
    EXPECT_EQ(segments[0].at("loopRange"), json::Value("none"));
    EXPECT_EQ(segments[0].at("singleSentenceLoop"), json::Value(true));
    EXPECT_EQ(segments[0].at("bucket"), json::Value("SENTENCE_PRACTICE"));
    EXPECT_EQ(reporter->practiceStep(), std::nullopt);
}

TEST_F(ProgressReporterTest, StepChangesSwapModesAndCloseTheSegment)
{
    loop = playLoopInfoFor(PlayLoopMode::abLoop);
    lifecycle = AppLifecycleState::hidden;
    reporter->setPracticeStep(PracticeProgressStep::watchWithSubtitle);
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(true);
    runFor(3300ms);
    reporter->setPracticeStep(PracticeProgressStep::watchWithoutSubtitle);
    runFor(5000ms);
    settle();
    // The old step's 3 s went with the old step; the carry was dropped, and the flush timer's
    // next tick at 5 s counts from the change.
    const QList<json::Object> beats = bodies("/play-progress");
    ASSERT_EQ(beats.size(), 2);
    EXPECT_EQ(beats[0].at("playTime"), json::Value(3));
    EXPECT_EQ(beats[0].at("practiceStep"), json::Value("WATCH_WITH_SUBTITLE"));
    EXPECT_EQ(beats[1].at("playTime"), json::Value(1));
    EXPECT_EQ(beats[1].at("practiceStep"), json::Value("WATCH_WITHOUT_SUBTITLE"));
    QList<json::Object> segments = bodies("/play-session-stats");
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].at("bucket"), json::Value("WATCH_WITH_SUBTITLE"));
    EXPECT_EQ(segments[0].at("loopRange"), json::Value("abLoop"));
    EXPECT_EQ(segments[0].at("appVisibility"), json::Value("background"));

    // To a step playing no media: the flush goes out under the old step, then fixed beats.
    runFor(2000ms);
    reporter->setPracticeStep(PracticeProgressStep::vocabularyReview);
    EXPECT_TRUE(reporter->isHeartbeating());
    EXPECT_FALSE(reporter->isPlayerDriven());
    runFor(5000ms);
    settle();
    EXPECT_EQ(playTimes(), (QList<qint64>{3, 1, 5, 5}));
    // And back: the engine's playing drives the reports again.
    reporter->setPracticeStep(PracticeProgressStep::watchWithSubtitle);
    EXPECT_TRUE(reporter->isPlayerDriven());
    EXPECT_FALSE(reporter->isHeartbeating());
    runFor(5000ms);
    settle();
    EXPECT_EQ(playTimes(), (QList<qint64>{3, 1, 5, 5, 4}));

    // A covering route keeps the step.
    reporter->stop(false);
    EXPECT_EQ(reporter->practiceStep(), PracticeProgressStep::watchWithSubtitle);
}

TEST_F(ProgressReporterTest, TimeBeforeTheTranscriptIsKnownIsKeptForTheSameAdapter)
{
    reporter->start(adapter.get(), std::nullopt);
    adapter->setPlaying(true);
    runFor(3000ms);
    settle();
    EXPECT_TRUE(server.requests().isEmpty());
    reporter->start(adapter.get(), transcript);
    runFor(5000ms);
    settle();
    EXPECT_EQ(playTimes(), (QList<qint64>{8}));

    // Another adapter starts afresh.
    ScriptedAdapter other(clock);
    reporter->start(&other, std::nullopt);
    other.setPlaying(true);
    runFor(3000ms);
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(false);
    settle();
    EXPECT_EQ(playTimes(), (QList<qint64>{8}));
    reporter->stop();
}

TEST_F(ProgressReporterTest, AFastRateIsBucketedAndItsSegmentStartsWhereItsMediaBegan)
{
    adapter->setRate(2.0);
    adapter->seek(90s);
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(true);
    runFor(5000ms);
    reporter->stop();
    settle();
    const QList<json::Object> segments = bodies("/play-session-stats");
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments[0].at("rateBucket"), json::Value("fast"));
    EXPECT_EQ(segments[0].at("positionStart"), json::Value(90));
    EXPECT_EQ(segments[0].at("positionEnd"), json::Value(100));
}

TEST_F(ProgressReporterTest, ARejectedFirstReportLeavesTheNextOpeningTheSession)
{
    server.on("POST", "/play-progress",
              {ServerResponse::json(400, json::Object{{"message", "no"}}),
               ServerResponse::envelope(json::Value(nullptr))});
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(true);
    runFor(5000ms);
    settle();
    runFor(5000ms);
    settle();
    const QList<json::Object> beats = bodies("/play-progress");
    ASSERT_EQ(beats.size(), 2);
    EXPECT_EQ(beats[0].at("isNewSession"), json::Value(true));
    EXPECT_EQ(beats[1].at("isNewSession"), json::Value(true));
    runFor(5000ms);
    settle();
    EXPECT_EQ(bodies("/play-progress").last().at("isNewSession"), json::Value(false));
    reporter->stop();
}

TEST_F(ProgressReporterTest, AReportDuringAnOutageArrivesLaterFromTheOutbox)
{
    server.on("POST", "/play-progress", {ServerResponse::dropped()});
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(true);
    runFor(5000ms);
    ASSERT_TRUE(waitUntil(
        [&] { return LearningSync::records(QStringLiteral("playProgress")).size() == 1; }));
    const json::Object sent = bodies("/play-progress")[0];

    server.on("POST", "/play-progress", {ServerResponse::envelope(json::Value(nullptr))});
    flush();
    EXPECT_EQ(bodies("/play-progress").last(), sent);
    EXPECT_EQ(sent.at("playTime"), json::Value(5));
    EXPECT_TRUE(LearningSync::records(QStringLiteral("playProgress")).isEmpty());
    reporter->stop();
}

TEST_F(ProgressReporterTest, NothingHappensAfterDispose)
{
    reporter->setPracticeStep(PracticeProgressStep::watchWithSubtitle);
    reporter->start(adapter.get(), transcript);
    adapter->setPlaying(true);
    runFor(2000ms);
    reporter->dispose();
    settle();
    const qsizetype sent = server.requests().size();
    EXPECT_EQ(playTimes(), (QList<qint64>{2}));
    runFor(20s);
    adapter->setPlaying(false);
    reporter->setPracticeStep(PracticeProgressStep::sentencePractice);
    reporter->markPracticeActivity();
    reporter->start(adapter.get(), transcript);
    runFor(20s);
    settle();
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(reporter->practiceStep(), std::nullopt);
}

} // namespace velmo::testing::progress_reporter_detail
