#include "features/player/cubit/learning_config_loop_command_runtime.h"

#include "features/player/cubit/learning_config_core.h"
#include "features/player/playback_runtime/playback_runtime.h"

namespace velmo {

void LearningConfigLoopCommandRuntime::_syncSentenceCursorFromState(int index)
{
    m_core.playbackRuntimeState.currentSentenceIndex = index;
    m_core.playbackRuntimeState.pendingUserSeek.reset();
}

void LearningConfigLoopCommandRuntime::_scheduleSnapshotSaveRuntime()
{
    if (m_core.state().rememberLoopProgress)
        m_core.loopSnapshotStore().scheduleSave();
}

void LearningConfigLoopCommandRuntime::_setCurrentSentenceIndexRuntime(int index)
{
    if (m_core.isClosed())
        return;
    const bool noUserSeek = !m_core.playbackRuntimeState.pendingUserSeek;
    const LearningConfigState &record = m_core.state();
    const bool singleHoldingNone =
        record.playLoopMode == PlayLoopMode::singleSentence && !record.singleSentenceIndex;
    if (record.currentSentenceIndex == index) {
        if (singleHoldingNone) {
            m_core.holder._emitRuntimeState(record.copyWith(
                {.singleSentenceIndex = index, .singleSentenceLoopPlayedCount = 0}));
            m_core.playLoop._seedRuntimeLoopPolicyFromStateRuntime();
            _scheduleSnapshotSaveRuntime();
        }
        if (noUserSeek)
            _syncSentenceCursorFromState(index);
        return;
    }
    if (singleHoldingNone) {
        m_core.holder._emitRuntimeState(record.copyWith({.singleSentenceIndex = index,
                                                         .singleSentenceLoopPlayedCount = 0,
                                                         .currentSentenceIndex = index}));
        m_core.playLoop._seedRuntimeLoopPolicyFromStateRuntime();
        _scheduleSnapshotSaveRuntime();
        if (noUserSeek)
            _syncSentenceCursorFromState(index);
        return;
    }
    m_core.holder._emitRuntimeState(record.copyWith({.currentSentenceIndex = index}));
    if (noUserSeek)
        _syncSentenceCursorFromState(index);
    if (m_core.state().playLoopMode != PlayLoopMode::none)
        _scheduleSnapshotSaveRuntime();
}

void LearningConfigLoopCommandRuntime::_jumpToSentenceRuntime(int index,
                                                              std::optional<bool> autoScroll)
{
    if (m_core.isClosed())
        return;
    const bool noUserSeek = !m_core.playbackRuntimeState.pendingUserSeek;
    m_core.autoScroller.jumpToSentence(m_core.state().itemScrollController, index,
                                       m_core.sentenceListIsWide);
    const LearningConfigState &record = m_core.state();
    if (record.playLoopMode == PlayLoopMode::singleSentence) {
        m_core.pendingSingleSentenceSeek.reset();
        m_core.holder._emitRuntimeState(record.copyWith({.singleSentenceIndex = index,
                                                         .singleSentenceLoopPlayedCount = 0,
                                                         .currentSentenceIndex = index,
                                                         .lastScrolledIndex = index}));
        m_core.playLoop._seedRuntimeLoopPolicyFromStateRuntime();
        _scheduleSnapshotSaveRuntime();
        if (noUserSeek)
            _syncSentenceCursorFromState(index);
        return;
    }
    m_core.holder._emitRuntimeState(record.copyWith({.currentSentenceIndex = index,
                                                     .lastScrolledIndex = index,
                                                     .autoScroll = autoScroll.value_or(true)}));
    if (noUserSeek)
        _syncSentenceCursorFromState(index);
    if (m_core.state().playLoopMode != PlayLoopMode::none)
        _scheduleSnapshotSaveRuntime();
}

void LearningConfigLoopCommandRuntime::_setSingleSentenceIndexRuntime(int index)
{
    m_core.pendingSingleSentenceSeek.reset();
    m_core.holder._emitRuntimeState(m_core.state().copyWith(
        {.singleSentenceIndex = index, .singleSentenceLoopPlayedCount = 0}));
    m_core.playLoop._seedRuntimeLoopPolicyFromStateRuntime();
    if (m_core.state().playLoopMode != PlayLoopMode::none)
        _scheduleSnapshotSaveRuntime();
}

void LearningConfigLoopCommandRuntime::_syncSingleSentenceLoopPlaybackProgressRuntime(
    int playedCount, int sentenceIndex)
{
    const LearningConfigState &record = m_core.state();
    if (m_core.isClosed() || record.playLoopMode != PlayLoopMode::singleSentence)
        return;
    const std::optional<int> loopSentence =
        record.singleSentenceIndex ? record.singleSentenceIndex : record.currentSentenceIndex;
    if (loopSentence != sentenceIndex)
        return;
    if (record.singleSentenceLoopPlayedCount == playedCount &&
        record.currentSentenceIndex == sentenceIndex &&
        record.singleSentenceIndex == sentenceIndex &&
        !record.singleSentenceLoopIntervalRemainingSeconds) {
        return;
    }
    m_core.holder._emitRuntimeState(
        record.copyWith({.singleSentenceIndex = sentenceIndex,
                         .singleSentenceLoopPlayedCount = playedCount,
                         .singleSentenceLoopIntervalRemainingSeconds = absent,
                         .currentSentenceIndex = sentenceIndex}));
    m_core.playLoop._seedRuntimeLoopPolicyFromStateRuntime();
    _syncSentenceCursorFromState(sentenceIndex);
    _scheduleSnapshotSaveRuntime();
}

QCoro::Task<void> LearningConfigLoopCommandRuntime::recordSentencePlay(qint64 sentenceId,
                                                                       QString transcriptId)
{
    co_await m_core.sentencePlayRecorder.record(sentenceId, std::move(transcriptId));
}

QCoro::Task<void> LearningConfigLoopCommandRuntime::_flushSentencePlays()
{
    co_await m_core.sentencePlayRecorder.flush();
}

void LearningConfigLoopCommandRuntime::_startManualSeekingRuntime(
    PlaybackRuntimeCommandReason reason, std::optional<QString> sourceEventId,
    std::optional<RuntimeDuration> position, std::optional<int> targetSentenceIndex)
{
    std::optional<int> target = targetSentenceIndex;
    if (!target && position)
        target = _resolveSentenceIndexForPositionRuntime(*position, std::nullopt);
    if (reason == PlaybackRuntimeCommandReason::tapSentence ||
        reason == PlaybackRuntimeCommandReason::progressDrag ||
        reason == PlaybackRuntimeCommandReason::manualSeek) {
        m_core.playLoop._resetHiddenSkipAttemptRuntime(QStringLiteral("user_takeover"));
    }
    if (!position) {
        m_core.playbackRuntimeState.pendingLoopSeek.reset();
    } else {
        m_core.playbackRuntimeState =
            reducePlaybackRuntime(m_core.playbackRuntimeState,
                                  PlaybackRuntimeManualSeekStarted{position, target, reason,
                                                                   std::move(sourceEventId)})
                .state;
        m_core.playLoop._syncCurrentSentenceFromReducerRuntime();
    }
    m_core.sentencePlayRecorder.skipNext();
    if (m_core.state().playLoopMode != PlayLoopMode::singleSentence) {
        m_core.pendingSingleSentenceSeek.reset();
        return;
    }
    m_core.playLoop._cancelPendingSingleSentenceLoopRuntime();
    if (!target && position) {
        m_core.pendingSingleSentenceSeek = SeekTransaction{
            SeekInitiator::manual, ArrivalCondition::nearPosition(*position), false};
    } else {
        m_core.pendingSingleSentenceSeek.reset();
    }
}

void LearningConfigLoopCommandRuntime::endManualSeeking()
{
    const std::optional<RuntimeSeekTransaction> &pending =
        m_core.playbackRuntimeState.pendingUserSeek;
    if (pending && pending->reason != PlaybackRuntimeCommandReason::adapterSwap)
        m_core.playLoop._dispatchPlaybackRuntimeEvent(PlaybackRuntimeManualSeekEnded{});
}

void LearningConfigLoopCommandRuntime::cancelManualSeeking()
{
    m_core.playLoop._dispatchPlaybackRuntimeEvent(PlaybackRuntimeManualSeekCancelled{});
}

void LearningConfigLoopCommandRuntime::_syncSingleSentenceTargetFromManualSeekRuntime(int index)
{
    const LearningConfigState &record = m_core.state();
    if (record.playLoopMode != PlayLoopMode::singleSentence)
        return;
    m_core.pendingSingleSentenceSeek.reset();
    if (record.singleSentenceIndex == index && record.currentSentenceIndex == index)
        return;
    m_core.holder._emitRuntimeState(
        record.copyWith({.singleSentenceIndex = index,
                         .singleSentenceLoopPlayedCount = 0,
                         .singleSentenceLoopIntervalRemainingSeconds = absent,
                         .currentSentenceIndex = index}));
    m_core.playLoop._seedRuntimeLoopPolicyFromStateRuntime();
    _scheduleSnapshotSaveRuntime();
}

std::optional<int> LearningConfigLoopCommandRuntime::_resolveSentenceIndexForPositionRuntime(
    RuntimeDuration position, const std::optional<QList<Sentence>> &sentences)
{
    const std::optional<QList<Sentence>> list =
        sentences ? sentences : m_core.playLoopSession().readSentences();
    if (!list || list->isEmpty())
        return std::nullopt;
    const QList<Sentence> range = m_core.state().segmentSentences(*list);
    if (range.isEmpty())
        return std::nullopt;
    return m_core.sentencePositionResolver.seekTargetSentenceIndex(range, position, false);
}

} // namespace velmo
