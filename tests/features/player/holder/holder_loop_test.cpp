// Loop ends, the pause countdown, segment ends, following the list and the media's end, on the
// learning holder with the real reducer and a simulated player in virtual time.

#include "holder_test_support.h"

#include "features/player/playback_runtime/playback_runtime.h"

namespace velmo::testing {
namespace {

TranscriptSegment segmentOf(qint64 id, double beginMs, double endMs, qint64 beginSentenceId = 0)
{
    TranscriptSegment segment;
    segment.id = id;
    segment.beginTime = beginMs;
    segment.endTime = endMs;
    segment.beginSentenceId = beginSentenceId;
    return segment;
}

class LoopExecutionTest : public HolderFixture
{
protected:
    void SetUp() override
    {
        holder = makeReadyHolder();
        player.setDuration(ms(10'000));
        QObject::connect(holder.get(), &LearningConfigCubit::stoppedAtMediaEnd, holder.get(),
                         [this] { ++stopsAtMediaEnd; });
        QObject::connect(holder.get(), &LearningConfigCubit::watchSegmentCompleted, holder.get(),
                         [this](const WatchSegmentCompletion &c) { watchCompletions.append(c); });
    }
    void TearDown() override
    {
        if (holder)
            holder->close();
    }

    LearningConfigCore &core() { return holder->core(); }
    const LearningConfigState &record() const { return holder->state(); }
    void publish(const LearningConfigChanges &changes)
    {
        holder->_emitRuntimeState(holder->state().copyWith(changes));
        core().playLoop._seedRuntimeLoopPolicyFromStateRuntime();
    }
    // The play loop with a resume that plays, as the player layout's does.
    void startPlaying(qint64 fromMs)
    {
        holder->startPlayLoop(
            &player, [this] { return sentences; },
            [this] {
                ++resumes;
                player.setPlaying(true);
            },
            [this] {
                ++pauses;
                player.setPlaying(false);
            },
            [this](MediaDuration position) { return player.seek(position); },
            [this](qint64 segmentId) { completedSegments.append(segmentId); }, QStringLiteral("7"));
        player.report(ms(fromMs));
        player.setPlaying(true);
    }
    // Runs virtual time in player ticks until `done` holds or `limit` has passed.
    bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 20s)
    {
        for (auto passed = 0ms; passed < limit; passed += SimulatedPlayer::kTick) {
            if (done())
                return true;
            clock.advance(SimulatedPlayer::kTick);
        }
        return done();
    }
    qint64 playerMs() const { return wholeMilliseconds(player.state().position); }

    std::unique_ptr<LearningConfigCubit> holder;
    int pauses = 0;
    int stopsAtMediaEnd = 0;
    QList<WatchSegmentCompletion> watchCompletions;
};

TEST_F(LoopExecutionTest, AFullLoopCountsEachEndAndRestsAtTheEndAtItsTarget)
{
    publish({.playLoopMode = PlayLoopMode::full, .fullLoopTargetCount = 2});
    startPlaying(9'000);
    ASSERT_TRUE(runUntil([&] { return record().fullLoopPlayedCount == 1; }));
    EXPECT_EQ(player.seeks.last(), ms(0));
    EXPECT_EQ(record().currentSentenceIndex, 0);
    EXPECT_GE(resumes, 1);
    // Round two (the simulated player resumed at its end and stopped again, so it plays again
    // by hand once the seek has landed), skipping to the last sentence.
    clock.advance(400ms);
    EXPECT_EQ(playerMs(), 0);
    player.setPlaying(true);
    clock.advance(500ms);
    player.report(ms(9'000));
    // The target reached: the reducer's loop starts its count again and the media stays at its
    // end, without another seek.
    const int seeks = player.seeks.size();
    ASSERT_TRUE(runUntil([&] { return record().fullLoopPlayedCount == 0; }));
    clock.advance(2s);
    EXPECT_EQ(player.seeks.size(), seeks);
    EXPECT_EQ(playerMs(), 10'000);
    EXPECT_FALSE(player.state().playing);
}

TEST_F(LoopExecutionTest, AFullDecisionWithoutASeekButANewCountUpdatesTheRecord)
{
    publish({.playLoopMode = PlayLoopMode::full, .fullLoopTargetCount = 3});
    startPlaying(0);
    PlaybackRuntimeDecision decision;
    decision.state = core().playbackRuntimeState;
    decision.state.loopPolicy = RuntimeFullLoop{3, 3};
    decision.commands = {PlaybackRuntimeSaveLoopSnapshotCommand{}};
    EXPECT_TRUE(core().playLoop._dispatchLoopBoundaryDecisionRuntime(decision, 2, ms(10'000), 10, 0,
                                                                     std::nullopt));
    EXPECT_EQ(record().fullLoopPlayedCount, 3);
    EXPECT_TRUE(player.seeks.isEmpty());
    // The same count without a seek is no boundary.
    EXPECT_FALSE(core().playLoop._dispatchLoopBoundaryDecisionRuntime(decision, 3, ms(10'000), 10,
                                                                      0, std::nullopt));
}

TEST_F(LoopExecutionTest, WithoutARunningPlayLoopNoExecutorActs)
{
    publish({.playLoopMode = PlayLoopMode::full, .fullLoopTargetCount = 3});
    PlaybackRuntimeDecision decision;
    decision.state.loopPolicy = RuntimeFullLoop{1, 3};
    decision.state.currentSentenceIndex = 0;
    PlaybackRuntimeSeekCommand seek;
    seek.position = ms(0);
    decision.commands = {seek};
    const LearningConfigState before = record();
    for (PlayLoopMode mode : {PlayLoopMode::full, PlayLoopMode::segment, PlayLoopMode::abLoop,
                              PlayLoopMode::singleSentence, PlayLoopMode::none}) {
        holder->_emitRuntimeState(record().copyWith({.playLoopMode = mode}));
        EXPECT_FALSE(core().playLoop._dispatchLoopBoundaryDecisionRuntime(decision, 0, ms(10'000),
                                                                          10, 0, std::nullopt))
            << playLoopModeCodec().encode(mode).toStdString();
    }
    EXPECT_EQ(record().fullLoopPlayedCount, before.fullLoopPlayedCount);
    EXPECT_TRUE(player.seeks.isEmpty());
}

TEST_F(LoopExecutionTest, ASegmentLoopCompletesTheSegmentOncePerEndAndResumes)
{
    const TranscriptSegment segment = segmentOf(5, 2000, 5000);
    publish(
        {.playLoopMode = PlayLoopMode::segment, .isSegmentMode = true, .currentSegment = segment});
    startPlaying(4'000);
    ASSERT_TRUE(runUntil([&] { return !completedSegments.isEmpty(); }));
    EXPECT_EQ(completedSegments, (QList<qint64>{5}));
    EXPECT_EQ(player.seeks.last(), ms(2000));
    EXPECT_EQ(record().fullLoopPlayedCount, 1);
    EXPECT_EQ(record().currentSentenceIndex, 0);
    EXPECT_TRUE(runUntil([&] { return playerMs() >= 2000 && playerMs() < 3000; }));
    clock.advance(500ms);
    EXPECT_EQ(completedSegments, (QList<qint64>{5}));
    EXPECT_TRUE(player.state().playing);
}

TEST_F(LoopExecutionTest, AnEndlessAbLoopLeavesItsCountAlone)
{
    publish({.playLoopMode = PlayLoopMode::abLoop,
             .abLoopBeginSentenceId = 102,
             .abLoopEndSentenceId = 104,
             .abLoopBeginTimeMs = 2000,
             .abLoopEndTimeMs = 5000,
             .abLoopPlayedCount = 4});
    startPlaying(4'000);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    EXPECT_EQ(player.seeks.first(), ms(2000));
    EXPECT_EQ(record().abLoopPlayedCount, 4);
    EXPECT_TRUE(runUntil([&] { return playerMs() >= 2000 && playerMs() < 3000; }));
}

class SingleSentenceLoopTest : public LoopExecutionTest
{
protected:
    void startSingle(int index, int interval, std::optional<int> target = std::nullopt)
    {
        publish({.playLoopMode = PlayLoopMode::singleSentence,
                 .basePlayLoopMode = PlayLoopMode::none,
                 .singleSentenceIndex = index,
                 .singleSentenceLoopTargetCount = target,
                 .singleSentenceLoopIntervalSeconds = interval,
                 .currentSentenceIndex = index});
        startPlaying(index * 1000 + 500);
    }
};

TEST_F(SingleSentenceLoopTest, AThreeSecondPauseCountsDownInTheRecordThenRepeats)
{
    startSingle(2, 3);
    ASSERT_TRUE(runUntil([&] { return !player.state().playing; }));
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, 3.0);
    EXPECT_TRUE(holder->isSingleSentenceCountdownActive());
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(player.seeks.isEmpty());
    clock.advance(1000ms);
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, 2.0);
    EXPECT_FALSE(player.state().playing);
    // The loop's own pause did not end the repeat.
    clock.advance(2000ms);
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000)}));
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, std::nullopt);
    EXPECT_EQ(resumes, 0);
    clock.advance(300ms);
    EXPECT_EQ(resumes, 1);
    EXPECT_TRUE(player.state().playing);
    EXPECT_EQ(record().singleSentenceIndex, 2);
}

TEST_F(SingleSentenceLoopTest, NoPauseRepeatsAtOnce)
{
    startSingle(2, 0);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000)}));
    EXPECT_FALSE(holder->isSingleSentenceCountdownActive());
    clock.advance(300ms);
    EXPECT_EQ(resumes, 1);
    EXPECT_TRUE(player.state().playing);
}

TEST_F(SingleSentenceLoopTest, AdvancingMovesBothIndexesAndResetsTheCount)
{
    startSingle(2, 0, 2);
    ASSERT_TRUE(runUntil([&] { return record().singleSentenceIndex == 3; }));
    EXPECT_EQ(record().currentSentenceIndex, 3);
    EXPECT_EQ(record().singleSentenceLoopPlayedCount, 0);
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000), ms(3000)}));
}

