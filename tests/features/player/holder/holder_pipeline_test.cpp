// The play loop's subscriptions and the position pipeline on the real reducer, with a simulated
// player in virtual time.

#include "holder_test_support.h"

#include "features/player/playback_runtime/playback_runtime.h"
#include "support/log_capture.h"

#include <QLoggingCategory>

namespace velmo::testing {
namespace {

// The subscriptions alone, with their facts recorded.
class SubscriptionsTest : public ::testing::Test
{
protected:
    void start(PlayLoopStreamSubscriptions &subscriptions)
    {
        subscriptions.start([this] { return closed; }, completed.stream(),
                            [this](const PlaybackAdapterFact &fact) { facts.append(fact); },
                            playing.stream(), positions.stream());
    }

    FakeClock clock;
    StreamController<bool> completed;
    StreamController<bool> playing;
    StreamController<MediaDuration> positions;
    QList<PlaybackAdapterFact> facts;
    QList<MediaDuration> raw;
    bool closed = false;
    PlayLoopStreamSubscriptions subscriptions{
        PlayLoopStreamSubscriptions::throttledPositions(clock),
        [this](MediaDuration position) { raw.append(position); }};
};

TEST_F(SubscriptionsTest, PositionsPassTheWindowWithTheirFirstAndLast)
{
    start(subscriptions);
    clock.advance(1000ms);
    positions.add(ms(0));
    clock.advance(50ms);
    positions.add(ms(50));
    clock.advance(100ms);
    positions.add(ms(150));
    EXPECT_EQ(facts, (QList<PlaybackAdapterFact>{PlaybackAdapterPositionChanged{ms(0)}}));
    clock.advance(50ms);
    EXPECT_EQ(facts, (QList<PlaybackAdapterFact>{PlaybackAdapterPositionChanged{ms(0)},
                                                 PlaybackAdapterPositionChanged{ms(150)}}));
    clock.advance(1000ms);
    EXPECT_EQ(facts.size(), 2);
    // The raw hook saw every one of them.
    EXPECT_EQ(raw, (QList<MediaDuration>{ms(0), ms(50), ms(150)}));
}

TEST_F(SubscriptionsTest, CompletionsAndPlayingChangesBecomeFacts)
{
    start(subscriptions);
    completed.add(false);
    completed.add(true);
    playing.add(true);
    playing.add(true);
    playing.add(false);
    EXPECT_EQ(facts, (QList<PlaybackAdapterFact>{PlaybackAdapterCompletedChanged{true},
                                                 PlaybackAdapterPlayingChanged{true},
                                                 PlaybackAdapterPlayingChanged{false}}));
}

TEST_F(SubscriptionsTest, StartingAgainCancelsTheFirstRunAndClosedDropsEverything)
{
    start(subscriptions);
    StreamController<bool> otherPlaying;
    subscriptions.start([] { return false; }, completed.stream(),
                        [this](const PlaybackAdapterFact &fact) { facts.append(fact); },
                        otherPlaying.stream(), positions.stream());
    playing.add(true);
    EXPECT_TRUE(facts.isEmpty());
    otherPlaying.add(true);
    EXPECT_EQ(facts.size(), 1);

    facts.clear();
    start(subscriptions);
    closed = true;
    positions.add(ms(10));
    completed.add(true);
    playing.add(false);
    EXPECT_TRUE(facts.isEmpty());
    EXPECT_TRUE(raw.isEmpty());
    subscriptions.stop();
    EXPECT_FALSE(positions.hasListener());
}

class PipelineTest : public HolderFixture
{
protected:
    void SetUp() override
    {
        holder = makeReadyHolder();
        player.setDuration(ms(10'000));
    }
    void TearDown() override
    {
        if (holder)
            holder->close();
    }

    LearningConfigCore &core() { return holder->core(); }
    void publish(const LearningConfigChanges &changes)
    {
        holder->_emitRuntimeState(holder->state().copyWith(changes));
    }
    // One throttled position through the pipeline, as the subscriptions deliver it.
    void tick(qint64 positionMs)
    {
        holder->dispatchPlaybackAdapterFact(PlaybackAdapterPositionChanged{ms(positionMs)});
    }
    std::optional<int> current() const { return holder->state().currentSentenceIndex; }

    std::unique_ptr<LearningConfigCubit> holder;
};

TEST_F(PipelineTest, TheCurrentSentenceFollowsPlaybackAndTheLastPositionIsWritten)
{
    QSignalSpy confirmed(holder.get(), &LearningConfigCubit::sentenceConfirmed);
    startLoop(*holder);
    awaitTask(player.play());
    clock.advance(3200ms);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(holder->playbackRuntimeState().currentSentenceIndex, 3);
    ASSERT_FALSE(confirmed.isEmpty());
    EXPECT_EQ(confirmed.last().at(0).value<Sentence>().id, 103);
    // Written 2 s after the first change, then at most every 2 s.
    ASSERT_TRUE(waitUntil([&] { return savedSeconds().has_value(); }));
    EXPECT_EQ(savedSeconds(), 1);
    clock.advance(2000ms);
    EXPECT_EQ(current(), 5);
    ASSERT_TRUE(waitUntil([&] { return savedSeconds() == 3; }))
        << (savedSeconds() ? *savedSeconds() : -1);
}

TEST_F(PipelineTest, ASeekThatLandsLateKeepsItsTargetThroughStalePositions)
{
    startLoop(*holder);
    awaitTask(player.play());
    clock.advance(2100ms);
    ASSERT_EQ(current(), 2);

    // A sentence tap: the bracket, the jump, then the seek, which lands 300 ms later.
    holder->startManualSeeking(ms(7000), 7, PlaybackRuntimeCommandReason::tapSentence);
    holder->jumpToSentence(7, true);
    player.seek(ms(7000));
    for (int i = 0; i < 5; ++i) {
        clock.advance(50ms);
        EXPECT_EQ(current(), 7) << "stale position " << i;
    }
    clock.advance(100ms);
    EXPECT_EQ(current(), 7);
    EXPECT_FALSE(holder->playbackRuntimeState().pendingUserSeek);
    clock.advance(1100ms);
    EXPECT_EQ(current(), 8);
}

TEST_F(PipelineTest, TheSameListKeepsThePolicyAndANewListCarriesTheReducersCounts)
{
    publish({.playLoopMode = PlayLoopMode::full, .fullLoopTargetCount = 3});
    startLoop(*holder);
    tick(500);
    ASSERT_TRUE(holder->playbackRuntimeState().loopPolicy.is<RuntimeFullLoop>());
    // The reducer has counted two passes the record does not know of.
    core().playbackRuntimeState.loopPolicy = RuntimeFullLoop{2, 3};
    tick(700);
    EXPECT_EQ(holder->playbackRuntimeState().loopPolicy, RuntimeLoopPolicy(RuntimeFullLoop{2, 3}));

    // An equal list that is another object: installed again, counts kept.
    QList<Sentence> copy;
    for (const Sentence &sentence : sentences)
        copy.append(sentence);
    sentences = copy;
    tick(900);
    EXPECT_EQ(holder->playbackRuntimeState().loopPolicy, RuntimeLoopPolicy(RuntimeFullLoop{2, 3}));

    // Seeding takes the record's counts.
    core().playLoop._seedRuntimeLoopPolicyFromStateRuntime();
    EXPECT_EQ(holder->playbackRuntimeState().loopPolicy, RuntimeLoopPolicy(RuntimeFullLoop{0, 3}));
}

TEST_F(PipelineTest, PoliciesBuiltFromTheRecord)
{
    startLoop(*holder);
    TranscriptSegment segment;
    segment.id = 9;
    segment.beginTime = 2000.7;
    segment.endTime = 6000.2;
    LearningConfigPlayLoopRuntime &loop = core().playLoop;

    publish({.playLoopMode = PlayLoopMode::segment});
    EXPECT_EQ(loop._buildRuntimeLoopPolicyRuntime(sentences), RuntimeLoopPolicy(RuntimeNoneLoop{}));
    publish({.fullLoopPlayedCount = 1, .currentSegment = segment});
    EXPECT_EQ(loop._buildRuntimeLoopPolicyRuntime(sentences),
              RuntimeLoopPolicy(RuntimeSegmentLoop{ms(2000), ms(6000), 1, std::nullopt}));
    publish({.playLoopMode = PlayLoopMode::abLoop, .abLoopTargetCount = 2});
    EXPECT_EQ(loop._buildRuntimeLoopPolicyRuntime(sentences.mid(3, 2)),
              RuntimeLoopPolicy(RuntimeAbLoop{ms(3000), ms(5000), 0, 2}));
    publish({.playLoopMode = PlayLoopMode::singleSentence,
             .basePlayLoopMode = PlayLoopMode::full,
             .singleSentenceIndex = 4});
    RuntimeSingleSentenceLoop single{4, 0, std::nullopt, RuntimeLoopPolicy(RuntimeFullLoop{1, {}})};
    EXPECT_EQ(loop._buildRuntimeLoopPolicyRuntime(sentences), RuntimeLoopPolicy(single));
    publish({.playLoopMode = PlayLoopMode::full});
    core().stopAtMediaEnd = true;
    EXPECT_EQ(loop._buildRuntimeLoopPolicyRuntime(sentences), RuntimeLoopPolicy(RuntimeNoneLoop{}));
    // An empty list never loops.
    core().stopAtMediaEnd = false;
    EXPECT_EQ(loop._buildRuntimeLoopPolicyRuntime({}), RuntimeLoopPolicy(RuntimeNoneLoop{}));
}

TEST_F(PipelineTest, TheLoopedSentenceStaysCurrentAtItsEnd)
{
    publish({.playLoopMode = PlayLoopMode::singleSentence,
             .singleSentenceIndex = 2,
             .currentSentenceIndex = 2});
    startLoop(*holder);
    LearningConfigPlayLoopRuntime &loop = core().playLoop;
    EXPECT_EQ(loop._pinnedSingleSentenceLoopIndexRuntime(sentences, ms(3000)), 2);
    EXPECT_EQ(loop._pinnedSingleSentenceLoopIndexRuntime(sentences, ms(3100)), 2);
    EXPECT_EQ(loop._pinnedSingleSentenceLoopIndexRuntime(sentences, ms(2999)), std::nullopt);
    tick(3100);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(holder->state().singleSentenceIndex, 2);
}

TEST_F(PipelineTest, AManualSeekInSingleModeWaitsUntilItLands)
{
    publish({.playLoopMode = PlayLoopMode::singleSentence,
             .singleSentenceIndex = 1,
             .currentSentenceIndex = 1});
    startLoop(*holder);
    tick(1200);
    holder->startManualSeeking(ms(6500));
    core().pendingSingleSentenceSeek =
        SeekTransaction{SeekInitiator::manual, ArrivalCondition::nearPosition(ms(6500)), false};
    const LearningConfigState before = holder->state();
    for (const qint64 stale : {1250, 1300, 6200}) {
        tick(stale);
        EXPECT_EQ(holder->state(), before) << stale;
        EXPECT_TRUE(core().pendingSingleSentenceSeek) << stale;
    }
    tick(6300);
    EXPECT_EQ(holder->state().singleSentenceIndex, 6);
    EXPECT_EQ(current(), 6);
    EXPECT_FALSE(core().pendingSingleSentenceSeek);
    EXPECT_FALSE(holder->playbackRuntimeState().pendingUserSeek);
}

TEST_F(PipelineTest, PositionsAtTheMediaEndAreSavedAsZero)
{
    startLoop(*holder);
    struct Case
    {
        qint64 positionMs;
        qint64 saved;
    };
    for (const Case c : {Case{7900, 7}, Case{8000, 0}, Case{9500, 0}, Case{4200, 4}}) {
        tick(c.positionMs);
        holder->stopPlayLoop();
        ASSERT_TRUE(waitUntil([&] { return savedSeconds() == c.saved; })) << c.positionMs;
        startLoop(*holder);
    }
}

TEST_F(PipelineTest, StoppingFlushesTheLastPositionAndANegativeOneIsNeverSaved)
{
    startLoop(*holder);
    tick(-400);
    holder->stopPlayLoop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(savedSeconds());

    startLoop(*holder);
    tick(4300);
    EXPECT_FALSE(savedSeconds());
    holder->stopPlayLoop();
    ASSERT_TRUE(waitUntil([&] { return savedSeconds() == 4; }));
}

TEST_F(PipelineTest, WithoutSentencesTheLoopOnlySavesPositions)
{
    sentences.clear();
    publish({.playLoopMode = PlayLoopMode::full});
    startLoop(*holder);
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    tick(3300);
    EXPECT_TRUE(holder->playbackRuntimeState().loopPolicy.isNone());
    EXPECT_EQ(published.count(), 0);
    holder->stopPlayLoop();
    ASSERT_TRUE(waitUntil([&] { return savedSeconds() == 3; }));
}

TEST_F(PipelineTest, APositionOutsideTheSentencesChangesNothing)
{
    sentences = oneSecondSentences(3, 1000);
    startLoop(*holder);
    tick(2500);
    ASSERT_EQ(current(), 1);
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    tick(8000);
    tick(200);
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(current(), 1);
}

TEST_F(PipelineTest, ManualSeekEndCarriesTheHoldersClock)
{
    clock.advance(5000ms);
    startLoop(*holder);
    holder->startManualSeeking(ms(4000), 4);
    holder->dispatchPlaybackRuntimeEvent(PlaybackRuntimeManualSeekEnded{123});
    const std::optional<RuntimeSettleWindow> settle = holder->playbackRuntimeState().settle;
    ASSERT_TRUE(settle);
    EXPECT_EQ(holder->monotonicNowMs(), 5000);
    EXPECT_EQ(settle->settleUntilMonotonicMs, 5000 + 800);
}

TEST_F(PipelineTest, RawPositionsGoStraightThroughWhileAUserSeekSettles)
{
    startLoop(*holder);
    player.report(ms(500));
    clock.advance(1000ms);
    holder->startManualSeeking(ms(5000), 5, PlaybackRuntimeCommandReason::manualSeek);
    // Inside one throttle window: only the raw path can deliver the landing.
    player.report(ms(520));
    player.report(ms(5010));
    EXPECT_FALSE(holder->playbackRuntimeState().pendingUserSeek);
    EXPECT_EQ(current(), 5);

    // On the practice tab the raw path stays shut.
    publish({.isPracticeTabActive = true});
    clock.advance(1000ms);
    player.report(ms(5100));
    holder->startManualSeeking(ms(2000), 2, PlaybackRuntimeCommandReason::manualSeek);
    player.report(ms(2010));
    EXPECT_TRUE(holder->playbackRuntimeState().pendingUserSeek);
}

TEST_F(PipelineTest, PositionEventsAreTracedOnlyWhileSomethingIsGoingOn)
{
    QLoggingCategory::setFilterRules(QStringLiteral("velmo.learning.loop.debug=true"));
    LogCapture log;
    startLoop(*holder);
    LearningConfigPlayLoopRuntime &loop = core().playLoop;
    const PlaybackRuntimeEvent position = PlaybackRuntimePositionChanged{ms(1500), {}};
    EXPECT_FALSE(loop._shouldTracePlaybackRuntimeEvent(position));
    EXPECT_TRUE(loop._shouldTracePlaybackRuntimeEvent(PlaybackRuntimePlayingChanged{true}));
    tick(1500);
    EXPECT_TRUE(log.linesOf(QStringLiteral("velmo.learning.loop")).isEmpty());

    holder->startManualSeeking(ms(4000), 4, PlaybackRuntimeCommandReason::tapSentence);
    EXPECT_TRUE(loop._shouldTracePlaybackRuntimeEvent(position));
    tick(4010);
    const QStringList lines = log.linesOf(QStringLiteral("velmo.learning.loop"));
    QLoggingCategory::setFilterRules(QString());
    ASSERT_GE(lines.size(), 4) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("runtime:event manualSeekStarted(pos=4000,index=4,"
                                          "reason=tapSentence) before=mode=none,range=none,"
                                          "current=1,single=null,practice=false,index=1,"
                                          "pending=null"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("runtime:event positionChanged(pos=4010) "
                                                      "before=mode=none,range=none,current=4")))
        << lines.at(2).toStdString();
}

} // namespace
} // namespace velmo::testing
