// Hidden-content ranges, landing after them, and the sentence-to-block layout.

#include "features/player/services/content_block_skip.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Range = HiddenContentRange;

TranscriptContentBlock block(qint64 id, double begin, double end, bool hidden,
                             qint64 beginSentenceId = 0)
{
    TranscriptContentBlock b;
    b.id = id;
    b.beginTime = begin;
    b.endTime = end;
    b.hidden = hidden;
    b.beginSentenceId = beginSentenceId;
    return b;
}

QList<Sentence> sentencesAt(std::initializer_list<double> begins)
{
    QList<Sentence> sentences;
    qint64 id = 100;
    for (const double begin : begins) {
        Sentence s;
        s.id = id++;
        s.beginTime = begin;
        s.endTime = begin + 500;
        sentences.append(s);
    }
    return sentences;
}

const QList<TranscriptContentBlock> kBlocks{
    block(1, 0, 10000, false),     block(2, 10000, 20000, true), block(3, 19000, 25000, true),
    block(4, 25000, 30000, false), block(5, 31000, 32000, true),
};

TEST(ContentBlockSkip, MergesHiddenBlocksAndEmptyGaps)
{
    struct Case
    {
        const char *what;
        QList<Sentence> sentences;
        QList<Range> ranges;
    };
    const Case cases[] = {
        {"no sentences", {}, {{2, 10000, 25000}, {5, 31000, 32000}}},
        {"a sentence in the gap",
         sentencesAt({0, 26000, 33000}),
         {{2, 10000, 25000}, {5, 31000, 32000}}},
        {"an empty gap", sentencesAt({0, 33000}), {{2, 10000, 32000}}},
        {"a loaded window before the gap",
         sentencesAt({5000, 6000}),
         {{2, 10000, 25000}, {5, 31000, 32000}}},
        {"a loaded window after the gap's start",
         sentencesAt({26000, 40000}),
         {{2, 10000, 25000}, {5, 31000, 32000}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContentBlockSkip::mergeHiddenRanges(kBlocks, c.sentences), c.ranges) << c.what;

    EXPECT_TRUE(ContentBlockSkip::mergeHiddenRanges({}, sentencesAt({0})).isEmpty());
    // A block inside the open range is absorbed; touching blocks join.
    EXPECT_EQ(ContentBlockSkip::mergeHiddenRanges(
                  {block(7, 0, 100, true), block(8, 20, 50, true), block(9, 100, 150, true)}),
              (QList<Range>{{7, 0, 150}}));
    // Several empty gaps in a row join into one range.
    EXPECT_EQ(
        ContentBlockSkip::mergeHiddenRanges({block(1, 100, 200, true), block(2, 300, 400, true),
                                             block(3, 500, 600, true), block(4, 700, 800, true)},
                                            sentencesAt({0, 450, 900})),
        (QList<Range>{{1, 100, 400}, {3, 500, 800}}));
}

TEST(ContentBlockSkip, RangesAroundPositionsAndLandings)
{
    const QList<Range> ranges = ContentBlockSkip::mergeHiddenRanges(kBlocks);
    EXPECT_FALSE(ContentBlockSkip::rangeContaining(ranges, 25000ms));
    EXPECT_EQ(ContentBlockSkip::rangeContaining(ranges, 10000ms), (Range{2, 10000, 25000}));
    // Whole milliseconds: 9999.9 ms is still before the range.
    EXPECT_FALSE(ContentBlockSkip::rangeContaining(ranges, 9'999'900us));
    EXPECT_FALSE(ContentBlockSkip::rangeContaining({}, 10000ms));

    const QList<Sentence> sentences = sentencesAt({0, 12000, 26000});
    EXPECT_EQ(ContentBlockSkip::resolve(ranges, 12000ms, sentences), 26000ms);
    EXPECT_EQ(ContentBlockSkip::resolve(ranges, 12000ms, sentencesAt({0, 12000})), 25050ms);
    EXPECT_EQ(ContentBlockSkip::resolve(ranges, 12000ms, {}), 25050ms);
    EXPECT_FALSE(ContentBlockSkip::resolve(ranges, 26000ms, sentences));
    // The sentence after the range is hidden itself: land past the range's end.
    EXPECT_EQ(ContentBlockSkip::resolve(ranges, 12000ms, sentencesAt({0, 31500})), 25050ms);

    EXPECT_TRUE(ContentBlockSkip::isSentenceHidden(ranges, sentencesAt({9999.5}).constFirst()));
    EXPECT_FALSE(ContentBlockSkip::isSentenceHidden(ranges, sentencesAt({9999.4}).constFirst()));

    const QList<Sentence> walk = sentencesAt({0, 11000, 15000, 26000, 31500});
    EXPECT_EQ(ContentBlockSkip::nextPlayableSentenceIndex(1, 0, ranges, walk), 3);
    EXPECT_EQ(ContentBlockSkip::nextPlayableSentenceIndex(-1, 3, ranges, walk), 0);
    EXPECT_FALSE(ContentBlockSkip::nextPlayableSentenceIndex(1, 3, ranges, walk));
    EXPECT_FALSE(ContentBlockSkip::nextPlayableSentenceIndex(-1, 0, ranges, walk));
    EXPECT_FALSE(ContentBlockSkip::nextPlayableSentenceIndex(1, 0, ranges, {}));
}

TEST(ContentBlockSkip, TrackSegments)
{
    const QList<Range> ranges = ContentBlockSkip::mergeHiddenRanges(kBlocks);
    EXPECT_EQ(ContentBlockSkip::normalizedTrackSegments(ranges, 0, 50000),
              (QList<QPair<double, double>>{{0.2, 0.5}, {0.62, 0.64}}));
    EXPECT_TRUE(ContentBlockSkip::normalizedTrackSegments(ranges, 100, 100).isEmpty());
    EXPECT_TRUE(ContentBlockSkip::normalizedTrackSegments({}, 0, 100).isEmpty());
    // Cut to the track; a range outside it is dropped.
    EXPECT_EQ(ContentBlockSkip::normalizedTrackSegments(ranges, 20000, 30000),
              (QList<QPair<double, double>>{{0.0, 0.5}}));
}

TEST(ContentBlockLayout, SentencesBelongToTheLastBlockBegunBeforeThem)
{
    QList<Sentence> sentences = sentencesAt({-100, 0, 10000, 10000, 27000, 40000});
    // Sentence ids 100 ... 105; block 2 begins at 10000 with sentence 103.
    QList<TranscriptContentBlock> blocks = kBlocks;
    blocks[1].beginSentenceId = 103;
    const ContentBlockLayout layout = ContentBlockLayout::resolve(blocks, sentences);
    EXPECT_EQ(layout.blockIndexes(), (QList<int>{-1, 0, 0, 1, 3, 4}));
    EXPECT_FALSE(layout.blockAt(0));
    EXPECT_EQ(layout.blockAt(3)->id, 2);
    EXPECT_TRUE(layout.isHiddenAt(3));
    EXPECT_FALSE(layout.isHiddenAt(2));
    EXPECT_TRUE(layout.isHiddenAt(5));
    EXPECT_FALSE(layout.isHiddenAt(6));
    EXPECT_FALSE(layout.isHiddenAt(-1));

    EXPECT_TRUE(ContentBlockLayout::resolve({}, sentences).blockIndexes().isEmpty());
    EXPECT_TRUE(ContentBlockLayout::resolve(blocks, {}).blocks().isEmpty());
    EXPECT_FALSE(ContentBlockLayout::empty().blockAt(0));
}

} // namespace
} // namespace velmo
