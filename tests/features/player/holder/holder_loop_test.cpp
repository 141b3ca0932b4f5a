// Loop ends, the pause countdown, segment ends, following the list and the media's end, on the
// learning holder with the real reducer and a simulated player in virtual time.

#include "holder_test_support.h"

#include "features/player/playback_runtime/playback_runtime.h"
#include "support/log_capture.h"

#include <QLoggingCategory>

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
        // Seeks still under way land, so that nothing waits on the clock once it is gone.
        player.setPlaying(false);
        clock.advance(2s);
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
    // The target reached: the record shows the final count and the media stays at its end,
    // without another seek, although the reducer's loop starts its count again.
    const int seeks = player.seeks.size();
    ASSERT_TRUE(runUntil([&] { return record().fullLoopPlayedCount == 2; }));
    const auto *reducerLoop = core().playbackRuntimeState.loopPolicy.as<RuntimeFullLoop>();
    ASSERT_NE(reducerLoop, nullptr);
    EXPECT_EQ(reducerLoop->playedCount, 0);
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

TEST_F(LoopExecutionTest, ThePracticeReplayWaitsForThePauseThenSeeksAndPlays)
{
    publish({.singleSentenceLoopIntervalSeconds = 2});
    QStringList ran;
    auto executor = std::make_shared<const PlaybackCommandExecutor>(
        [&ran](const PlaybackRuntimeSeekCommand &seek) -> QCoro::Task<void> {
            ran.append(QStringLiteral("seek %1").arg(wholeMilliseconds(seek.position)));
            co_return;
        },
        [&ran](const PlaybackRuntimePlayCommand &) -> QCoro::Task<void> {
            ran.append(QStringLiteral("play"));
            co_return;
        },
        [&ran](const PlaybackRuntimePauseCommand &) -> QCoro::Task<void> {
            ran.append(QStringLiteral("pause"));
            co_return;
        },
        [&ran](const PlaybackRuntimeRecordSentencePlayCommand &) -> QCoro::Task<void> {
            ran.append(QStringLiteral("record"));
            co_return;
        },
        [](const PlaybackRuntimeSaveLoopSnapshotCommand &) {}, [] { return true; });
    PlaybackCommandMetadata replay;
    replay.reason = PlaybackRuntimeCommandReason::singleSentenceLoopReplay;
    PlaybackCommandMetadata other;
    other.reason = PlaybackRuntimeCommandReason::manualSeek;
    PlaybackRuntimeSeekCommand seek;
    seek.position = ms(3000);
    seek.metadata = replay;
    PlaybackRuntimeSeekCommand otherSeek = seek;
    otherSeek.position = ms(7000);
    otherSeek.metadata = other;

    // Without a replay seek nothing is scheduled.
    holder->scheduleSingleSentenceLoopReplayCommands(
        {otherSeek, PlaybackRuntimePauseCommand{replay}}, executor);
    EXPECT_FALSE(holder->isSingleSentenceCountdownActive());
    EXPECT_TRUE(ran.isEmpty());

    holder->scheduleSingleSentenceLoopReplayCommands(
        {PlaybackRuntimePauseCommand{replay}, otherSeek,
         PlaybackRuntimeRecordSentencePlayCommand{1, replay}, seek,
         PlaybackRuntimePlayCommand{replay}},
        executor);
    EXPECT_EQ(ran, QStringList{QStringLiteral("pause")});
    EXPECT_EQ(record().singleSentenceLoopIntervalRemainingSeconds, 2.0);
    clock.advance(2s);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("pause"), QStringLiteral("seek 3000"),
                                QStringLiteral("play")}));

    // Without a pause command the player is not paused.
    ran.clear();
    holder->scheduleSingleSentenceLoopReplayCommands({seek}, executor);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(holder->isSingleSentenceCountdownActive());
    clock.advance(2s);
    EXPECT_EQ(ran, QStringList{QStringLiteral("seek 3000")});
}

// ---- Segment ends and following ----------------------------------------------------------------

class SegmentEndTest : public LoopExecutionTest
{
protected:
    void enterSegment(PlayLoopMode mode, bool practiceTab = false,
                      std::optional<PracticeProgressStep> step = std::nullopt)
    {
        publish({.playLoopMode = mode,
                 .isSegmentMode = true,
                 .currentSegment = segmentOf(5, 2000, 5000, 102),
                 .isPracticeTabActive = practiceTab,
                 .practiceStep = step});
    }
};

TEST_F(SegmentEndTest, TheEndGoesBackToTheBeginAndPausesOncePerArrival)
{
    for (PlayLoopMode mode : {PlayLoopMode::none, PlayLoopMode::full}) {
        SCOPED_TRACE(playLoopModeCodec().encode(mode).toStdString());
        holder->stopPlayLoop();
        player.seeks.clear();
        completedSegments.clear();
        pauses = 0;
        enterSegment(mode);
        startPlaying(4'500);
        ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
        EXPECT_GE(playerMs(), 4'950);
        EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000)}));
        EXPECT_EQ(completedSegments, (QList<qint64>{5}));
        EXPECT_EQ(pauses, 1);
        clock.advance(1s);
        EXPECT_EQ(playerMs(), 2000);
        EXPECT_FALSE(player.state().playing);
        EXPECT_EQ(completedSegments.size(), 1);
    }
}

