// Sentence positions, time windows, segment ends, the segmented-list cache and follow scrolling.

#include "features/player/services/segmented_sentence_cache.h"
#include "features/player/services/sentence_auto_scroller.h"
#include "features/player/services/sentence_position.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;

Sentence sentence(qint64 id, double begin, double end)
{
    Sentence s;
    s.id = id;
    s.beginTime = begin;
    s.endTime = end;
    return s;
}

const QList<Sentence> kAbc{sentence(1, 0, 1000), sentence(2, 1000, 2000), sentence(3, 2500, 3000)};
const QList<Sentence> kOverlap{sentence(4, 0, 5000), sentence(5, 1000, 2000)};
constexpr int A = 0, B = 1, C = 2;

TEST(SentencePositionResolver, CurrentSentence)
{
    const SentencePositionResolver resolver;
    struct Case
    {
        const char *what;
        SentencePosition position;
        std::optional<int> current;
        int expected;
    };
    const Case cases[] = {
        {"gap after B", 2200ms, B, -1},
        {"lead-in of the current C", 2200ms, C, C},
        {"end of A moves on to B", 1999ms, A, B},
        {"no current index", 500ms, std::nullopt, A},
        {"current index outside the list", 500ms, 7, A},
        {"before every sentence", -10ms, std::nullopt, -1},
        {"after every sentence", 3000ms, C, -1},
        {"fraction of a millisecond dropped", 999'999us, std::nullopt, A},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolver.currentSentenceIndex(kAbc, c.position, c.current), c.expected) << c.what;
    EXPECT_EQ(resolver.currentSentenceIndex({}, 0ms, 0), -1);
    EXPECT_EQ(resolver.currentSentenceIndex(kOverlap, 1500ms, std::nullopt), 0);
}

TEST(SentencePositionResolver, SeekAndDragTargets)
{
    const SentencePositionResolver resolver;
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, 2200ms, false), B);
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, 3000ms, false), std::nullopt);
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, 3000ms, true), C);
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, -100ms, false), std::nullopt);
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, -100ms, true), A);
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, 0ms, false), A);
    EXPECT_EQ(resolver.seekTargetSentenceIndex(kAbc, 1000ms, false), B);
    EXPECT_EQ(resolver.seekTargetSentenceIndex({}, 0ms, true), std::nullopt);

    EXPECT_EQ(resolver.progressDragTargetSentenceIndex(kAbc, 2200ms), C);
    EXPECT_EQ(resolver.progressDragTargetSentenceIndex(kAbc, 5000ms), C);
    EXPECT_EQ(resolver.progressDragTargetSentenceIndex(kAbc, 0ms), A);
    EXPECT_EQ(resolver.progressDragTargetSentenceIndex(kAbc, -50ms), A);
    EXPECT_EQ(resolver.progressDragTargetSentenceIndex({}, 0ms), std::nullopt);

    EXPECT_EQ(resolver.seekTargetSentenceIndex(kOverlap, 1500ms, false), 0);
    EXPECT_EQ(resolver.progressDragTargetSentenceIndex(kOverlap, 1500ms), 0);
}

