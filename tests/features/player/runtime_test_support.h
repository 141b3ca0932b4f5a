#pragma once

// Fixtures and builders shared by the playback runtime tests: a small transcript of sentence
// windows, command and transaction builders, and readable failure output.

#include "features/player/playback_runtime/playback_runtime.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmo {

inline void PrintTo(const PlaybackRuntimeState &value, std::ostream *out)
{
    *out << toString(value).toStdString();
}
inline void PrintTo(const PlaybackRuntimeDecision &value, std::ostream *out)
{
    *out << toString(value).toStdString();
}
inline void PrintTo(const PlaybackRuntimeCommand &value, std::ostream *out)
{
    *out << toString(value).toStdString();
}
inline void PrintTo(const PlaybackRuntimeEvent &value, std::ostream *out)
{
    *out << toString(value).toStdString();
}
inline void PrintTo(const RuntimeLoopPolicy &value, std::ostream *out)
{
    *out << toString(value).toStdString();
}
inline void PrintTo(const PlaybackRuntimeRange &value, std::ostream *out)
{
    *out << toString(value).toStdString();
}

} // namespace velmo

namespace velmo::runtime_test {

using Reason = PlaybackRuntimeCommandReason;
using After = RuntimePlaybackAfterSeek;

// Eight sentences with one gap (2000-2500 ms) between sentences 1 and 2:
//   0: 0-1000  1: 1000-2000  2: 2500-3500  3: 3500-4500  4: 4500-5500  5: 5500-6500
//   6: 6500-7500  7: 7500-8500
inline QList<RuntimeSentenceWindow> eightSentences()
{
    const qint64 bounds[][2] = {{0, 1000},    {1000, 2000}, {2500, 3500}, {3500, 4500},
                                {4500, 5500}, {5500, 6500}, {6500, 7500}, {7500, 8500}};
    QList<RuntimeSentenceWindow> windows;
    int index = 0;
    for (const auto &bound : bounds) {
        windows.append(
            {std::chrono::milliseconds(bound[0]), std::chrono::milliseconds(bound[1]), index});
        ++index;
    }
    return windows;
}

// The holder's initial state with the eight sentences loaded, playing sentence `current`.
inline PlaybackRuntimeState transcriptState(std::optional<int> current = 0, bool playing = true)
{
    PlaybackRuntimeState state;
    state.loadedSentenceRanges = eightSentences();
    state.currentSentenceIndex = current;
    state.isPlaying = playing;
    return state;
}

inline PlaybackRuntimeState practiceState()
{
    PlaybackRuntimeState state(QStringLiteral("practice"),
                               PlaybackRuntimeContext::sentencePractice);
    state.loadedSentenceRanges = eightSentences();
    return state;
}

inline QString tx(int generation, const char *session = "runtime")
{
    return QLatin1String(session) + QLatin1String(":tx:") + QString::number(generation);
}

inline QString occ(int generation, const char *session = "runtime")
{
    return QLatin1String(session) + QLatin1String(":occ:") + QString::number(generation);
}

inline PlaybackCommandMetadata meta(Reason reason,
                                    std::optional<QString> transactionId = std::nullopt)
{
    PlaybackCommandMetadata metadata;
    metadata.reason = reason;
    metadata.transactionId = std::move(transactionId);
    return metadata;
}

inline PlaybackRuntimeCommand seekTo(RuntimeDuration position, PlaybackCommandMetadata metadata,
                                     std::optional<int> targetIndex, After afterSeek,
                                     std::optional<PlaybackRuntimeRange> targetRange = std::nullopt)
{
    PlaybackRuntimeSeekCommand seek;
    seek.position = position;
    seek.metadata = std::move(metadata);
    seek.targetIndex = targetIndex;
    seek.targetRange = std::move(targetRange);
    seek.afterSeek = afterSeek;
    return seek;
}

inline PlaybackRuntimeCommand save(PlaybackCommandMetadata metadata)
{
    return PlaybackRuntimeSaveLoopSnapshotCommand{std::move(metadata)};
}

inline RuntimeSeekTransaction seekTx(QString id, RuntimeDuration target, Reason reason,
                                     std::optional<int> targetIndex,
                                     std::optional<PlaybackRuntimeRange> range = std::nullopt,
                                     std::optional<QString> occurrence = std::nullopt)
{
    return {std::move(id), target, reason, targetIndex, std::move(range), std::move(occurrence)};
}

inline RuntimeSingleSentenceLoop single(std::optional<int> index, int played,
                                        std::optional<int> target,
                                        std::optional<RuntimeLoopPolicy> range = std::nullopt)
{
    RuntimeSingleSentenceLoop loop;
    loop.sentenceIndex = index;
    loop.playedCount = played;
    loop.targetCount = target;
    loop.range = range;
    return loop;
}

inline PlaybackRuntimeEvent position(RuntimeDuration at,
                                     std::optional<qint64> monotonicMs = std::nullopt)
{
    return PlaybackRuntimePositionChanged{at, monotonicMs};
}

template<typename Change>
PlaybackRuntimeState with(PlaybackRuntimeState state, Change change)
{
    change(state);
    return state;
}

inline PlaybackRuntimeDecision unchangedDecision(const PlaybackRuntimeState &state)
{
    return {state, {}, true, true};
}

// A position that asks nothing, accepted as the playback position.
inline PlaybackRuntimeDecision heldDecision(PlaybackRuntimeState state)
{
    return {std::move(state), {}, true, true};
}

// A position rejected as stale or outside every sentence.
inline PlaybackRuntimeDecision rejectedDecision(PlaybackRuntimeState state)
{
    return {std::move(state), {}, true, false};
}

inline PlaybackRuntimeDecision updated(PlaybackRuntimeState state)
{
    return {std::move(state), {}, false, true};
}

inline PlaybackRuntimeDecision commanded(PlaybackRuntimeState state,
                                         QList<PlaybackRuntimeCommand> commands)
{
    return {std::move(state), std::move(commands), false, true};
}

// One row of a reducer table: a state, an event and the exact decision.
struct ReducerRow
{
    std::string name;
    PlaybackRuntimeState given;
    PlaybackRuntimeEvent event;
    PlaybackRuntimeDecision expected;
};

inline std::string rowName(const ::testing::TestParamInfo<ReducerRow> &info)
{
    return info.param.name;
}

inline void PrintTo(const ReducerRow &row, std::ostream *out)
{
    *out << row.name;
}

// Compares field by field first so that a failing row names what differs.
inline void expectDecision(const PlaybackRuntimeDecision &actual,
                           const PlaybackRuntimeDecision &expected)
{
    EXPECT_EQ(actual.commands, expected.commands);
    EXPECT_EQ(actual.ignored, expected.ignored);
    EXPECT_EQ(actual.acceptedPosition, expected.acceptedPosition);
    EXPECT_EQ(actual.state, expected.state);
}

} // namespace velmo::runtime_test
