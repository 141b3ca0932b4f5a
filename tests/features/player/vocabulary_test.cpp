// The runtime's values: adapter facts, range keys, id drawing, the holder's arrival test,
// loop-policy normalisation, diagnostic texts and cheap copies.

#include "features/player/play_loop/seek_transaction.h"
#include "features/player/playback_runtime/playback_adapter_fact.h"
#include "features/player/playback_runtime/playback_runtime_internal.h"
#include "runtime_test_support.h"

namespace velmo::runtime_test {
namespace {

using namespace std::chrono_literals;

TEST(PlaybackAdapterFact, TranslatesToEventsWithoutAClockReading)
{
    EXPECT_EQ(
        playbackRuntimeEventFromAdapterFact(PlaybackAdapterPositionChanged{1500ms}),
        std::optional<PlaybackRuntimeEvent>(PlaybackRuntimePositionChanged{1500ms, std::nullopt}));
    EXPECT_EQ(playbackRuntimeEventFromAdapterFact(PlaybackAdapterPlayingChanged{true}),
              std::optional<PlaybackRuntimeEvent>(PlaybackRuntimePlayingChanged{true}));
    EXPECT_EQ(playbackRuntimeEventFromAdapterFact(PlaybackAdapterCompletedChanged{true}),
              std::optional<PlaybackRuntimeEvent>(PlaybackRuntimeCompleted{}));
    EXPECT_EQ(playbackRuntimeEventFromAdapterFact(PlaybackAdapterCompletedChanged{false}),
              std::nullopt);

    // Reducing a converted position after a landed seek opens no settle window.
    const PlaybackRuntimeState seeking = with(transcriptState(0), [](auto &s) {
        s.pendingUserSeek = seekTx(tx(1), 5500ms, Reason::manualSeek, 5);
    });
    const auto event = playbackRuntimeEventFromAdapterFact(PlaybackAdapterPositionChanged{5600ms});
    const PlaybackRuntimeDecision decision = reducePlaybackRuntime(seeking, *event);
    EXPECT_EQ(decision.state.currentSentenceIndex, 5);
    EXPECT_EQ(decision.state.settle, std::nullopt);
}

TEST(PlaybackRuntimeRange, KeysIgnoreOptionalFieldsAndUseWholeMilliseconds)
{
    EXPECT_EQ(PlaybackRuntimeRange(RuntimeSentenceRange{4, 100ms, std::nullopt}).key(),
              QStringLiteral("sentence:4"));
    EXPECT_EQ(PlaybackRuntimeRange(RuntimeSentenceRange{4, std::nullopt, 900ms}).key(),
              QStringLiteral("sentence:4"));
    EXPECT_EQ(PlaybackRuntimeRange(RuntimeWordRange{4, 1ms, 2ms, QStringLiteral("w-9")}).key(),
              QStringLiteral("word:w-9"));
    EXPECT_EQ(PlaybackRuntimeRange(RuntimeAbRange{1'234'567us, 2'000'999us}).key(),
              QStringLiteral("ab:1234:2000"));
}

TEST(RuntimeIds, ComeFromTheNextGenerationAndOnlyStepsThatUseThemAdvanceIt)
{
    PlaybackRuntimeState state = transcriptState(0);
    state.nextGeneration = 7;
    const runtime_detail::RuntimeIds ids = runtime_detail::RuntimeIds::next(state);
    EXPECT_EQ(ids.generation, 8);
    EXPECT_EQ(ids.transactionId, QStringLiteral("runtime:tx:8"));
    EXPECT_EQ(ids.occurrenceId, QStringLiteral("runtime:occ:8"));
    EXPECT_EQ(ids.transientId, QStringLiteral("runtime:transient:8"));

    const PlaybackRuntimeDecision seek = reducePlaybackRuntime(
        state, PlaybackRuntimeManualSeekStarted{2500ms, 2, Reason::manualSeek, std::nullopt});
    EXPECT_EQ(seek.state.nextGeneration, 8);
    EXPECT_EQ(seek.state.pendingUserSeek->id, QStringLiteral("runtime:tx:8"));
    EXPECT_EQ(
        reducePlaybackRuntime(state, PlaybackRuntimePlayingChanged{false}).state.nextGeneration, 7);
}

TEST(ArrivalCondition, NearPositionHoldsWithin250WholeMilliseconds)
{
    const ArrivalCondition arrival = ArrivalCondition::nearPosition(10'000ms);
    EXPECT_TRUE(arrival.isSatisfiedBy(9'750ms));
    EXPECT_TRUE(arrival.isSatisfiedBy(10'250ms));
    EXPECT_TRUE(arrival.isSatisfiedBy(10'250'999us)); // the fraction is cut off
    EXPECT_FALSE(arrival.isSatisfiedBy(10'251ms));
    EXPECT_FALSE(arrival.isSatisfiedBy(9'749ms));

    const SeekTransaction transaction{SeekInitiator::manual, arrival, false};
    EXPECT_EQ(
        toString(transaction),
        QStringLiteral(
            "SeekTransaction(initiator: manual, arrival: ArrivalCondition.nearPosition(target: "
            "0:00:10.000000, tolerance: 0:00:00.250000), requirePlaying: false)"));
}

TEST(PlaybackRuntimeCommand, ComparesByEveryFieldIncludingMetadata)
{
    const PlaybackRuntimeCommand seek =
        seekTo(1s, meta(Reason::tapSentence, tx(1)), 1, After::keep);
    EXPECT_EQ(seek, seekTo(1s, meta(Reason::tapSentence, tx(1)), 1, After::keep));
    EXPECT_NE(seek, seekTo(1s, meta(Reason::tapSentence, tx(2)), 1, After::keep));
    EXPECT_NE(seek, seekTo(1s, meta(Reason::manualSeek, tx(1)), 1, After::keep));
    EXPECT_NE(PlaybackRuntimeCommand(PlaybackRuntimePlayCommand{meta(Reason::tapSentence)}),
              PlaybackRuntimeCommand(PlaybackRuntimePauseCommand{meta(Reason::tapSentence)}));
}

TEST(LoopPolicyConfig, NormalisingDropsProgressOnly)
{
    const RuntimeAbLoop ab{1s, 2s, 3, 4};
    struct Case
    {
        RuntimeLoopPolicy policy;
        RuntimeLoopPolicy normalized;
    };
    const Case cases[] = {
        {RuntimeNoneLoop{}, RuntimeNoneLoop{}},
        {RuntimeFullLoop{5, 2}, RuntimeFullLoop{0, 2}},
        {ab, RuntimeAbLoop{1s, 2s, 0, 4}},
        {RuntimeSegmentLoop{std::nullopt, 2s, 3, std::nullopt},
         RuntimeSegmentLoop{std::nullopt, 2s, 0, std::nullopt}},
        {single(3, 2, 5), single(std::nullopt, 0, 5)},
        {single(3, 2, 5, ab), single(std::nullopt, 0, 5, RuntimeAbLoop{1s, 2s, 0, 4})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(normalizedRuntimeLoopConfig(c.policy), c.normalized)
            << toString(c.policy).toStdString();
}

TEST(LoopPolicyConfig, ProgressIsCarriedBetweenPoliciesOfTheSameKind)
{
    struct Case
    {
        RuntimeLoopPolicy next;
        RuntimeLoopPolicy previous;
        RuntimeLoopPolicy expected;
    };
    const Case cases[] = {
        {RuntimeFullLoop{0, 3}, RuntimeFullLoop{2, 5}, RuntimeFullLoop{2, 3}},
        {RuntimeAbLoop{1s, 2s, 0, 3}, RuntimeAbLoop{5s, 6s, 2, 3}, RuntimeAbLoop{1s, 2s, 2, 3}},
        {RuntimeSegmentLoop{1s, 2s, 0, 3}, RuntimeSegmentLoop{1s, 2s, 1, 3},
         RuntimeSegmentLoop{1s, 2s, 1, 3}},
        // Different kinds carry nothing, also A-B and segment loops with the same fields.
        {RuntimeSegmentLoop{1s, 2s, 0, 3}, RuntimeAbLoop{1s, 2s, 1, 3},
         RuntimeSegmentLoop{1s, 2s, 0, 3}},
        {RuntimeFullLoop{0, 3}, single(1, 2, 3), RuntimeFullLoop{0, 3}},
        // A single-sentence loop keeps its own sentence and target, takes the count, and merges
        // the enclosing ranges only when both have one.
        {single(4, 0, 3), single(1, 2, 5), single(4, 2, 3)},
        {single(4, 0, 3, RuntimeFullLoop{0, 2}), single(1, 2, 3, RuntimeFullLoop{1, 2}),
         single(4, 2, 3, RuntimeFullLoop{1, 2})},
        {single(4, 0, 3, RuntimeFullLoop{0, 2}), single(1, 2, 3),
         single(4, 2, 3, RuntimeFullLoop{0, 2})},
        {single(4, 0, 3), single(1, 2, 3, RuntimeFullLoop{1, 2}), single(4, 2, 3)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runtimeLoopPolicyWithProgressFrom(c.next, c.previous), c.expected)
            << toString(c.next).toStdString() << " from " << toString(c.previous).toStdString();
}

TEST(PlaybackRuntimeText, RendersRecordsAsPrefixAndNamedFields)
{
    EXPECT_EQ(toString(RuntimeLoopPolicy()), QStringLiteral("RuntimeLoopPolicy.none()"));
    EXPECT_EQ(
        toString(RuntimeLoopPolicy(single(2, 1, std::nullopt, RuntimeFullLoop{0, 2}))),
        QStringLiteral(
            "RuntimeLoopPolicy.singleSentence(sentenceIndex: 2, playedCount: 1, targetCount: null, "
            "range: RuntimeLoopPolicy.full(playedCount: 0, targetCount: 2))"));
    EXPECT_EQ(toString(PlaybackRuntimeEvent(PlaybackRuntimeCompleted{})),
              QStringLiteral("PlaybackRuntimeEvent.completed()"));
    EXPECT_EQ(
        toString(position(61'500ms, 12)),
        QStringLiteral(
            "PlaybackRuntimeEvent.positionChanged(position: 0:01:01.500000, monotonicMs: 12)"));
    EXPECT_EQ(
        toString(PlaybackRuntimeCommand(PlaybackRuntimePauseCommand{meta(Reason::mediaCompleted)})),
        QStringLiteral(
            "PlaybackRuntimeCommand.pause(metadata: PlaybackCommandMetadata(reason: "
            "mediaCompleted, "
            "transactionId: null, occurrenceId: null, effectKey: null, sourceEventId: null))"));
    EXPECT_TRUE(
        toString(PlaybackRuntimeState())
            .startsWith(QStringLiteral("PlaybackRuntimeState(runtimeSessionId: runtime, context: "
                                       "transcript, currentSentenceIndex: null, ")));
}

TEST(PlaybackRuntimeText, StateListsEveryFieldWithSetsInOrder)
{
    PlaybackRuntimeState state(QStringLiteral("s"), PlaybackRuntimeContext::sentencePractice);
    state.currentSentenceIndex = 1;
    state.loopPolicy = RuntimeAbLoop{std::nullopt, 2s, 1, 4};
    state.pendingUserSeek = seekTx(tx(2, "s"), 1500ms, Reason::tapSentence, 1,
                                   RuntimeSentenceRange{1, 1s, std::nullopt}, occ(2, "s"));
    state.settle = RuntimeSettleWindow{120, 1'000'250us, std::nullopt};
    state.completedOccurrenceIds = {occ(10, "s"), occ(9, "s"), QStringLiteral("S")};
    state.processedEffectKeys = {QStringLiteral("b"), QStringLiteral("a")};
    state.nextGeneration = 2;
    state.loadedSentenceRanges = {{0ms, 1s, 0}, {1s, 2s, 1}};
    EXPECT_EQ(
        toString(state),
        QStringLiteral(
            "PlaybackRuntimeState(runtimeSessionId: s, context: sentencePractice, "
            "currentSentenceIndex: 1, loopPolicy: RuntimeLoopPolicy.abLoop(begin: null, end: "
            "0:00:02.000000, playedCount: 1, targetCount: 4), pendingUserSeek: "
            "RuntimeSeekTransaction(id: s:tx:2, targetPosition: 0:00:01.500000, reason: "
            "tapSentence, targetIndex: 1, targetRange: PlaybackRuntimeRange.sentence("
            "sentenceIndex: 1, begin: 0:00:01.000000, end: null), occurrenceId: s:occ:2), "
            "pendingLoopSeek: null, pendingCompletionSeek: null, activeTransientRangeSession: "
            "null, settle: RuntimeSettleWindow(settleUntilMonotonicMs: 120, minPosition: "
            "0:00:01.000250, sentenceIndex: null), currentOccurrenceId: null, "
            "completedOccurrenceIds: {S, s:occ:10, s:occ:9}, processedEffectKeys: {a, b}, "
            "nextGeneration: 2, isPlaying: false, loadedSentenceRanges: [(begin: "
            "0:00:00.000000, end: 0:00:01.000000, index: 0), (begin: 0:00:01.000000, end: "
            "0:00:02.000000, index: 1)])"));
}

TEST(PlaybackRuntimeState, PositionTicksShareTheSentenceListAndTheSets)
{
    PlaybackRuntimeState state = transcriptState(0);
    state.completedOccurrenceIds = {occ(1)};
    state.processedEffectKeys = {QStringLiteral("key")};
    const PlaybackRuntimeDecision moved = reducePlaybackRuntime(state, position(1500ms, 1));
    ASSERT_EQ(moved.state.currentSentenceIndex, 1);
    EXPECT_EQ(moved.state.loadedSentenceRanges.constData(), state.loadedSentenceRanges.constData());
    EXPECT_FALSE(state.completedOccurrenceIds.isDetached());
    EXPECT_FALSE(state.processedEffectKeys.isDetached());

    // Growing a set in a later state leaves the earlier one as it was.
    const PlaybackRuntimeDecision tapped =
        reducePlaybackRuntime(moved.state, PlaybackRuntimeTapSentence{3, 3500ms, std::nullopt});
    EXPECT_EQ(tapped.state.processedEffectKeys.size(), 2);
    EXPECT_EQ(moved.state.processedEffectKeys.size(), 1);
}

} // namespace
} // namespace velmo::runtime_test
