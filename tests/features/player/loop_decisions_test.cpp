// The three loop decisions, walked through every count of small targets.

#include "features/player/play_loop/modes/ab_loop.h"
#include "features/player/play_loop/modes/full_loop.h"
#include "features/player/play_loop/modes/single_sentence_loop.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace velmo {
namespace {

// Each end of a whole-media or segment loop, starting at count 0, as "restart:<count>" or
// "stop:<count>", for two rounds.
std::string walkFullLoop(std::optional<int> target, int ends)
{
    FullLoopState state{0, target};
    std::string trace;
    for (int end = 0; end < ends; ++end) {
        const FullLoopTransition transition = decideFullLoopCompletion(state);
        EXPECT_EQ(transition.next.targetCount, target);
        trace += (transition.shouldRestart ? "restart:" : "stop:") +
                 std::to_string(transition.next.playedCount) + ' ';
        state = transition.next;
    }
    return trace;
}

TEST(FullLoopDecision, RestartsUntilTheTargetThenStartsCountingAgain)
{
    EXPECT_EQ(walkFullLoop(std::nullopt, 4), "restart:1 restart:2 restart:3 restart:4 ");
    EXPECT_EQ(walkFullLoop(1, 3), "stop:0 stop:0 stop:0 ");
    EXPECT_EQ(walkFullLoop(2, 4), "restart:1 stop:0 restart:1 stop:0 ");
    EXPECT_EQ(walkFullLoop(3, 6), "restart:1 restart:2 stop:0 restart:1 restart:2 stop:0 ");
    EXPECT_EQ(walkFullLoop(4, 4), "restart:1 restart:2 restart:3 stop:0 ");
}

std::string walkAbLoop(std::optional<int> target, int playedCount, int ends)
{
    AbLoopState state{playedCount, target};
    std::string trace;
    for (int end = 0; end < ends; ++end) {
        const AbLoopTransition transition = decideAbLoopReachedEnd(state);
        EXPECT_EQ(transition.next.targetCount, target);
        trace += std::string(transition.shouldPause ? "pause:" : "play:") +
                 std::to_string(transition.next.playedCount) +
                 (transition.persistCount ? "+save " : " ");
        state = transition.next;
    }
    return trace;
}

TEST(AbLoopDecision, UnlimitedKeepsItsCountAndCountedPausesAtTheTarget)
{
    EXPECT_EQ(walkAbLoop(std::nullopt, 0, 3), "play:0 play:0 play:0 ");
    EXPECT_EQ(walkAbLoop(std::nullopt, 5, 2), "play:5 play:5 ");
    EXPECT_EQ(walkAbLoop(1, 0, 2), "pause:0+save pause:0+save ");
    EXPECT_EQ(walkAbLoop(2, 0, 4), "play:1+save pause:0+save play:1+save pause:0+save ");
    EXPECT_EQ(walkAbLoop(3, 0, 3), "play:1+save play:2+save pause:0+save ");
    // A count restored past a lowered target ends the round at once.
    EXPECT_EQ(walkAbLoop(2, 5, 1), "pause:0+save ");
}

TEST(SingleSentenceLoopDecision, EverySentenceFromTheStartPlaysTargetTimesThenStops)
{
    for (int count = 1; count <= 4; ++count) {
        for (int target = 1; target <= 3; ++target) {
            for (int start = 0; start < count; ++start) {
                SCOPED_TRACE("sentences " + std::to_string(count) + ", target " +
                             std::to_string(target) + ", start " + std::to_string(start));
                std::vector<int> plays(count, 0);
                SingleSentenceLoopState state{start, 0, target};
                for (int guard = 0; guard < 100; ++guard) {
                    ++plays[state.sentenceIndex];
                    const SingleSentenceLoopTransition transition =
                        decideSingleSentenceLoopEnd(state, count);
                    EXPECT_TRUE(transition.persistState);
                    EXPECT_EQ(transition.next.targetCount, target);
                    if (transition.isRepeat()) {
                        EXPECT_EQ(transition.next.sentenceIndex, state.sentenceIndex);
                        EXPECT_EQ(transition.next.playedCount, state.playedCount + 1);
                    } else if (transition.isAdvance()) {
                        EXPECT_EQ(transition.next.sentenceIndex, state.sentenceIndex + 1);
                        EXPECT_EQ(transition.next.playedCount, 0);
                    } else {
                        EXPECT_EQ(transition.next, (SingleSentenceLoopState{count - 1, 0, target}));
                        break;
                    }
                    // With target 1 a sentence is never repeated.
                    if (target == 1) {
                        EXPECT_FALSE(transition.isRepeat());
                    }
                    state = transition.next;
                }
                for (int index = 0; index < count; ++index)
                    EXPECT_EQ(plays[index], index < start ? 0 : target) << "sentence " << index;
            }
        }
    }
}

TEST(SingleSentenceLoopDecision, UnlimitedRepeatsTheSameStateAndOutOfRangeStops)
{
    const SingleSentenceLoopState unlimited{2, 4, std::nullopt};
    const SingleSentenceLoopTransition repeat = decideSingleSentenceLoopEnd(unlimited, 3);
    EXPECT_EQ(repeat, (SingleSentenceLoopTransition{unlimited, false, SingleSentenceLoopRepeat{}}));

    // No sentences loaded, or an index before the list: nothing to advance to.
    EXPECT_TRUE(decideSingleSentenceLoopEnd({0, 0, 1}, 0).isStop());
    EXPECT_TRUE(decideSingleSentenceLoopEnd({-2, 0, 1}, 5).isStop());
    EXPECT_EQ(decideSingleSentenceLoopEnd({-2, 0, 1}, 5).next, (SingleSentenceLoopState{-2, 0, 1}));
    // Index -1 advances to the first sentence.
    EXPECT_EQ(decideSingleSentenceLoopEnd({-1, 0, 1}, 5).next, (SingleSentenceLoopState{0, 0, 1}));
}

// Counts at and just below the largest int decide as an ordinary large count does, and a count
// that would pass the largest int stays there. Each table puts an ordinary row beside the rows at
// the limit.
constexpr int kMaxCount = std::numeric_limits<int>::max();

TEST(LoopCountLimit, FullLoopDecidesAsForALargeCount)
{
    struct Row
    {
        int played;
        std::optional<int> target;
        FullLoopTransition expected;
    };
    const Row rows[] = {
        {1000, std::nullopt, {{1001, std::nullopt}, true}},
        {kMaxCount - 1, std::nullopt, {{kMaxCount, std::nullopt}, true}},
        {kMaxCount, std::nullopt, {{kMaxCount, std::nullopt}, true}},
        {1000, 5, {{0, 5}, false}},
        {kMaxCount, 5, {{0, 5}, false}},
        {kMaxCount - 2, kMaxCount, {{kMaxCount - 1, kMaxCount}, true}},
        {kMaxCount - 1, kMaxCount, {{0, kMaxCount}, false}},
        {kMaxCount, kMaxCount, {{0, kMaxCount}, false}},
    };
    for (const Row &row : rows) {
        const FullLoopState state{row.played, row.target};
        SCOPED_TRACE(toString(state).toStdString());
        EXPECT_EQ(decideFullLoopCompletion(state), row.expected);
    }
}

TEST(LoopCountLimit, AbLoopDecidesAsForALargeCount)
{
    struct Row
    {
        int played;
        std::optional<int> target;
        AbLoopTransition expected;
    };
    const Row rows[] = {
        {kMaxCount, std::nullopt, {{kMaxCount, std::nullopt}, false, false}},
        {1000, 5, {{0, 5}, true, true}},
        {kMaxCount - 1, 5, {{0, 5}, true, true}},
        {kMaxCount, 5, {{0, 5}, true, true}},
        {kMaxCount - 2, kMaxCount, {{kMaxCount - 1, kMaxCount}, true, false}},
        {kMaxCount - 1, kMaxCount, {{0, kMaxCount}, true, true}},
        {kMaxCount, kMaxCount, {{0, kMaxCount}, true, true}},
    };
    for (const Row &row : rows) {
        const AbLoopState state{row.played, row.target};
        SCOPED_TRACE(toString(state).toStdString());
        EXPECT_EQ(decideAbLoopReachedEnd(state), row.expected);
    }
}

TEST(LoopCountLimit, SingleSentenceLoopDecidesAsForALargeCount)
{
    struct Row
    {
        SingleSentenceLoopState state;
        SingleSentenceLoopTransition expected;
    };
    const Row rows[] = {
        {{3, kMaxCount, std::nullopt},
         {{3, kMaxCount, std::nullopt}, false, SingleSentenceLoopRepeat{}}},
        {{3, 1000, 5}, {{4, 0, 5}, true, SingleSentenceLoopAdvance{}}},
        {{3, kMaxCount - 1, 5}, {{4, 0, 5}, true, SingleSentenceLoopAdvance{}}},
        {{3, kMaxCount, 5}, {{4, 0, 5}, true, SingleSentenceLoopAdvance{}}},
        {{7, kMaxCount, 5}, {{7, 0, 5}, true, SingleSentenceLoopStop{}}},
        {{3, kMaxCount - 2, kMaxCount},
         {{3, kMaxCount - 1, kMaxCount}, true, SingleSentenceLoopRepeat{}}},
        {{3, kMaxCount - 1, kMaxCount}, {{4, 0, kMaxCount}, true, SingleSentenceLoopAdvance{}}},
        {{7, kMaxCount, kMaxCount}, {{7, 0, kMaxCount}, true, SingleSentenceLoopStop{}}},
        // A sentence index at the limit has no sentence after it.
        {{1000, 0, 1}, {{1000, 0, 1}, true, SingleSentenceLoopStop{}}},
        {{kMaxCount, 0, 1}, {{kMaxCount, 0, 1}, true, SingleSentenceLoopStop{}}},
        {{kMaxCount, kMaxCount, kMaxCount},
         {{kMaxCount, 0, kMaxCount}, true, SingleSentenceLoopStop{}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.state).toStdString());
        EXPECT_EQ(decideSingleSentenceLoopEnd(row.state, 8), row.expected);
    }
}

TEST(LoopDecisionText, RendersFieldsInOrder)
{
    EXPECT_EQ(toString(decideSingleSentenceLoopEnd({1, 0, 2}, 3)),
              QStringLiteral(
                  "SingleSentenceLoopTransition(next: SingleSentenceLoopState(sentenceIndex: 1, "
                  "playedCount: 1, targetCount: 2), persistState: true, action: "
                  "SingleSentenceLoopAction.repeat())"));
    EXPECT_EQ(
        toString(decideFullLoopCompletion({0, std::nullopt})),
        QStringLiteral("FullLoopTransition(next: FullLoopState(playedCount: 1, targetCount: null), "
                       "shouldRestart: true)"));
}

} // namespace
} // namespace velmo