TEST(SentenceTimeWindowAndSegmentEnd, Boundaries)
{
    EXPECT_TRUE(SentenceTimeWindow::containsPosition(2450ms, C, kAbc));
    EXPECT_FALSE(SentenceTimeWindow::containsPosition(2449ms, C, kAbc));
    EXPECT_FALSE(SentenceTimeWindow::containsPosition(3000ms, C, kAbc));
    EXPECT_FALSE(SentenceTimeWindow::containsPosition(2600ms, 3, kAbc));
    EXPECT_FALSE(SentenceTimeWindow::containsPosition(2600ms, -1, kAbc));

    TranscriptSegment segment;
    segment.id = 9;
    segment.beginTime = 30000.7;
    segment.endTime = 60000;
    const SegmentBoundaryResolver resolver;
    EXPECT_TRUE(resolver.hasReachedEnd(segment, 59950ms));
    EXPECT_FALSE(resolver.hasReachedEnd(segment, 59'949'999us));

    const SegmentBoundaryTransition pause{9, 30000ms, 60000ms,
                                          SegmentBoundaryAction::seekBeginAndPause};
    EXPECT_EQ(resolver.resolveActiveSegmentBoundary(segment, false, true, false, 59950ms, false),
              pause);
    EXPECT_EQ(
        resolver.resolveActiveSegmentBoundary(segment, false, true, false, 60000ms, true)->action,
        SegmentBoundaryAction::seekBeginAndContinue);
    EXPECT_FALSE(
        resolver.resolveActiveSegmentBoundary(segment, false, true, false, 59000ms, false));
    EXPECT_FALSE(resolver.resolveActiveSegmentBoundary(segment, true, true, false, 60000ms, false));
    EXPECT_FALSE(resolver.resolveActiveSegmentBoundary(segment, false, true, true, 60000ms, false));
    EXPECT_FALSE(
        resolver.resolveActiveSegmentBoundary(segment, false, false, false, 60000ms, false));
    EXPECT_FALSE(
        resolver.resolveActiveSegmentBoundary(std::nullopt, false, true, false, 60000ms, false));
}

TEST(SegmentedSentenceCache, ComputesAgainOnlyWhenAnInputChanged)
{
    SegmentedSentenceCache cache;
    int computed = 0;
    const auto firstTwo = [&computed](const QList<Sentence> &sentences) {
        ++computed;
        return sentences.mid(0, 2);
    };
    const auto get = [&](const QList<Sentence> &sentences, bool isAbLoop,
                         std::optional<qint64> abEnd) {
        return cache.get(1, abEnd, firstTwo, std::nullopt, isAbLoop, false, sentences);
    };
    EXPECT_EQ(get(kAbc, true, 2).size(), 2);
    EXPECT_EQ(get(kAbc, true, 2).size(), 2);
    EXPECT_EQ(computed, 1);
    // A separate list with the same sentences is a hit as well.
    QList<Sentence> copy(kAbc.cbegin(), kAbc.cend());
    get(copy, true, 2);
    EXPECT_EQ(computed, 1);
    get(kAbc, false, 2);
    get(kAbc, false, 3);
    QList<Sentence> changed = kAbc;
    changed[2].endTime = 3100;
    get(changed, false, 3);
    EXPECT_EQ(computed, 4);
    cache.clear();
    EXPECT_TRUE(cache.isEmpty());
    get(changed, false, 3);
    EXPECT_EQ(computed, 5);
}

// A sentence list that records what it was asked to do.
class RecordingList final : public SentenceScrollList
{
public:
    bool attached = true;
    const char *failWith = nullptr;
    QStringList calls;

    bool isAttached() const override { return attached; }
    void jumpTo(int index, double alignment) override
    {
        if (failWith != nullptr)
            throw SentenceListStateError(failWith);
        calls.append(QStringLiteral("jump %1 %2").arg(index).arg(alignment));
    }
    QCoro::Task<void> animateTo(int index, double alignment,
                                std::chrono::milliseconds duration) override
    {
        if (failWith != nullptr)
            throw SentenceListStateError(failWith);
        calls.append(
            QStringLiteral("animate %1 %2 %3").arg(index).arg(alignment).arg(duration.count()));
        co_return;
    }
    QList<SentenceListItemPosition> itemPositions() const override { return {{13, 0.95}}; }
};

