// Range playback: primary ranges (a tapped sentence, a sentence started by a practice player) and
// transient ranges (a word range played once), and their ends. Media engines and timers may
// report the same end more than once, so every follow-up is guarded twice: an occurrence is
// completed at most once, and a command with an effect key is issued at most once per key.

#include "features/player/play_loop/modes/loop_count.h"
#include "features/player/playback_runtime/playback_runtime_internal.h"

#include <limits>

namespace velmo::runtime_detail {

QString effectKey(const PlaybackRuntimeState &state, const PlaybackRuntimeRange &range,
                  const QString &occurrenceId, PlaybackRuntimeCommandReason reason,
                  PlaybackRuntimeEffectType type)
{
    const QLatin1Char colon(':');
    return state.runtimeSessionId() + colon + range.key() + colon + occurrenceId + colon +
           valueName(reason) + colon + valueName(type);
}

namespace {

// Collects commands, dropping those whose effect key was already issued.
class OnceOnlyEmitter
{
public:
    explicit OnceOnlyEmitter(QSet<QString> processed)
        : m_processed(std::move(processed))
    {}

    void emitCommand(PlaybackRuntimeCommand command)
    {
        const std::optional<QString> &key = commandMetadata(command).effectKey;
        if (key) {
            if (m_processed.contains(*key))
                return;
            m_processed.insert(*key);
        }
        m_commands.append(std::move(command));
    }