TEST_F(SegmentEndTest, OnThePracticeTabAFullLoopGoesOnFromTheFirstSentence)
{
    enterSegment(PlayLoopMode::full, true, PracticeProgressStep::watchWithSubtitle);
    startPlaying(4'500);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(2000)}));
    EXPECT_EQ(record().currentSentenceIndex, 0);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(stopsAtMediaEnd, 0);
    // The watched pass was reported once, with no step advance under a loop.
    ASSERT_EQ(watchCompletions.size(), 1);
    EXPECT_EQ(watchCompletions.first().segmentId, 5);
    EXPECT_FALSE(watchCompletions.first().advanceStep);
    EXPECT_EQ(watchCompletions.first().step, PracticeProgressStep::watchWithSubtitle);
}

TEST_F(SegmentEndTest, OnThePracticeTabTheSleepTimersEndOfTrackStopsThere)
{
    enterSegment(PlayLoopMode::full, true, PracticeProgressStep::watchWithSubtitle);
    holder->setStopAtMediaEnd(true);
    startPlaying(4'500);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(stopsAtMediaEnd, 1);
    EXPECT_FALSE(holder->stopAtMediaEnd());
}

TEST_F(SegmentEndTest, TheSentencePracticeStepOnlyReportsTheSegment)
{
    enterSegment(PlayLoopMode::none, true, PracticeProgressStep::sentencePractice);
    startPlaying(4'500);
    ASSERT_TRUE(runUntil([&] { return !completedSegments.isEmpty(); }));
    clock.advance(1s);
    EXPECT_EQ(completedSegments, (QList<qint64>{5}));
    EXPECT_TRUE(player.seeks.isEmpty());
    EXPECT_EQ(pauses, 0);
}

TEST_F(SegmentEndTest, APausedPlayerIgnoresTheEndUnlessTheMediaCompleted)
{
    enterSegment(PlayLoopMode::none);
    startPlaying(4'000);
    player.setPlaying(false);
    EXPECT_FALSE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(4'990)));
    EXPECT_TRUE(player.seeks.isEmpty());
    EXPECT_TRUE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(4'990), true));
    EXPECT_EQ(completedSegments, (QList<qint64>{5}));
    // Handled: later ticks in the end zone are consumed; leaving the zone clears it.
    EXPECT_TRUE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(5'000)));
    EXPECT_FALSE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(3'000)));
    EXPECT_FALSE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(4'990)));
}

TEST_F(SegmentEndTest, ASegmentLoopOrASingleLoopLeavesTheEndToTheReducer)
{
    enterSegment(PlayLoopMode::segment);
    startPlaying(4'000);
    EXPECT_FALSE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(4'990)));
    publish({.playLoopMode = PlayLoopMode::singleSentence});
    EXPECT_FALSE(core().playLoop._maybeHandleSegmentBoundaryRuntime(ms(4'990)));
    EXPECT_TRUE(completedSegments.isEmpty());
}

TEST_F(SegmentEndTest, AStraddlingSentenceIsReportedOncePerSegment)
{
    holder->close();
    QList<std::pair<QString, json::Object>> events;
    LearningConfigEnvironment env = environment();
    env.capture = [&events](QString event, json::Object properties) -> QCoro::Task<void> {
        events.append({event, properties});
        return []() -> QCoro::Task<void> { co_return; }();
    };
    holder = std::make_unique<LearningConfigCubit>(env);
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }, 5000));
    holder->_emitRuntimeState(record().copyWith(
        {.isSegmentMode = true, .currentSegment = segmentOf(5, 2400, 5000, 102)}));
    const QList<Sentence> segmented =
        core().playLoop._getSegmentedSentencesCachedRuntime(sentences);
    core().playLoop._getSegmentedSentencesCachedRuntime(sentences);
    EXPECT_EQ(segmented.first().id, 103);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().first, QStringLiteral("segment_early_start_cue_hidden"));
    const json::Object &properties = events.first().second;
    EXPECT_EQ(properties.at("segment_id").as_int64(), 5);
    EXPECT_EQ(properties.at("hidden_count").as_int64(), 1);
    EXPECT_EQ(properties.at("max_early_ms").as_int64(), 400);
    EXPECT_TRUE(properties.at("begin_anchor_hidden").as_bool());
    EXPECT_FALSE(properties.at("practice_tab").as_bool());
    // A segment whose begin no sentence straddles sends nothing.
    holder->_emitRuntimeState(record().copyWith({.currentSegment = segmentOf(6, 5000, 8000, 105)}));
    core().playLoop._getSegmentedSentencesCachedRuntime(sentences);
    EXPECT_EQ(events.size(), 1);
}

class LaidOutList final : public SentenceScrollList
{
public:
    bool isAttached() const override { return true; }
    void jumpTo(int index, double) override { jumps.append(index); }
    QCoro::Task<void> animateTo(int index, double, std::chrono::milliseconds) override
    {
        animations.append(index);
        co_return;
    }
    QList<SentenceListItemPosition> itemPositions() const override
    {
        QList<SentenceListItemPosition> items;
        for (int i = 0; i < 4; ++i)
            items.append({i, 0.2 * i});
        return items;
    }

    QList<int> jumps;
    QList<int> animations;
};

TEST_F(SegmentEndTest, TheListFollowsEachNewCurrentSentenceOnce)
{
    LaidOutList list;
    holder->_emitRuntimeState(record().copyWith({.itemScrollController = &list}));
    EXPECT_EQ(core().playLoop._sentenceLeadingEdgeRuntime(2), 0.4);
    EXPECT_EQ(core().playLoop._sentenceLeadingEdgeRuntime(8), std::nullopt);
    core().playLoop._scrollToCurrentSentenceRuntime(sentences, 9);
    EXPECT_EQ(record().lastScrolledIndex, 9);
    core().playLoop._scrollToCurrentSentenceRuntime(sentences, 9);
    core().playLoop._scrollToCurrentSentenceRuntime(sentences, 8);
    EXPECT_EQ(list.jumps, (QList<int>{9}));
    EXPECT_EQ(list.animations, (QList<int>{8}));
    EXPECT_EQ(record().lastScrolledIndex, 8);
}

// ---- The media's end ---------------------------------------------------------------------------

TEST_F(LoopExecutionTest, PlainPlaybackEndsPausedAtTheStartWithPositionZeroSaved)
{
    startPlaying(9'000);
    ASSERT_TRUE(runUntil([&] { return !player.seeks.isEmpty(); }));
    // A second report while the return to the start is under way does nothing.
    holder->dispatchPlaybackAdapterFact(PlaybackAdapterCompletedChanged{true});
    clock.advance(2s);
    EXPECT_EQ(player.seeks, (QList<MediaDuration>{ms(0)}));
    EXPECT_EQ(playerMs(), 0);
    EXPECT_FALSE(player.state().playing);
    EXPECT_EQ(record().currentSentenceIndex, 0);
    EXPECT_TRUE(waitUntil([&] { return savedSeconds() == 0; }));
}

TEST_F(LoopExecutionTest, TheSleepTimersEndOfTrackStopsAFullLoopOnce)
{
    publish({.playLoopMode = PlayLoopMode::full});
    holder->setStopAtMediaEnd(true);
    EXPECT_TRUE(core().playbackRuntimeState.loopPolicy.isNone());
    startPlaying(9'000);
    clock.advance(3s);
    EXPECT_EQ(playerMs(), 0);
    EXPECT_FALSE(player.state().playing);
    EXPECT_EQ(record().fullLoopPlayedCount, 0);
    EXPECT_EQ(stopsAtMediaEnd, 1);
    EXPECT_FALSE(holder->stopAtMediaEnd());
    EXPECT_TRUE(core().playbackRuntimeState.loopPolicy.is<RuntimeFullLoop>());
}

TEST_F(LoopExecutionTest, AReportWhilePlayingInsideTheSentencesIsTakenAsAPosition)
{
    publish({.playLoopMode = PlayLoopMode::none});
    holder->setStopAtMediaEnd(true);
    startPlaying(5'000);
    clock.advance(200ms);
    holder->dispatchPlaybackAdapterFact(PlaybackAdapterCompletedChanged{true});
    clock.advance(200ms);
    EXPECT_TRUE(player.seeks.isEmpty());
    EXPECT_TRUE(player.state().playing);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(stopsAtMediaEnd, 0);
    EXPECT_TRUE(holder->stopAtMediaEnd());
}

TEST_F(LoopExecutionTest, ALoopAtTheMediaEndStartsFromTheLastSentencesEnd)
{
    QLoggingCategory::setFilterRules(QStringLiteral("velmo.learning.loop.debug=true"));
    LogCapture log;
    sentences = oneSecondSentences(8);
    publish({.playLoopMode = PlayLoopMode::abLoop,
             .abLoopBeginSentenceId = 102,
             .abLoopEndSentenceId = 107,
             .abLoopTargetCount = 5});
    startPlaying(3'000);
    player.setPlaying(false);
    holder->dispatchPlaybackAdapterFact(PlaybackAdapterCompletedChanged{true});
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("p5loop:abSeekBack pos=8000 target=2000")));
    EXPECT_EQ(record().abLoopPlayedCount, 1);
    EXPECT_TRUE(waitUntil([&] { return savedSeconds() == 0; }));
}

} // namespace
} // namespace velmo::testing
