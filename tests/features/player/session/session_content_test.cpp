// The media session's pure rules: opening and resume positions, sentence merging and
// replacement, the local window of a transcript carrying its sentences, the loaded-target test,
// and the state records' equality.

#include "features/player/cubit/ruvuziz_uviruv_content.h"
#include "features/player/cubit/ruvuziz_uviruv_state.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace velmo;

namespace {

Sentence timedSentence(qint64 id, double begin, double end, QString text = {})
{
    Sentence s;
    s.id = id;
    s.beginTime = begin;
    s.endTime = end;
    s.text = std::move(text);
    return s;
}

QList<qint64> ids(const QList<Sentence> &list)
{
    QList<qint64> result;
    for (const Sentence &s : list)
        result.append(s.id);
    return result;
}

Transcript transcriptWith(std::optional<qint64> rangeStartMs, std::optional<qint64> progress)
{
    Transcript transcript;
    transcript.id = 9;
    if (rangeStartMs) {
        TranscriptionRange range;
        range.startMs = *rangeStartMs;
        range.endMs = *rangeStartMs + 60000;
        transcript.transcriptionRange = range;
    }
    if (progress) {
        PlayProgress play;
        play.position = *progress;
        transcript.playProgress = play;
    }
    return transcript;
}

TEST(SessionPositions, InitialRangePosition)
{
    struct Case
    {
        std::optional<qint64> rangeStart, progress, local;
        std::optional<std::chrono::milliseconds> expected;
    };
    const Case cases[] = {
        {90000, std::nullopt, std::nullopt, 90000ms},
        {0, std::nullopt, std::nullopt, std::nullopt},
        {90000, 300, std::nullopt, std::nullopt},
        {90000, std::nullopt, 0, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(initialRangePosition(transcriptWith(c.rangeStart, c.progress), c.local),
                  c.expected);
}

TEST(SessionPositions, ResumePosition)
{
    struct Case
    {
        std::optional<qint64> rangeStart, progress, local;
        qint64 expected;
    };
    const Case cases[] = {
        {std::nullopt, 300, 0, 0},
        {std::nullopt, 300, std::nullopt, 300},
        {61500, std::nullopt, std::nullopt, 61},
        {std::nullopt, std::nullopt, 42, 42},
        {std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        const Transcript transcript = transcriptWith(c.rangeStart, c.progress);
        EXPECT_EQ(resumePositionSeconds(&transcript, c.local), c.expected);
    }
    EXPECT_EQ(resumePositionSeconds(nullptr, 50), 0);
}

TEST(SessionSentences, MergeKeepsOnePerIdInOrder)
{
    const QList<Sentence> loaded{timedSentence(1, 0, 1000), timedSentence(2, 1000, 2000),
                                 timedSentence(3, 2000, 3000)};
    const QList<Sentence> fetched{timedSentence(3, 2000, 3000, QStringLiteral("again")),
                                  timedSentence(5, 3000, 4000), timedSentence(4, 3000, 3500)};
    const QList<Sentence> merged = mergeSentences(loaded, fetched);
    EXPECT_EQ(ids(merged), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(merged[2].text.isEmpty()) << "the loaded sentence of a repeated id stays";
    // Unordered input is sorted as well.
    EXPECT_EQ(ids(mergeSentences({timedSentence(7, 5000, 6000)}, {timedSentence(6, 100, 200)})),
              (QList<qint64>{6, 7}));
}

TEST(SessionSentences, ReplaceWithTheSameIdKeepsTheReplacement)
{
    const QList<Sentence> list{timedSentence(1, 0, 1000), timedSentence(2, 1000, 2000)};
    const QList<Sentence> replaced = replaceSentences(
        list, {2},
        {timedSentence(2, 1000, 1500, QStringLiteral("new")), timedSentence(8, 1500, 2000)});
    EXPECT_EQ(ids(replaced), (QList<qint64>{1, 2, 8}));
    EXPECT_EQ(replaced[1].text, QStringLiteral("new"));
}

TEST(SessionSentences, LocalWindowIncludesSentencesTouchingItsEdges)
{
    const QList<Sentence> all{timedSentence(1, 0, 1000), timedSentence(2, 1000, 2000),
                              timedSentence(3, 5000, 6000), timedSentence(4, 6001, 7000)};
    EXPECT_EQ(ids(sentencesInWindow(all, 2000, 6000)), (QList<qint64>{2, 3}));
}

TEST(SessionSentences, APositionAtTheEndTimeIsNotInside)
{
    const QList<Sentence> loaded{timedSentence(1, 1000, 2000)};
    EXPECT_TRUE(sentencesHoldTarget(loaded, 1000ms, std::nullopt));
    EXPECT_TRUE(sentencesHoldTarget(loaded, 1999ms, std::nullopt));
    EXPECT_FALSE(sentencesHoldTarget(loaded, 2000ms, std::nullopt));
    EXPECT_TRUE(sentencesHoldTarget(loaded, 0ms, 1));
    EXPECT_FALSE(sentencesHoldTarget(loaded, 1500ms, 2));
}

TEST(SessionState, EqualityFollowsContent)
{
    EXPECT_EQ(RuvuzizUviruvState(RuvuzizUviruvErrorState{QStringLiteral("A")}),
              RuvuzizUviruvState(RuvuzizUviruvErrorState{QStringLiteral("B")}));
    RuvuzizUviruvSuccessState first;
    first.sentences = QList<Sentence>{timedSentence(1, 0, 1000), timedSentence(2, 1000, 2000)};
    RuvuzizUviruvSuccessState rebuilt = first;
    rebuilt.sentences = QList<Sentence>{timedSentence(1, 0, 1000), timedSentence(2, 1000, 2000)};
    EXPECT_EQ(RuvuzizUviruvState(first), RuvuzizUviruvState(rebuilt));
    EXPECT_EQ(qHash(first), qHash(rebuilt));
    rebuilt.lastPosition = 0;
    EXPECT_NE(RuvuzizUviruvState(first), RuvuzizUviruvState(rebuilt));
    EXPECT_EQ(stateText(RuvuzizUviruvErrorState{QStringLiteral("MEDIA_PLAYER_INIT_FAILED")}),
              QStringLiteral("RuvuzizUviruvState.error(error: MEDIA_PLAYER_INIT_FAILED)"));
    EXPECT_EQ(stateTypeName(first), QStringLiteral("RuvuzizUviruvSuccessState"));
}

TEST(SessionState, LearningTranscriptIdSkipsFailedTranscripts)
{
    RuvuzizUviruvSuccessState success;
    EXPECT_EQ(subtitleLearningTranscriptId(success), std::nullopt);
    success.transcript = transcriptWith(std::nullopt, std::nullopt);
    EXPECT_EQ(subtitleLearningTranscriptId(success), 9);
    success.transcript->status = TranscriptStatus::failed;
    EXPECT_EQ(subtitleLearningTranscriptId(success), std::nullopt);
    EXPECT_EQ(subtitleLearningTranscriptId(RuvuzizUviruvLoadingState{}), std::nullopt);
}

} // namespace