TEST_F(SingleSentenceLoopTest, AUserPauseCancelsTheRepeatAndPlayRepeatsAtOnce)
{
    startSingle(2, 3);
    ASSERT_TRUE(runUntil([&] { return holder->isSingleSentenceCountdownActive(); }));
    // Play during the pause: the repeat runs now.
    clock.advance(500ms);
    player.setPlaying(true);
    EXPECT_FALSE(holder->isSingleSentenceCountdownActive());
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000)}));
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, std::nullopt);

    // The next pause, ended by the user.
    ASSERT_TRUE(runUntil([&] { return holder->isSingleSentenceCountdownActive(); }));
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, 3.0);
    holder->dispatchPlaybackAdapterFact(PlaybackAdapterPlayingChanged{false});
    EXPECT_FALSE(holder->isSingleSentenceCountdownActive());
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, std::nullopt);
    clock.advance(5s);
    EXPECT_EQ(player.seeks.size(), 1);
}

TEST_F(SingleSentenceLoopTest, CancellingTheLoopResumeDuringTheSeekLeavesThePlayerPaused)
{
    startSingle(2, 0);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    holder->cancelPendingLoopResume();
    clock.advance(1s);
    EXPECT_EQ(playerMs(), 2000);
    EXPECT_EQ(resumes, 0);
    EXPECT_FALSE(player.state().playing);
}