TEST(SentenceAutoScroller, Plans)
{
    using Mode = SentenceAutoScrollMode;
    const SentenceAutoScroller scroller;
    struct Case
    {
        const char *what;
        int index;
        std::optional<double> edge;
        int last;
        int count;
        bool wide;
        std::optional<SentenceAutoScrollPlan> plan;
    };
    const Case cases[] = {
        {"near animates", 13, std::nullopt, 10, 100, false, {{13, 0.15, Mode::animate, 450ms}}},
        {"far jumps", 16, std::nullopt, 10, 100, false, {{16, 0.15, Mode::jump, 450ms}}},
        {"edge 0.95", 13, 0.95, 10, 100, false, {{13, 0.15, Mode::animate, 800ms}}},
        {"edge 0.2", 13, 0.2, 10, 100, false, {{13, 0.15, Mode::animate, 390ms}}},
        {"target 1 at the top", 1, std::nullopt, -1, 100, false, {{1, 0, Mode::animate, 450ms}}},
        {"target 2", 2, std::nullopt, -1, 100, false, {{2, 0.15, Mode::animate, 450ms}}},
        {"clamped to the last item",
         500,
         std::nullopt,
         10,
         100,
         false,
         {{99, 0.15, Mode::jump, 450ms}}},
        {"already there", 10, std::nullopt, 10, 100, false, std::nullopt},
        {"no index", -1, std::nullopt, 10, 100, false, std::nullopt},
        {"empty list", 3, std::nullopt, 10, 0, false, std::nullopt},
        {"wide, far, no edge", 40, std::nullopt, 10, 100, true, {{40, 0.08, Mode::jump, 450ms}}},
        {"wide, edge visible in the upper half", 40, 0.3, 10, 100, true, std::nullopt},
        {"wide, edge at the top", 40, 0.0, 10, 100, true, std::nullopt},
        {"wide, edge in the lower half",
         40,
         0.5,
         10,
         100,
         true,
         {{40, 0.08, Mode::animate, 686ms}}},
        {"wide, edge above the list", 40, -0.2, 10, 100, true, {{40, 0.08, Mode::animate, 574ms}}},
        {"wide, target 1", 1, 0.9, 20, 100, true, {{1, 0, Mode::animate, 800ms}}},
        {"wide without a last index", 40, 0.3, -1, 100, true, {{40, 0.08, Mode::jump, 526ms}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scroller.resolvePlan(true, c.index, c.edge, true, c.last, c.count, c.wide),
                  c.plan)
            << c.what;
    EXPECT_FALSE(scroller.resolvePlan(false, 13, std::nullopt, true, 10, 100));
    EXPECT_FALSE(scroller.resolvePlan(true, 13, std::nullopt, false, 10, 100));
}

TEST(SentenceAutoScroller, ScrollsThroughTheList)
{
    const SentenceAutoScroller scroller;
    RecordingList list;
    bool closed = false;
    const auto isClosed = [&closed] { return closed; };
    const auto scroll = [&](int index, int last) {
        return testing::awaitTask(scroller.scrollToCurrentSentence(
            true, &list, index, sentenceLeadingEdge(&list, index), isClosed, last, 100));
    };
    EXPECT_EQ(scroll(13, 10), 13);
    EXPECT_EQ(scroll(40, 10), 40);
    EXPECT_EQ(list.calls,
              (QStringList{QStringLiteral("animate 13 0.15 800"), QStringLiteral("jump 40 0.15")}));
    closed = true;
    EXPECT_EQ(scroll(41, 10), std::nullopt);
    closed = false;
    list.failWith = "No element found";
    EXPECT_EQ(scroll(12, 10), std::nullopt);
    EXPECT_EQ(scroll(50, 10), std::nullopt);
    list.failWith = "disposed";
    EXPECT_THROW(scroll(12, 10), SentenceListStateError);
    EXPECT_THROW(scroller.jumpToSentence(&list, 5), SentenceListStateError);
    list.failWith = "No element";
    scroller.jumpToSentence(&list, 5);
    list.failWith = nullptr;
    list.calls.clear();
    scroller.jumpToSentence(&list, 1);
    scroller.jumpToSentence(&list, 5, true);
    list.attached = false;
    scroller.jumpToSentence(&list, 6);
    scroller.jumpToSentence(nullptr, 6);
    EXPECT_EQ(scroll(12, 10), std::nullopt);
    EXPECT_EQ(list.calls, (QStringList{QStringLiteral("jump 1 0"), QStringLiteral("jump 5 0.08")}));
    EXPECT_EQ(testing::awaitTask(scroller.scrollToCurrentSentence(true, nullptr, 3, std::nullopt,
                                                                  isClosed, -1, 100)),
              std::nullopt);
}

} // namespace
} // namespace velmo
