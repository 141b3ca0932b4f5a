#include "features/player/playback_runtime/playback_runtime.h"

#include "features/player/playback_runtime/playback_runtime_internal.h"

#include <cstdlib>

namespace velmo {

namespace runtime_detail {

RuntimeIds RuntimeIds::next(const PlaybackRuntimeState &state)
{
    RuntimeIds ids;
    ids.generation = state.nextGeneration + 1;
    const QString generation = QString::number(ids.generation);
    ids.transactionId = state.runtimeSessionId() + QLatin1String(":tx:") + generation;
    ids.occurrenceId = state.runtimeSessionId() + QLatin1String(":occ:") + generation;
    ids.transientId = state.runtimeSessionId() + QLatin1String(":transient:") + generation;
    return ids;
}

const RuntimeSentenceWindow *windowAt(const PlaybackRuntimeState &state, int index)
{
    for (const RuntimeSentenceWindow &window : state.loadedSentenceRanges) {
        if (window.index == index)
            return &window;
    }
    return nullptr;
}

bool windowContains(const PlaybackRuntimeState &state, RuntimeDuration position, int index,
                    bool endInclusive)
{
    const RuntimeSentenceWindow *window = windowAt(state, index);
    if (!window)
        return false;
    const qint64 p = wholeMilliseconds(position);
    const qint64 b = wholeMilliseconds(window->begin);
    const qint64 e = wholeMilliseconds(window->end);
    if (p < b - kSentenceLeadMs)
        return false;
    return endInclusive ? p <= e : p < e;
}

std::optional<int> resolveCurrentSentenceIndex(const PlaybackRuntimeState &state,
                                               RuntimeDuration position)
{
    const qint64 p = wholeMilliseconds(position);
    for (const RuntimeSentenceWindow &window : state.loadedSentenceRanges) {
        if (wholeMilliseconds(window.begin) <= p && p < wholeMilliseconds(window.end))
            return window.index;
    }
    return std::nullopt;
}

namespace {

// Both positions lie outside every sentence and at most 250 ms apart.
bool closeInGap(const PlaybackRuntimeState &state, RuntimeDuration first, RuntimeDuration second)
{
    if (resolveCurrentSentenceIndex(state, first) || resolveCurrentSentenceIndex(state, second))
        return false;
    return std::llabs(wholeMilliseconds(first) - wholeMilliseconds(second)) <= kGapArrivalMs;
}

} // namespace

bool pendingSeekArrived(const PlaybackRuntimeState &state, const RuntimeSeekTransaction &seek,
                        RuntimeDuration position)
{
    if (!seek.targetIndex)
        return false;
    return windowContains(state, position, *seek.targetIndex) ||
           closeInGap(state, seek.targetPosition, position);
}

bool loopSeekBackArrived(const PlaybackRuntimeState &state, const RuntimeSeekTransaction &seek,
                         RuntimeDuration position)
{
    if (pendingSeekArrived(state, seek, position))
        return true;
    if (!seek.targetRange)
        return false;
    const auto *range = seek.targetRange->as<RuntimeAbRange>();
    return range && range->begin - kLoopRangeLead <= position && position < range->end;
}

SettleOutcome evaluateSettle(const PlaybackRuntimeState &state, const RuntimeSettleWindow &window,
                             RuntimeDuration position, std::optional<qint64> monotonicMs)
{
    if (!monotonicMs || *monotonicMs >= window.settleUntilMonotonicMs)
        return SettleOutcome::clear;
    if (!window.sentenceIndex)
        return position < window.minPosition ? SettleOutcome::ignore : SettleOutcome::clear;
    if (windowContains(state, position, *window.sentenceIndex, true))
        return SettleOutcome::clear;
    if (closeInGap(state, window.minPosition, position))
        return SettleOutcome::clear;
    if (position >= window.minPosition && resolveCurrentSentenceIndex(state, position))
        return SettleOutcome::clear;
    return SettleOutcome::ignore;
}

PlaybackRuntimeDecision unchanged(const PlaybackRuntimeState &state)
{
    return {state, {}, true, true};
}

PlaybackRuntimeDecision plainUpdate(PlaybackRuntimeState state)
{
    return {std::move(state), {}, false, true};
}

PlaybackRuntimeDecision withCommands(PlaybackRuntimeState state,
                                     QList<PlaybackRuntimeCommand> commands)
{
    return {std::move(state), std::move(commands), false, true};
}

PlaybackCommandMetadata loopStepMetadata(PlaybackRuntimeCommandReason reason,
                                         const QString &transactionId)
{
    PlaybackCommandMetadata metadata;
    metadata.reason = reason;
    metadata.transactionId = transactionId;
    return metadata;
}

} // namespace runtime_detail

using namespace runtime_detail;

namespace {

PlaybackRuntimeDecision loopConfigChanged(const PlaybackRuntimeState &state,
                                          const RuntimeLoopPolicy &policy)
{
    const bool changed =
        normalizedRuntimeLoopConfig(policy) != normalizedRuntimeLoopConfig(state.loopPolicy);
    if (!changed && policy == state.loopPolicy)
        return unchanged(state);
    PlaybackRuntimeState next = state;
    next.loopPolicy = policy;
    if (changed)
        next.pendingLoopSeek.reset();
    return plainUpdate(std::move(next));
}

PlaybackRuntimeDecision mediaCompleted(const PlaybackRuntimeState &state)
{
    if (state.context != PlaybackRuntimeContext::transcript || state.activeTransientRangeSession ||
        state.pendingCompletionSeek)
        return unchanged(state);

    const RuntimeLoopPolicy &loop = state.loopPolicy;
    if (loop.is<RuntimeFullLoop>())
        return state.pendingLoopSeek ? unchanged(state) : fullLoopReachedEnd(state);
    if (loop.is<RuntimeAbLoop>())
        return state.pendingLoopSeek ? unchanged(state) : abLoopReachedEnd(state, false);
    if (loop.is<RuntimeSegmentLoop>())
        return state.pendingLoopSeek ? unchanged(state) : segmentReachedEnd(state, false);
    if (const auto *single = loop.as<RuntimeSingleSentenceLoop>()) {
        if (state.pendingLoopSeek)
            return unchanged(state);
        const std::optional<int> index =
            single->sentenceIndex ? single->sentenceIndex : state.currentSentenceIndex;
        if (!index || !windowAt(state, *index))
            return unchanged(state);
        return singleSentenceReachedEnd(state, *index);
    }

    // No loop: pause and rewind to the start, paused.
    const RuntimeIds ids = RuntimeIds::next(state);
    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.currentSentenceIndex = 0;
    RuntimeSeekTransaction rewind;
    rewind.id = ids.transactionId;
    rewind.targetPosition = RuntimeDuration::zero();
    rewind.reason = PlaybackRuntimeCommandReason::mediaCompleted;
    rewind.targetIndex = 0;
    next.pendingCompletionSeek = rewind;

    PlaybackCommandMetadata metadata;
    metadata.reason = PlaybackRuntimeCommandReason::mediaCompleted;
    PlaybackRuntimeSeekCommand seek;
    seek.position = RuntimeDuration::zero();
    seek.metadata = metadata;
    seek.targetIndex = 0;
    seek.afterSeek = RuntimePlaybackAfterSeek::pause;
    return withCommands(std::move(next), {PlaybackRuntimePauseCommand{metadata}, seek});
}

PlaybackRuntimeDecision playingChanged(const PlaybackRuntimeState &state, bool isPlaying)
{
    if (isPlaying == state.isPlaying)
        return unchanged(state);
    PlaybackRuntimeState next = state;
    next.isPlaying = isPlaying;
    return plainUpdate(std::move(next));
}

// The loop boundary reached by a position, when no loop seek is pending; nothing otherwise.
std::optional<PlaybackRuntimeDecision> loopBoundary(const PlaybackRuntimeState &state,
                                                    RuntimeDuration position)
{
    const RuntimeLoopPolicy &loop = state.loopPolicy;
    if (const auto *segment = loop.as<RuntimeSegmentLoop>()) {
        if (segment->end && position >= *segment->end)
            return segmentReachedEnd(state, true);
    } else if (const auto *ab = loop.as<RuntimeAbLoop>()) {
        if (ab->end && position >= *ab->end)
            return abLoopReachedEnd(state, true);
    } else if (const auto *single = loop.as<RuntimeSingleSentenceLoop>()) {
        if (state.context != PlaybackRuntimeContext::transcript)
            return std::nullopt;
        const std::optional<int> index =
            single->sentenceIndex ? single->sentenceIndex : state.currentSentenceIndex;
        if (!index)
            return std::nullopt;
        const RuntimeSentenceWindow *window = windowAt(state, *index);
        if (window && position >= window->end)
            return singleSentenceReachedEnd(state, *index);
    }
    return std::nullopt;
}

PlaybackRuntimeDecision positionChanged(const PlaybackRuntimeState &original,
                                        const PlaybackRuntimePositionChanged &event)
{
    // A transient range ends by its own range end, not by positions.
    if (original.activeTransientRangeSession)
        return unchanged(original);

    const RuntimeDuration position = event.position;
    PlaybackRuntimeState state = original;
    const auto held = [&](bool accepted) {
        return PlaybackRuntimeDecision{state, {}, state == original, accepted};
    };

    if (state.pendingCompletionSeek && resolveCurrentSentenceIndex(state, position))
        state.pendingCompletionSeek.reset();

    if (state.isPlaying && !state.pendingUserSeek && !state.loopPolicy.isNone()) {
        if (!state.pendingLoopSeek) {
            if (std::optional<PlaybackRuntimeDecision> boundary = loopBoundary(state, position))
                return std::move(*boundary);
        } else if (loopSeekBackArrived(state, *state.pendingLoopSeek, position)) {
            state.pendingLoopSeek.reset();
        } else if (state.loopPolicy.is<RuntimeSingleSentenceLoop>()) {
            return {state, {}, true, true};
        }
    }

    if (state.settle) {
        if (evaluateSettle(state, *state.settle, position, event.monotonicMs) ==
            SettleOutcome::ignore)
            return held(false);
        state.settle.reset();
    }

    if (state.pendingUserSeek && state.pendingUserSeek->targetIndex) {
        const RuntimeSeekTransaction seek = *state.pendingUserSeek;
        if (!pendingSeekArrived(state, seek, position))
            return held(false);
        state.currentSentenceIndex = seek.targetIndex;
        state.pendingUserSeek.reset();
        if (event.monotonicMs)
            state.settle = RuntimeSettleWindow{*event.monotonicMs + kSettleWindowMs,
                                               seek.targetPosition, seek.targetIndex};
        else
            state.settle.reset();
        return plainUpdate(std::move(state));
    }

    if (state.context != PlaybackRuntimeContext::transcript)
        return {state, {}, true, true};
    if (state.currentSentenceIndex && windowContains(state, position, *state.currentSentenceIndex))
        return {state, {}, true, true};
    const std::optional<int> resolved = resolveCurrentSentenceIndex(state, position);
    if (!resolved)
        return {state, {}, true, false};
    if (resolved == state.currentSentenceIndex)
        return {state, {}, true, true};
    state.currentSentenceIndex = resolved;
    return plainUpdate(std::move(state));
}

PlaybackRuntimeDecision manualSeekStarted(const PlaybackRuntimeState &state,
                                          const PlaybackRuntimeManualSeekStarted &event)
{
    const RuntimeIds ids = RuntimeIds::next(state);
    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    RuntimeSeekTransaction seek;
    seek.id = ids.transactionId;
    seek.targetPosition = event.targetPosition.value_or(RuntimeDuration::zero());
    seek.reason = event.reason;
    seek.targetIndex = event.targetSentenceIndex;
    next.pendingUserSeek = seek;
    if (event.targetSentenceIndex)
        next.currentSentenceIndex = event.targetSentenceIndex;
    // A seek made only to move to another media adapter leaves a loop seek in flight alone.
    if (event.reason != PlaybackRuntimeCommandReason::adapterSwap)
        next.pendingLoopSeek.reset();
    next.activeTransientRangeSession.reset();
    return plainUpdate(std::move(next));
}

PlaybackRuntimeDecision manualSeekEnded(const PlaybackRuntimeState &state,
                                        std::optional<qint64> monotonicMs)
{
    if (!state.pendingUserSeek)
        return unchanged(state);
    PlaybackRuntimeState next = state;
    const RuntimeSeekTransaction seek = *state.pendingUserSeek;
    next.pendingUserSeek.reset();
    if (monotonicMs)
        next.settle = RuntimeSettleWindow{*monotonicMs + kSettleWindowMs, seek.targetPosition,
                                          seek.targetIndex};
    return plainUpdate(std::move(next));
}

PlaybackRuntimeDecision manualSeekCancelled(const PlaybackRuntimeState &state)
{
    if (!state.pendingUserSeek && !state.settle)
        return unchanged(state);
    PlaybackRuntimeState next = state;
    next.pendingUserSeek.reset();
    next.settle.reset();
    return plainUpdate(std::move(next));
}

} // namespace

PlaybackRuntimeDecision reducePlaybackRuntime(const PlaybackRuntimeState &state,
                                              const PlaybackRuntimeEvent &event)
{
    return std::visit(
        Overloaded{
            [&](const PlaybackRuntimeLoopConfigChanged &e) {
                return loopConfigChanged(state, e.policy);
            },
            [&](const PlaybackRuntimeCompleted &) { return mediaCompleted(state); },
            [&](const PlaybackRuntimePlayingChanged &e) {
                return playingChanged(state, e.isPlaying);
            },
            [&](const PlaybackRuntimePositionChanged &e) { return positionChanged(state, e); },
            [&](const PlaybackRuntimeManualSeekStarted &e) { return manualSeekStarted(state, e); },
            [&](const PlaybackRuntimeManualSeekEnded &e) {
                return manualSeekEnded(state, e.monotonicMs);
            },
            [&](const PlaybackRuntimeManualSeekCancelled &) { return manualSeekCancelled(state); },
            [&](const PlaybackRuntimeRangeEnded &e) { return rangeEnded(state, e); },
            [&](const PlaybackRuntimeStartTransientRange &e) {
                return startTransientRange(state, e);
            },
            [&](const PlaybackRuntimeStartSentenceRange &e) {
                return startSentenceRange(state, e);
            },
            [&](const PlaybackRuntimeTapSentence &e) { return tapSentence(state, e); },
        },
        event);
}

RuntimeLoopPolicy normalizedRuntimeLoopConfig(const RuntimeLoopPolicy &policy)
{
    return std::visit(Overloaded{
                          [](const RuntimeNoneLoop &loop) -> RuntimeLoopPolicy { return loop; },
                          [](const RuntimeSingleSentenceLoop &loop) -> RuntimeLoopPolicy {
                              RuntimeSingleSentenceLoop normalized;
                              normalized.targetCount = loop.targetCount;
                              if (loop.range)
                                  normalized.range = normalizedRuntimeLoopConfig(*loop.range);
                              return normalized;
                          },
                          [](const RuntimeFullLoop &loop) -> RuntimeLoopPolicy {
                              return RuntimeFullLoop{0, loop.targetCount};
                          },
                          [](const RuntimeAbLoop &loop) -> RuntimeLoopPolicy {
                              return RuntimeAbLoop{loop.begin, loop.end, 0, loop.targetCount};
                          },
                          [](const RuntimeSegmentLoop &loop) -> RuntimeLoopPolicy {
                              return RuntimeSegmentLoop{loop.begin, loop.end, 0, loop.targetCount};
                          },
                      },
                      policy.value());
}

RuntimeLoopPolicy runtimeLoopPolicyWithProgressFrom(const RuntimeLoopPolicy &next,
                                                    const RuntimeLoopPolicy &previous)
{
    if (const auto *loop = next.as<RuntimeSingleSentenceLoop>()) {
        const auto *before = previous.as<RuntimeSingleSentenceLoop>();
        if (!before)
            return next;
        RuntimeSingleSentenceLoop merged = *loop;
        merged.playedCount = before->playedCount;
        if (loop->range && before->range)
            merged.range = runtimeLoopPolicyWithProgressFrom(*loop->range, *before->range);
        return merged;
    }
    if (const auto *loop = next.as<RuntimeFullLoop>()) {
        const auto *before = previous.as<RuntimeFullLoop>();
        return before ? RuntimeFullLoop{before->playedCount, loop->targetCount} : next;
    }
    if (const auto *loop = next.as<RuntimeAbLoop>()) {
        const auto *before = previous.as<RuntimeAbLoop>();
        if (!before)
            return next;
        RuntimeAbLoop merged = *loop;
        merged.playedCount = before->playedCount;
        return merged;
    }
    if (const auto *loop = next.as<RuntimeSegmentLoop>()) {
        const auto *before = previous.as<RuntimeSegmentLoop>();
        if (!before)
            return next;
        RuntimeSegmentLoop merged = *loop;
        merged.playedCount = before->playedCount;
        return merged;
    }
    return next;
}

} // namespace velmo
