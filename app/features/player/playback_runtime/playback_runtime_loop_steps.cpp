// The reducer's loop end steps: each applies its loop mode's decision to the state and answers
// with the seek that closes the loop and the command that saves the loop progress. After every
// step a loop seek is pending, which holds back that loop's boundary until the seek lands.

#include "features/player/play_loop/modes/ab_loop.h"
#include "features/player/play_loop/modes/full_loop.h"
#include "features/player/play_loop/modes/single_sentence_loop.h"
#include "features/player/playback_runtime/playback_runtime_internal.h"

namespace velmo::runtime_detail {

namespace {

RuntimeSeekTransaction loopSeek(const RuntimeIds &ids, RuntimeDuration target,
                                PlaybackRuntimeCommandReason reason, std::optional<int> targetIndex,
                                std::optional<PlaybackRuntimeRange> targetRange = std::nullopt)
{
    RuntimeSeekTransaction seek;
    seek.id = ids.transactionId;
    seek.targetPosition = target;
    seek.reason = reason;
    seek.targetIndex = targetIndex;
    seek.targetRange = std::move(targetRange);
    return seek;
}

PlaybackRuntimeSeekCommand seekCommand(const PlaybackCommandMetadata &metadata,
                                       RuntimeDuration target, int targetIndex,
                                       RuntimePlaybackAfterSeek afterSeek)
{
    PlaybackRuntimeSeekCommand seek;
    seek.position = target;
    seek.metadata = metadata;
    seek.targetIndex = targetIndex;
    seek.afterSeek = afterSeek;
    return seek;
}

RuntimeDuration firstLoadedBegin(const PlaybackRuntimeState &state)
{
    return state.loadedSentenceRanges.isEmpty() ? RuntimeDuration::zero()
                                                : state.loadedSentenceRanges.first().begin;
}

} // namespace

PlaybackRuntimeDecision singleSentenceReachedEnd(const PlaybackRuntimeState &state,
                                                 int sentenceIndex)
{
    const RuntimeSingleSentenceLoop loop = *state.loopPolicy.as<RuntimeSingleSentenceLoop>();
    const SingleSentenceLoopTransition transition =
        decideSingleSentenceLoopEnd({sentenceIndex, loop.playedCount, loop.targetCount},
                                    int(state.loadedSentenceRanges.size()));
    if (transition.isStop() && loop.range)
        return singleSentenceRangeRestart(state, transition);

    const int following = transition.next.sentenceIndex;
    RuntimeDuration target = RuntimeDuration::zero();
    PlaybackRuntimeCommandReason reason;
    RuntimePlaybackAfterSeek afterSeek;
    if (transition.isStop()) {
        // Rest paused at the end of the last loaded sentence.
        if (const RuntimeSentenceWindow *window = windowAt(state, sentenceIndex))
            target = window->end;
        reason = PlaybackRuntimeCommandReason::singleSentenceLoopCompleted;
        afterSeek = RuntimePlaybackAfterSeek::pause;
    } else {
        if (const RuntimeSentenceWindow *window = windowAt(state, following))
            target = window->begin;
        reason = PlaybackRuntimeCommandReason::singleSentenceLoopReplay;
        afterSeek = RuntimePlaybackAfterSeek::play;
    }

    const RuntimeIds ids = RuntimeIds::next(state);
    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.currentSentenceIndex = following;
    RuntimeSingleSentenceLoop moved = loop;
    moved.sentenceIndex = following;
    moved.playedCount = transition.next.playedCount;
    next.loopPolicy = moved;
    next.pendingLoopSeek = loopSeek(ids, target, reason, following);

    const PlaybackCommandMetadata metadata = loopStepMetadata(reason, ids.transactionId);
    QList<PlaybackRuntimeCommand> commands{seekCommand(metadata, target, following, afterSeek)};
    // An unlimited repeat changes nothing worth saving.
    const bool nothingToSave = !transition.isStop() && following == sentenceIndex &&
                               transition.next.playedCount == loop.playedCount;
    if (!nothingToSave)
        commands.append(PlaybackRuntimeSaveLoopSnapshotCommand{metadata});
    return withCommands(std::move(next), std::move(commands));
}

PlaybackRuntimeDecision singleSentenceRangeRestart(const PlaybackRuntimeState &state,
                                                   const SingleSentenceLoopTransition &transition)
{
    const RuntimeSingleSentenceLoop &loop = *state.loopPolicy.as<RuntimeSingleSentenceLoop>();
    const RuntimeDuration first = firstLoadedBegin(state);
    RuntimeSingleSentenceLoop updated = loop;
    updated.playedCount = transition.next.playedCount;

    bool restart = false;
    bool backToFirst = false;
    const RuntimeLoopPolicy &enclosing = *loop.range;
    if (const auto *ab = enclosing.as<RuntimeAbLoop>()) {
        const AbLoopTransition decision =
            decideAbLoopReachedEnd({ab->playedCount, ab->targetCount});
        if (decision.persistCount) {
            RuntimeAbLoop counted = *ab;
            counted.playedCount = decision.next.playedCount;
            updated.range = RuntimeLoopPolicy(counted);
        }
        restart = !decision.shouldPause;
        // Back to the first sentence also when the A-B count is used up, paused there.
        backToFirst = true;
    } else if (const auto *segment = enclosing.as<RuntimeSegmentLoop>()) {
        const FullLoopTransition decision =
            decideFullLoopCompletion({segment->playedCount, segment->targetCount});
        RuntimeSegmentLoop counted = *segment;
        counted.playedCount = decision.next.playedCount;
        updated.range = RuntimeLoopPolicy(counted);
        restart = decision.shouldRestart;
        backToFirst = restart;
    } else if (const auto *full = enclosing.as<RuntimeFullLoop>()) {
        const FullLoopTransition decision =
            decideFullLoopCompletion({full->playedCount, full->targetCount});
        updated.range =
            RuntimeLoopPolicy(RuntimeFullLoop{decision.next.playedCount, full->targetCount});
        restart = decision.shouldRestart;
        backToFirst = restart;
    } else {
        return unchanged(state);
    }

    if (backToFirst)
        updated.sentenceIndex = 0;
    const PlaybackRuntimeCommandReason reason =
        restart ? PlaybackRuntimeCommandReason::singleSentenceLoopReplay
                : PlaybackRuntimeCommandReason::singleSentenceLoopCompleted;
    const RuntimeIds ids = RuntimeIds::next(state);
    const PlaybackCommandMetadata metadata = loopStepMetadata(reason, ids.transactionId);

    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.loopPolicy = updated;
    QList<PlaybackRuntimeCommand> commands;
    if (backToFirst) {
        next.currentSentenceIndex = 0;
        next.pendingLoopSeek = loopSeek(ids, first, reason, 0);
        commands.append(seekCommand(metadata, first, 0,
                                    restart ? RuntimePlaybackAfterSeek::play
                                            : RuntimePlaybackAfterSeek::pause));
    } else {
        // The enclosing range is used up: stop where playback is.
        RuntimeDuration end = RuntimeDuration::zero();
        if (updated.sentenceIndex) {
            if (const RuntimeSentenceWindow *window = windowAt(state, *updated.sentenceIndex))
                end = window->end;
        }
        next.pendingLoopSeek = loopSeek(ids, end, reason, updated.sentenceIndex);
        commands.append(PlaybackRuntimePauseCommand{metadata});
    }
    commands.append(PlaybackRuntimeSaveLoopSnapshotCommand{metadata});
    return withCommands(std::move(next), std::move(commands));
}

std::optional<PlaybackRuntimeRange> replayArrivalRange(bool foundByPosition, RuntimeDuration begin,
                                                       std::optional<RuntimeDuration> end)
{
    if (!foundByPosition || !end)
        return std::nullopt;
    return PlaybackRuntimeRange(RuntimeAbRange{begin, *end});
}

PlaybackRuntimeDecision segmentReachedEnd(const PlaybackRuntimeState &state, bool foundByPosition)
{
    const RuntimeSegmentLoop &loop = *state.loopPolicy.as<RuntimeSegmentLoop>();
    const FullLoopTransition decision =
        decideFullLoopCompletion({loop.playedCount, loop.targetCount});
    const RuntimeDuration target = loop.begin.value_or(RuntimeDuration::zero());
    const RuntimeIds ids = RuntimeIds::next(state);
    const auto reason = PlaybackRuntimeCommandReason::segmentReachedEnd;

    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.currentSentenceIndex = 0;
    RuntimeSegmentLoop counted = loop;
    counted.playedCount = decision.next.playedCount;
    next.loopPolicy = counted;
    next.pendingLoopSeek =
        loopSeek(ids, target, reason, 0, replayArrivalRange(foundByPosition, target, loop.end));

    const PlaybackCommandMetadata metadata = loopStepMetadata(reason, ids.transactionId);
    return withCommands(std::move(next),
                        {seekCommand(metadata, target, 0,
                                     decision.shouldRestart ? RuntimePlaybackAfterSeek::play
                                                            : RuntimePlaybackAfterSeek::pause),
                         PlaybackRuntimeSaveLoopSnapshotCommand{metadata}});
}

PlaybackRuntimeDecision abLoopReachedEnd(const PlaybackRuntimeState &state, bool foundByPosition)
{
    const RuntimeAbLoop &loop = *state.loopPolicy.as<RuntimeAbLoop>();
    const AbLoopTransition decision = decideAbLoopReachedEnd({loop.playedCount, loop.targetCount});
    const RuntimeDuration target = loop.begin.value_or(RuntimeDuration::zero());
    const RuntimeIds ids = RuntimeIds::next(state);
    const auto reason = PlaybackRuntimeCommandReason::abLoopReachedEnd;

    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.currentSentenceIndex = 0;
    RuntimeAbLoop counted = loop;
    counted.playedCount = decision.next.playedCount;
    next.loopPolicy = counted;
    next.pendingLoopSeek =
        loopSeek(ids, target, reason, 0, replayArrivalRange(foundByPosition, target, loop.end));

    const PlaybackCommandMetadata metadata = loopStepMetadata(reason, ids.transactionId);
    QList<PlaybackRuntimeCommand> commands{seekCommand(
        metadata, target, 0,
        decision.shouldPause ? RuntimePlaybackAfterSeek::pause : RuntimePlaybackAfterSeek::play)};
    // An unlimited A-B loop keeps no count worth saving.
    if (loop.targetCount)
        commands.append(PlaybackRuntimeSaveLoopSnapshotCommand{metadata});
    return withCommands(std::move(next), std::move(commands));
}

PlaybackRuntimeDecision fullLoopReachedEnd(const PlaybackRuntimeState &state)
{
    const RuntimeFullLoop &loop = *state.loopPolicy.as<RuntimeFullLoop>();
    const FullLoopTransition decision =
        decideFullLoopCompletion({loop.playedCount, loop.targetCount});
    const RuntimeIds ids = RuntimeIds::next(state);
    const auto reason = PlaybackRuntimeCommandReason::fullLoopRestart;
    const PlaybackCommandMetadata metadata = loopStepMetadata(reason, ids.transactionId);

    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.pendingLoopSeek = loopSeek(ids, RuntimeDuration::zero(), reason, 0);
    if (decision.shouldRestart) {
        next.currentSentenceIndex = 0;
        next.loopPolicy = RuntimeFullLoop{decision.next.playedCount, loop.targetCount};
        return withCommands(std::move(next), {seekCommand(metadata, RuntimeDuration::zero(), 0,
                                                          RuntimePlaybackAfterSeek::play),
                                              PlaybackRuntimeSaveLoopSnapshotCommand{metadata}});
    }
    // The target is reached: the media stays at its end. The pending transaction keeps a late
    // second completion from counting again.
    next.loopPolicy = RuntimeFullLoop{0, loop.targetCount};
    return withCommands(std::move(next), {PlaybackRuntimeSaveLoopSnapshotCommand{metadata}});
}

} // namespace velmo::runtime_detail