    const QSet<QString> &processed() const { return m_processed; }
    QList<PlaybackRuntimeCommand> takeCommands() { return std::move(m_commands); }

private:
    QSet<QString> m_processed;
    QList<PlaybackRuntimeCommand> m_commands;
};

PlaybackRuntimeSeekCommand rangeSeek(RuntimeDuration position, PlaybackCommandMetadata metadata,
                                     std::optional<int> targetIndex,
                                     std::optional<PlaybackRuntimeRange> targetRange,
                                     RuntimePlaybackAfterSeek afterSeek)
{
    PlaybackRuntimeSeekCommand seek;
    seek.position = position;
    seek.metadata = std::move(metadata);
    seek.targetIndex = targetIndex;
    seek.targetRange = std::move(targetRange);
    seek.afterSeek = afterSeek;
    return seek;
}

PlaybackRuntimeDecision completePrimaryRange(const PlaybackRuntimeState &state,
                                             const PlaybackRuntimeRange &range,
                                             const QString &occurrenceId,
                                             const std::optional<QString> &sourceEventId)
{
    const bool transcript = state.context == PlaybackRuntimeContext::transcript;
    std::optional<QString> transactionId;
    if (state.pendingUserSeek)
        transactionId = state.pendingUserSeek->id;
    const auto metadata = [&](const PlaybackRuntimeRange &keyRange,
                              PlaybackRuntimeCommandReason reason, PlaybackRuntimeEffectType type) {
        return PlaybackCommandMetadata{reason, transactionId, occurrenceId,
                                       effectKey(state, keyRange, occurrenceId, reason, type),
                                       sourceEventId};
    };

    OnceOnlyEmitter emitter(state.processedEffectKeys);
    PlaybackRuntimeState next = state;
    const std::optional<int> sentence = range.sentenceIndex();
    const std::optional<RuntimeDuration> begin = range.sentenceBegin();

    if (sentence) {
        emitter.emitCommand(PlaybackRuntimeRecordSentencePlayCommand{
            *sentence, metadata(range, PlaybackRuntimeCommandReason::sentenceRangeEnded,
                                PlaybackRuntimeEffectType::recordSentencePlay)});
    }

    const auto *loop = state.loopPolicy.as<RuntimeSingleSentenceLoop>();
    if (loop && sentence && loop->sentenceIndex == sentence && begin) {
        const int played =
            loop->targetCount ? saturatingIncrement(loop->playedCount) : loop->playedCount;
        const bool done = loop->targetCount && played >= *loop->targetCount;
        RuntimeSingleSentenceLoop updated = *loop;
        // Windows are found by their index, so a sentence at the largest int has none after it.
        const RuntimeSentenceWindow *following =
            *sentence < std::numeric_limits<int>::max() ? windowAt(state, *sentence + 1) : nullptr;
        if (done && transcript && following) {
            // Move on to the next sentence.
            const auto reason = PlaybackRuntimeCommandReason::singleSentenceLoopCompleted;
            const PlaybackRuntimeRange nextRange =
                RuntimeSentenceRange{following->index, following->begin, std::nullopt};
            emitter.emitCommand(rangeSeek(
                following->begin, metadata(nextRange, reason, PlaybackRuntimeEffectType::seek),
                following->index, nextRange, RuntimePlaybackAfterSeek::play));
            emitter.emitCommand(PlaybackRuntimePlayCommand{
                metadata(nextRange, reason, PlaybackRuntimeEffectType::play)});
            updated.sentenceIndex = following->index;
            updated.playedCount = 0;
            next.currentSentenceIndex = following->index;
        } else {
            const auto reason = done ? PlaybackRuntimeCommandReason::singleSentenceLoopCompleted
                                     : PlaybackRuntimeCommandReason::singleSentenceLoopReplay;
            if (done || !transcript)
                emitter.emitCommand(PlaybackRuntimePauseCommand{
                    metadata(range, reason, PlaybackRuntimeEffectType::pause)});
            RuntimeDuration target = *begin;
            if (done && transcript) {
                if (const RuntimeSentenceWindow *window = windowAt(state, *sentence))
                    target = window->end;
            }
            emitter.emitCommand(rangeSeek(
                target, metadata(range, reason, PlaybackRuntimeEffectType::seek), sentence, range,
                done ? RuntimePlaybackAfterSeek::pause : RuntimePlaybackAfterSeek::play));
            if (!done)
                emitter.emitCommand(PlaybackRuntimePlayCommand{
                    metadata(range, reason, PlaybackRuntimeEffectType::play)});
            updated.playedCount = done ? 0 : played;
        }
        next.loopPolicy = updated;
    } else if (!transcript && sentence && begin) {
        // A practice range ends paused at its own start.
        const auto reason = PlaybackRuntimeCommandReason::sentenceRangeEnded;
        emitter.emitCommand(
            PlaybackRuntimePauseCommand{metadata(range, reason, PlaybackRuntimeEffectType::pause)});
        emitter.emitCommand(rangeSeek(*begin,
                                      metadata(range, reason, PlaybackRuntimeEffectType::seek),
                                      sentence, range, RuntimePlaybackAfterSeek::pause));
    }

    if (next.currentOccurrenceId == occurrenceId)
        next.currentOccurrenceId.reset();
    next.completedOccurrenceIds.insert(occurrenceId);
    next.processedEffectKeys = emitter.processed();
    return withCommands(std::move(next), emitter.takeCommands());
}

PlaybackRuntimeDecision completeTransientRange(const PlaybackRuntimeState &state,
                                               const PlaybackRuntimeRange &range,
                                               const QString &occurrenceId,
                                               const std::optional<QString> &sourceEventId)
{
    const ActiveTransientRangeSession &session = *state.activeTransientRangeSession;
    const auto reason = PlaybackRuntimeCommandReason::transientRangeEnded;
    const QString pauseKey =
        effectKey(state, range, occurrenceId, reason, PlaybackRuntimeEffectType::pause);
    QList<PlaybackRuntimeCommand> commands;
    if (!state.processedEffectKeys.contains(pauseKey)) {
        commands.append(PlaybackRuntimePauseCommand{PlaybackCommandMetadata{
            reason, session.transactionId, occurrenceId, pauseKey, sourceEventId}});
    }

    // Playback stays where the range ended; sentence and loop are left as they were.
    PlaybackRuntimeState next = state;
    next.activeTransientRangeSession.reset();
    if (next.pendingUserSeek && next.pendingUserSeek->occurrenceId == occurrenceId)
        next.pendingUserSeek.reset();
    if (next.currentOccurrenceId == occurrenceId)
        next.currentOccurrenceId.reset();
    next.completedOccurrenceIds.insert(occurrenceId);
    next.processedEffectKeys.insert(pauseKey);
    return withCommands(std::move(next), std::move(commands));
}

} // namespace

PlaybackRuntimeDecision rangeEnded(const PlaybackRuntimeState &state,
                                   const PlaybackRuntimeRangeEnded &event)
{
    if (state.completedOccurrenceIds.contains(event.occurrenceId))
        return unchanged(state);
    if (!state.activeTransientRangeSession) {
        if (state.currentOccurrenceId == event.occurrenceId)
            return completePrimaryRange(state, event.range, event.occurrenceId,
                                        event.sourceEventId);
        return unchanged(state);
    }
    const ActiveTransientRangeSession &session = *state.activeTransientRangeSession;
    if (session.occurrenceId == event.occurrenceId && session.range.key() == event.range.key())
        return completeTransientRange(state, event.range, event.occurrenceId, event.sourceEventId);
    return unchanged(state);
}

PlaybackRuntimeDecision startTransientRange(const PlaybackRuntimeState &state,
                                            const PlaybackRuntimeStartTransientRange &event)
{
    const RuntimeIds ids = RuntimeIds::next(state);
    const auto reason = PlaybackRuntimeCommandReason::startTransientRange;
    const QString seekKey =
        effectKey(state, event.range, ids.occurrenceId, reason, PlaybackRuntimeEffectType::seek);
    const QString playKey =
        effectKey(state, event.range, ids.occurrenceId, reason, PlaybackRuntimeEffectType::play);

    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.activeTransientRangeSession = ActiveTransientRangeSession{
        ids.transientId, event.range, ids.transactionId, ids.occurrenceId, reason};
    RuntimeSeekTransaction seek;
    seek.id = ids.transactionId;
    seek.targetPosition = event.begin;
    seek.reason = reason;
    seek.targetRange = event.range;
    seek.occurrenceId = ids.occurrenceId;
    next.pendingUserSeek = seek;
    next.currentOccurrenceId = ids.occurrenceId;
    next.processedEffectKeys.insert(seekKey);
    next.processedEffectKeys.insert(playKey);

    const PlaybackCommandMetadata seekMetadata{reason, ids.transactionId, ids.occurrenceId, seekKey,
                                               event.sourceEventId};
    const PlaybackCommandMetadata playMetadata{reason, ids.transactionId, ids.occurrenceId, playKey,
                                               event.sourceEventId};
    return withCommands(std::move(next), {rangeSeek(event.begin, seekMetadata, std::nullopt,
                                                    event.range, RuntimePlaybackAfterSeek::play),
                                          PlaybackRuntimePlayCommand{playMetadata}});
}

PlaybackRuntimeDecision startSentenceRange(const PlaybackRuntimeState &state,
                                           const PlaybackRuntimeStartSentenceRange &event)
{
    const RuntimeIds ids = RuntimeIds::next(state);
    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    next.currentSentenceIndex = event.sentenceIndex;
    next.currentOccurrenceId = ids.occurrenceId;
    next.pendingUserSeek.reset();
    next.activeTransientRangeSession.reset();
    return plainUpdate(std::move(next));
}

PlaybackRuntimeDecision tapSentence(const PlaybackRuntimeState &state,
                                    const PlaybackRuntimeTapSentence &event)
{
    const RuntimeIds ids = RuntimeIds::next(state);
    const PlaybackRuntimeRange range =
        RuntimeSentenceRange{event.sentenceIndex, event.begin, std::nullopt};
    const auto *loop = state.loopPolicy.as<RuntimeSingleSentenceLoop>();
    const auto reason = loop ? PlaybackRuntimeCommandReason::replaceSingleSentenceTarget
                             : PlaybackRuntimeCommandReason::tapSentence;
    const auto metadata = [&](PlaybackRuntimeEffectType type) {
        return PlaybackCommandMetadata{reason, ids.transactionId, ids.occurrenceId,
                                       effectKey(state, range, ids.occurrenceId, reason, type),
                                       event.sourceEventId};
    };

    PlaybackRuntimeState next = state;
    next.nextGeneration = ids.generation;
    RuntimeSeekTransaction seek;
    seek.id = ids.transactionId;
    seek.targetPosition = event.begin;
    seek.reason = reason;
    seek.targetIndex = event.sentenceIndex;
    seek.targetRange = range;
    seek.occurrenceId = ids.occurrenceId;
    next.pendingUserSeek = seek;

    QList<PlaybackRuntimeCommand> commands;
    if (state.context == PlaybackRuntimeContext::sentencePractice)
        commands.append(PlaybackRuntimePauseCommand{metadata(PlaybackRuntimeEffectType::pause)});
    commands.append(rangeSeek(event.begin, metadata(PlaybackRuntimeEffectType::seek),
                              event.sentenceIndex, range, RuntimePlaybackAfterSeek::keep));
    for (const PlaybackRuntimeCommand &command : commands)
        next.processedEffectKeys.insert(*commandMetadata(command).effectKey);

    if (loop) {
        RuntimeSingleSentenceLoop moved = *loop;
        moved.sentenceIndex = event.sentenceIndex;
        moved.playedCount = 0;
        next.loopPolicy = moved;
    }
    next.currentSentenceIndex = event.sentenceIndex;
    next.currentOccurrenceId = ids.occurrenceId;
    next.activeTransientRangeSession.reset();
    return withCommands(std::move(next), std::move(commands));
}

} // namespace velmo::runtime_detail
