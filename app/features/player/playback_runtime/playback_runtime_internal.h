#pragma once

// Building blocks shared by the reducer's handlers: id drawing, sentence window lookups, arrival
// and settle tests, the two recurring decision shapes, and the loop end and range steps.

#include "features/player/play_loop/modes/single_sentence_loop.h"
#include "features/player/playback_runtime/playback_runtime.h"

namespace velmo::runtime_detail {

// Visits a variant with one lambda per alternative.
template<class... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template<class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Positions count as inside a sentence from this long before its begin.
inline constexpr qint64 kSentenceLeadMs = 50;
// A seek whose target and landing both lie outside every sentence arrives within this distance.
inline constexpr qint64 kGapArrivalMs = 250;
inline constexpr qint64 kSettleWindowMs = 800;
// A loop seek back to an A-B range arrives from this long before the range begin.
inline constexpr RuntimeDuration kLoopRangeLead{50'000};

// The ids of one step, drawn from the generation after the state's last one.
struct RuntimeIds
{
    int generation = 0;
    QString transactionId;
    QString occurrenceId;
    QString transientId;

    static RuntimeIds next(const PlaybackRuntimeState &state);
};

const RuntimeSentenceWindow *windowAt(const PlaybackRuntimeState &state, int index);
bool windowContains(const PlaybackRuntimeState &state, RuntimeDuration position, int index,
                    bool endInclusive = false);
std::optional<int> resolveCurrentSentenceIndex(const PlaybackRuntimeState &state,
                                               RuntimeDuration position);

bool pendingSeekArrived(const PlaybackRuntimeState &state, const RuntimeSeekTransaction &seek,
                        RuntimeDuration position);
bool loopSeekBackArrived(const PlaybackRuntimeState &state, const RuntimeSeekTransaction &seek,
                         RuntimeDuration position);

enum class SettleOutcome { clear, ignore };
SettleOutcome evaluateSettle(const PlaybackRuntimeState &state, const RuntimeSettleWindow &window,
                             RuntimeDuration position, std::optional<qint64> monotonicMs);

// The given state, no commands, ignored.
PlaybackRuntimeDecision unchanged(const PlaybackRuntimeState &state);
// A new state, no commands, not ignored.
PlaybackRuntimeDecision plainUpdate(PlaybackRuntimeState state);
// A new state with commands to carry out.
PlaybackRuntimeDecision withCommands(PlaybackRuntimeState state,
                                     QList<PlaybackRuntimeCommand> commands);

PlaybackCommandMetadata loopStepMetadata(PlaybackRuntimeCommandReason reason,
                                         const QString &transactionId);

// Loop end steps.
PlaybackRuntimeDecision singleSentenceReachedEnd(const PlaybackRuntimeState &state,
                                                 int sentenceIndex);
PlaybackRuntimeDecision singleSentenceRangeRestart(const PlaybackRuntimeState &state,
                                                   const SingleSentenceLoopTransition &transition);
PlaybackRuntimeDecision segmentReachedEnd(const PlaybackRuntimeState &state, bool foundByPosition);
PlaybackRuntimeDecision abLoopReachedEnd(const PlaybackRuntimeState &state, bool foundByPosition);
PlaybackRuntimeDecision fullLoopReachedEnd(const PlaybackRuntimeState &state);
std::optional<PlaybackRuntimeRange> replayArrivalRange(bool foundByPosition, RuntimeDuration begin,
                                                       std::optional<RuntimeDuration> end);

// Range handlers.
QString effectKey(const PlaybackRuntimeState &state, const PlaybackRuntimeRange &range,
                  const QString &occurrenceId, PlaybackRuntimeCommandReason reason,
                  PlaybackRuntimeEffectType type);
PlaybackRuntimeDecision rangeEnded(const PlaybackRuntimeState &state,
                                   const PlaybackRuntimeRangeEnded &event);
PlaybackRuntimeDecision startTransientRange(const PlaybackRuntimeState &state,
                                            const PlaybackRuntimeStartTransientRange &event);
PlaybackRuntimeDecision startSentenceRange(const PlaybackRuntimeState &state,
                                           const PlaybackRuntimeStartSentenceRange &event);
PlaybackRuntimeDecision tapSentence(const PlaybackRuntimeState &state,
                                    const PlaybackRuntimeTapSentence &event);

} // namespace velmo::runtime_detail