TEST_F(SingleSentenceLoopTest, TheLastRepeatOfAnAbRangesLastSentenceRestartsTheRange)
{
    publish({.playLoopMode = PlayLoopMode::singleSentence,
             .basePlayLoopMode = PlayLoopMode::abLoop,
             .singleSentenceIndex = 2,
             .singleSentenceLoopTargetCount = 1,
             .singleSentenceLoopIntervalSeconds = 0,
             .abLoopBeginSentenceId = 102,
             .abLoopEndSentenceId = 104,
             .abLoopBeginTimeMs = 2000,
             .abLoopEndTimeMs = 5000,
             .abLoopTargetCount = 3,
             .currentSentenceIndex = 2});
    startPlaying(4'500);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    EXPECT_EQ(player.seeks.first(), ms(2000));
    EXPECT_EQ(record().singleSentenceIndex, 0);
    EXPECT_EQ(record().currentSentenceIndex, 0);
    EXPECT_EQ(record().singleSentenceLoopPlayedCount, 0);
    EXPECT_EQ(record().abLoopPlayedCount, 1);
    EXPECT_EQ(record().fullLoopPlayedCount, 0);
}

TEST_F(SingleSentenceLoopTest, TheHoldStartsTheKeepAliveOnlyDuringAPause)
{
    holder->holdSingleSentenceCountdownForBackground();
    EXPECT_EQ(core().loopIntervalKeepAlive->player(), nullptr);
    EXPECT_FALSE(core().loopIntervalKeepAlive->isRunning());
}

TEST_F(SingleSentenceLoopTest, ThePauseRunsOnInTheBackground)
{
    AppProcessState process;
    // A holder that hears of the background, with a player that never reaches the engine.
    holder->close();
    LearningConfigEnvironment env = environment();
    env.appProcess = &process;
    env.keepAlivePlayerFactory = []() -> std::unique_ptr<MpvPlayer> {
        throw std::runtime_error("no engine in this test");
    };
    holder = std::make_unique<LearningConfigCubit>(env);
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }, 5000));
    startSingle(2, 3);
    ASSERT_TRUE(runUntil([&] { return holder->isSingleSentenceCountdownActive(); }));
    process.setAppInBackground(true);
    holder->holdSingleSentenceCountdownForBackground();
    // A pause by the system while in the background keeps the countdown.
    holder->dispatchPlaybackAdapterFact(PlaybackAdapterPlayingChanged{false});
    EXPECT_TRUE(holder->isSingleSentenceCountdownActive());
    clock.advance(3s);
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000)}));
    process.setAppInBackground(false);
    holder->resyncSingleSentenceCountdown();
    EXPECT_EQ(player.seeks.size(), 1);
}

} // namespace
} // namespace velmo::testing
