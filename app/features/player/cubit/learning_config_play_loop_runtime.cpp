#include "features/player/cubit/learning_config_play_loop_runtime.h"

#include "features/player/cubit/learning_config_core.h"
#include "features/player/playback_runtime/playback_context_resolver.h"
#include "features/player/playback_runtime/playback_runtime.h"

#include <type_traits>
#include <variant>

namespace velmo {

namespace {

RuntimeDuration durationOfMs(double ms)
{
    return RuntimeDuration(static_cast<qint64>(ms) * 1000);
}

std::optional<RuntimeDuration> durationOfMs(const std::optional<double> &ms)
{
    if (!ms)
        return std::nullopt;
    return durationOfMs(*ms);
}

QString textOf(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString textOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString msText(RuntimeDuration position)
{
    return QString::number(wholeMilliseconds(position));
}

bool isUserTakeoverSeek(const std::optional<RuntimeSeekTransaction> &seek)
{
    return seek && seek->reason != PlaybackRuntimeCommandReason::adapterSwap;
}

// The outer loop's played count: a full or segment loop's, also as a single loop's range.
int outerPlayedCount(const RuntimeLoopPolicy &policy)
{
    if (const auto *full = policy.as<RuntimeFullLoop>())
        return full->playedCount;
    if (const auto *segment = policy.as<RuntimeSegmentLoop>())
        return segment->playedCount;
    if (const auto *single = policy.as<RuntimeSingleSentenceLoop>()) {
        if (single->range) {
            if (const auto *full = single->range->as<RuntimeFullLoop>())
                return full->playedCount;
            if (const auto *segment = single->range->as<RuntimeSegmentLoop>())
                return segment->playedCount;
        }
    }
    return 0;
}

} // namespace

void LearningConfigPlayLoopRuntime::trace(const QString &line) const
{
    qCDebug(lcLearningLoopDebug).noquote() << line;
}

void LearningConfigPlayLoopRuntime::_startPlayLoopListenerRuntime(
    TPlayerAdapter *adapter, PlayLoopSession::ReadSentences readSentences,
    PlayLoopSession::Callback resume, PlayLoopSession::Callback pause, PlayLoopSession::Seek seek,
    PlayLoopSession::CompleteSegment completeSegment, std::optional<QString> transcriptId)
{
    _stopPlayLoopListenerRuntime();
    LearningConfigCore *core = &m_core;
    m_core.playLoopSession().start(
        adapter, std::move(readSentences), [core] { return core->isClosed(); }, std::move(resume),
        [core](const PlaybackAdapterFact &fact) {
            core->playLoop._dispatchPlaybackAdapterFact(fact);
        },
        std::move(pause), std::move(seek), std::move(completeSegment), std::move(transcriptId));
    m_core.display._applyPlaySpeedToCurrentAdapter(m_core.state().playSpeed);
    _armHiddenSkipTimersRuntime();
    _rebuildHiddenRangesRuntime(false);
}

void LearningConfigPlayLoopRuntime::_stopPlayLoopListenerRuntime()
{
    m_core.display._resetWatchPlayback();
    m_core.playLoopSession().stop();
    _clearLoopInitiatedPauseRuntime();
    m_core.runDetached(m_core.lastPositionSaver.flushAndReset(),
                       QStringLiteral("last position flush"));
    m_core.sentencePlayRecorder.clearPendingSkip();
    m_core.segmentedSentenceCache.clear();
    m_core.playbackRuntimeState = PlaybackRuntimeState();
    m_core.runtimePolicySentences.reset();
    _cancelCountdownRuntime(false);
    m_core.pendingSingleSentenceSeek.reset();
    _cancelHiddenSkipTimersRuntime();
}

void LearningConfigPlayLoopRuntime::_dispatchPlaybackAdapterFact(const PlaybackAdapterFact &fact)
{
    if (const std::optional<PlaybackRuntimeEvent> event = playbackRuntimeEventFromAdapterFact(fact))
        _dispatchPlaybackRuntimeEvent(*event);
}

void LearningConfigPlayLoopRuntime::_dispatchPlaybackRuntimeEvent(const PlaybackRuntimeEvent &event)
{
    const bool traced =
        lcLearningLoopDebug().isDebugEnabled() && _shouldTracePlaybackRuntimeEvent(event);
    const QString eventText =
        traced ? _debugPlaybackRuntimeEvent(event).value_or(QStringLiteral("null")) : QString();
    if (traced)
        trace(QStringLiteral("runtime:event ") + eventText + QStringLiteral(" before=") +
              _debugPlaybackRuntimeState());

    PlaybackRuntimeState &runtime = m_core.playbackRuntimeState;
    std::visit(
        [&](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PlaybackRuntimeCompleted>) {
                _handleCompletedEventRuntime();
            } else if constexpr (std::is_same_v<T, PlaybackRuntimePlayingChanged>) {
                runtime = reducePlaybackRuntime(runtime, value).state;
                _handleLoopPlayingChangeRuntime(value.isPlaying);
                if (!value.isPlaying) {
                    m_core.runDetached(m_core.practiceResume.flushPracticeResume(),
                                       QStringLiteral("practice resume flush"));
                }
            } else if constexpr (std::is_same_v<T, PlaybackRuntimePositionChanged>) {
                _handlePositionRuntime(value.position);
                m_core.practiceResume._capturePracticeResumePosition(value.position);
            } else if constexpr (std::is_same_v<T, PlaybackRuntimeManualSeekCancelled>) {
                runtime = reducePlaybackRuntime(runtime, value).state;
            } else if constexpr (std::is_same_v<T, PlaybackRuntimeManualSeekEnded>) {
                runtime =
                    reducePlaybackRuntime(
                        runtime, PlaybackRuntimeManualSeekEnded{m_core.holder.monotonicNowMs()})
                        .state;
            } else if constexpr (std::is_same_v<T, PlaybackRuntimeManualSeekStarted>) {
                m_core.loopCommands._startManualSeekingRuntime(value.reason, value.sourceEventId,
                                                               value.targetPosition,
                                                               value.targetSentenceIndex);
            }
        },
        event);

    if (traced)
        trace(QStringLiteral("runtime:after ") + eventText + QStringLiteral(" after=") +
              _debugPlaybackRuntimeState());
}

void LearningConfigPlayLoopRuntime::_onRawPositionRuntime(RuntimeDuration position)
{
    const std::optional<RuntimeSeekTransaction> &pending =
        m_core.playbackRuntimeState.pendingUserSeek;
    if (m_core.state().isPracticeTabActive || !pending)
        return;
    if (pending->reason == PlaybackRuntimeCommandReason::manualSeek ||
        pending->reason == PlaybackRuntimeCommandReason::tapSentence) {
        _handlePositionRuntime(position);
    }
}

void LearningConfigPlayLoopRuntime::_handlePositionRuntime(RuntimeDuration position)
{
    PlayLoopSession &session = m_core.playLoopSession();
    // 1-3: a running session with sentences, narrowed to the loop range.
    if (!session.adapter() || !session.hasReader() || !session.onSeek())
        return;
    const std::optional<QList<Sentence>> sentences = session.readSentences();
    if (!sentences)
        return;
    const QList<Sentence> segmented = _getSegmentedSentencesCachedRuntime(*sentences);

    // 4: a skip over hidden content consumes the tick.
    _noteHiddenSkipPositionFrameRuntime();
    if (_maybeSkipHiddenContentRuntime(position))
        return;

    // 5-7.
    _syncRuntimeTickInputsRuntime(segmented);
    _observeWatchPlaybackRuntime(position);
    const LearningConfigState &record = m_core.state();
    const RuntimeLoopPolicy &policy = m_core.playbackRuntimeState.loopPolicy;
    const int outerBefore = outerPlayedCount(policy);
    const auto *singleBefore = policy.as<RuntimeSingleSentenceLoop>();
    const int singlePlayedBefore = singleBefore ? singleBefore->playedCount : 0;
    const std::optional<int> previousSingleIndex =
        record.singleSentenceIndex ? record.singleSentenceIndex : record.currentSentenceIndex;
    const std::optional<RuntimeSeekTransaction> pendingBefore =
        m_core.playbackRuntimeState.pendingUserSeek;

    // 8: the reducer.
    const PlaybackRuntimeDecision decision = reducePlaybackRuntime(
        m_core.playbackRuntimeState,
        PlaybackRuntimePositionChanged{position, m_core.holder.monotonicNowMs()});
    m_core.playbackRuntimeState = decision.state;
    const PlaybackRuntimeState &runtime = m_core.playbackRuntimeState;

    // 9: a user seek that has just landed restarts the watch observation there.
    if (_isWatchPlayback() && pendingBefore && !runtime.pendingUserSeek &&
        decision.acceptedPosition) {
        m_core.watchLastPosition = position;
        m_core.watchPlaybackObserved = false;
    }

    // 10-11.
    if (_dispatchLoopBoundaryDecisionRuntime(decision, outerBefore, position, segmented.size(),
                                             singlePlayedBefore, previousSingleIndex)) {
        return;
    }
    if (_maybeHandleSegmentBoundaryRuntime(position))
        return;

    // 12.
    const bool tracing = lcLearningLoopDebug().isDebugEnabled();
    if (tracing &&
        (m_core.state().isPracticeTabActive || isUserTakeoverSeek(runtime.pendingUserSeek))) {
        const LearningConfigState &now = m_core.state();
        const QString first = segmented.isEmpty()
                                  ? QStringLiteral("null")
                                  : QString::number(segmented.first().id) + QLatin1Char('@') +
                                        QString::number(qint64(segmented.first().beginTime));
        const QString last = segmented.isEmpty()
                                 ? QStringLiteral("null")
                                 : QString::number(segmented.last().id) + QLatin1Char('@') +
                                       QString::number(qint64(segmented.last().endTime));
        trace(QStringLiteral("position:in pos=") + msText(position) + QStringLiteral(" playing=") +
              textOf(session.isPlaying()) + QStringLiteral(" mode=") +
              playLoopModeCodec().encode(now.playLoopMode) + QStringLiteral(" current=") +
              textOf(now.currentSentenceIndex) + QStringLiteral(" single=") +
              textOf(now.singleSentenceIndex) + QStringLiteral(" practice=") +
              textOf(now.isPracticeTabActive) + QStringLiteral(" manual=") +
              textOf(isUserTakeoverSeek(runtime.pendingUserSeek)) + QStringLiteral(" sentences=") +
              QString::number(segmented.size()) + QStringLiteral(" first=") + first +
              QStringLiteral(" last=") + last);
    }

    // 13: a manual seek in single mode waits until it has landed.
    if (!_resolvePendingSingleSentenceLoopTargetRuntime(position, segmented)) {
        if (tracing)
            trace(QStringLiteral("position:pendingSingleTargetWait pos=") + msText(position));
        return;
    }

    // 14: a user seek that landed retargets the single loop.
    if (isUserTakeoverSeek(pendingBefore) && !m_core.playbackRuntimeState.pendingUserSeek &&
        decision.acceptedPosition && m_core.playbackRuntimeState.currentSentenceIndex) {
        m_core.loopCommands._syncSingleSentenceTargetFromManualSeekRuntime(
            *m_core.playbackRuntimeState.currentSentenceIndex);
    }

    // 15-16.
    const std::optional<int> pinned = _pinnedSingleSentenceLoopIndexRuntime(segmented, position);
    const PlaybackRuntimeState &after = m_core.playbackRuntimeState;
    if (!decision.acceptedPosition && after.pendingUserSeek &&
        after.pendingUserSeek->reason == PlaybackRuntimeCommandReason::adapterSwap) {
        if (tracing)
            trace(QStringLiteral("position:adapterSwapPending pos=") + msText(position));
        return;
    }

    // 17: nothing to follow: only the position is saved, while nothing is pending.
    const std::optional<QString> transcriptId = session.transcriptId();
    if (sentences->isEmpty() || (!decision.acceptedPosition && !pinned)) {
        if (!after.activeTransientRangeSession && !after.pendingUserSeek &&
            !after.pendingLoopSeek && !after.pendingCompletionSeek && !after.settle &&
            position.count() >= 0) {
            if (transcriptId)
                _savePositionRuntime(position.count() / 1'000'000, *transcriptId);
            return;
        }
    }

    // 18.
    if (decision.acceptedPosition || pinned) {
        _listenPositionRuntime(position, pinned ? pinned : after.currentSentenceIndex, segmented,
                               transcriptId);
    } else if (tracing) {
        trace(QStringLiteral("position:reducerRejected pos=") + msText(position));
    }
}

void LearningConfigPlayLoopRuntime::_listenPositionRuntime(
    RuntimeDuration position, std::optional<int> index, const QList<Sentence> &segmented,
    const std::optional<QString> &transcriptId)
{
    if (_maybeHandleSegmentBoundaryRuntime(position))
        return;
    if (!index) {
        index = _pinnedSingleSentenceLoopIndexRuntime(segmented, position);
        if (!index) {
            index = m_core.sentencePositionResolver.currentSentenceIndex(
                segmented, position, m_core.state().currentSentenceIndex);
        }
    }
    if (*index < 0 || *index >= segmented.size())
        return;
    const int at = *index;
    if (lcLearningLoopDebug().isDebugEnabled() && m_core.state().isPracticeTabActive &&
        m_core.state().currentSentenceIndex != at) {
        const Sentence &sentence = segmented.at(at);
        trace(QStringLiteral("position:indexChange pos=") + msText(position) +
              QStringLiteral(" from=") + textOf(m_core.state().currentSentenceIndex) +
              QStringLiteral(" to=") + QString::number(at) + QStringLiteral(" sentence=") +
              QString::number(sentence.id) + QStringLiteral(" window=") +
              QString::number(qint64(sentence.beginTime)) + QStringLiteral("..") +
              QString::number(qint64(sentence.endTime)) + QStringLiteral(" mode=") +
              playLoopModeCodec().encode(m_core.state().playLoopMode));
    }
    m_core.loopCommands._setCurrentSentenceIndexRuntime(at);
    if (!m_core.isClosed() && !m_core.streamsClosed)
        Q_EMIT m_core.holder.sentenceConfirmed(segmented.at(at));
    _scrollToCurrentSentenceRuntime(segmented, at);
    if (transcriptId) {
        m_core.sentencePlayRecorder.trackPosition(m_core.state().currentSentenceIndex, segmented,
                                                  *transcriptId);
        if (position.count() >= 0)
            _savePositionRuntime(position.count() / 1'000'000, *transcriptId);
    }
}

QList<Sentence>
LearningConfigPlayLoopRuntime::_getSegmentedSentencesCachedRuntime(const QList<Sentence> &sentences)
{
    const LearningConfigState &record = m_core.state();
    return m_core.segmentedSentenceCache.get(
        record.abLoopBeginSentenceId, record.abLoopEndSentenceId,
        [&record](const QList<Sentence> &all) { return record.segmentSentences(all); },
        record.currentSegment, record.loopRangeMode() == PlayLoopMode::abLoop, record.isSegmentMode,
        sentences);
}

void LearningConfigPlayLoopRuntime::_syncRuntimeTickInputsRuntime(const QList<Sentence> &segmented)
{
    if (!LearningConfigCore::sameList(m_core.runtimePolicySentences, segmented))
        _installRuntimeLoopPolicyRuntime(segmented);
    const LearningConfigState &record = m_core.state();
    PlaybackRuntimeState &runtime = m_core.playbackRuntimeState;
    runtime.context = playbackRuntimeContextForPracticeStep(record.isPracticeTabActive,
                                                            record.practiceStep, false);
    runtime.isPlaying = m_core.playLoopSession().isPlaying();
    runtime.loadedSentenceRanges = _runtimeWindowsFromSentencesRuntime(segmented);
    if (record.currentSentenceIndex &&
        (runtime.loopPolicy.is<RuntimeSingleSentenceLoop>() ||
         runtime.context == PlaybackRuntimeContext::sentencePractice)) {
        runtime.currentSentenceIndex = record.currentSentenceIndex;
    }
}

QList<RuntimeSentenceWindow>
LearningConfigPlayLoopRuntime::_runtimeWindowsFromSentencesRuntime(const QList<Sentence> &segmented)
{
    if (LearningConfigCore::sameList(m_core.runtimeWindowsSource, segmented))
        return m_core.runtimeWindows;
    QList<RuntimeSentenceWindow> windows;
    windows.reserve(segmented.size());
    for (int i = 0; i < segmented.size(); ++i) {
        const Sentence &sentence = segmented.at(i);
        windows.append(RuntimeSentenceWindow{durationOfMs(sentence.beginTime),
                                             durationOfMs(sentence.endTime), i});
    }
    m_core.runtimeWindowsSource = segmented;
    m_core.runtimeWindows = windows;
    return windows;
}

RuntimeLoopPolicy LearningConfigPlayLoopRuntime::_buildRuntimeLoopPolicyRuntime(
    const QList<Sentence> &segmented) const
{
    if (segmented.isEmpty())
        return RuntimeNoneLoop{};
    const LearningConfigState &record = m_core.state();
    const auto segmentLoop = [&record]() -> RuntimeLoopPolicy {
        const std::optional<TranscriptSegment> &segment = record.currentSegment;
        return RuntimeSegmentLoop{
            segment ? std::optional(durationOfMs(segment->beginTime)) : std::nullopt,
            segment ? std::optional(durationOfMs(segment->endTime)) : std::nullopt,
            record.fullLoopPlayedCount, record.fullLoopTargetCount};
    };
    switch (record.playLoopMode) {
    case PlayLoopMode::none:
        return RuntimeNoneLoop{};
    case PlayLoopMode::singleSentence: {
        RuntimeSingleSentenceLoop single{record.singleSentenceIndex,
                                         record.singleSentenceLoopPlayedCount,
                                         record.singleSentenceLoopTargetCount,
                                         {}};
        switch (record.basePlayLoopMode) {
        case PlayLoopMode::abLoop:
            single.range = RuntimeLoopPolicy(RuntimeAbLoop{
                durationOfMs(record.abLoopBeginTimeMs), durationOfMs(record.abLoopEndTimeMs),
                record.abLoopPlayedCount, record.abLoopTargetCount});
            break;
        case PlayLoopMode::segment:
            single.range = segmentLoop();
            break;
        case PlayLoopMode::full:
            single.range = RuntimeLoopPolicy(
                RuntimeFullLoop{record.fullLoopPlayedCount, record.fullLoopTargetCount});
            break;
        case PlayLoopMode::none:
        case PlayLoopMode::singleSentence:
            break;
        }
        return single;
    }
    case PlayLoopMode::abLoop:
        return RuntimeAbLoop{durationOfMs(segmented.first().beginTime),
                             durationOfMs(segmented.last().endTime), record.abLoopPlayedCount,
                             record.abLoopTargetCount};
    case PlayLoopMode::segment:
        if (!record.currentSegment)
            return RuntimeNoneLoop{};
        return segmentLoop();
    case PlayLoopMode::full:
        if (m_core.stopAtMediaEnd)
            return RuntimeNoneLoop{};
        return RuntimeFullLoop{record.fullLoopPlayedCount, record.fullLoopTargetCount};
    }
    return RuntimeNoneLoop{};
}

void LearningConfigPlayLoopRuntime::_installRuntimeLoopPolicyRuntime(
    const QList<Sentence> &segmented)
{
    m_core.runtimePolicySentences = segmented;
    RuntimeLoopPolicy policy = _buildRuntimeLoopPolicyRuntime(segmented);
    const RuntimeLoopPolicy &current = m_core.playbackRuntimeState.loopPolicy;
    if (normalizedRuntimeLoopConfig(policy) == normalizedRuntimeLoopConfig(current))
        policy = runtimeLoopPolicyWithProgressFrom(policy, current);
    m_core.playbackRuntimeState =
        reducePlaybackRuntime(m_core.playbackRuntimeState,
                              PlaybackRuntimeLoopConfigChanged{std::move(policy)})
            .state;
}

void LearningConfigPlayLoopRuntime::_seedRuntimeLoopPolicyFromStateRuntime()
{
    const std::optional<QList<Sentence>> sentences = m_core.playLoopSession().readSentences();
    if (!sentences)
        return;
    const QList<Sentence> segmented = _getSegmentedSentencesCachedRuntime(*sentences);
    m_core.runtimePolicySentences = segmented;
    m_core.playbackRuntimeState =
        reducePlaybackRuntime(
            m_core.playbackRuntimeState,
            PlaybackRuntimeLoopConfigChanged{_buildRuntimeLoopPolicyRuntime(segmented)})
            .state;
}

void LearningConfigPlayLoopRuntime::_syncCurrentSentenceFromReducerRuntime()
{
    const std::optional<int> index = m_core.playbackRuntimeState.currentSentenceIndex;
    const LearningConfigState &record = m_core.state();
    if (!index || index == record.currentSentenceIndex)
        return;
    if (record.playLoopMode == PlayLoopMode::singleSentence && record.singleSentenceIndex &&
        record.singleSentenceIndex != index) {
        return;
    }
    m_core.holder._emitRuntimeState(record.copyWith({.currentSentenceIndex = *index}));
}

void LearningConfigPlayLoopRuntime::_handleLoopPlayingChangeRuntime(bool isPlaying)
{
    _noteHiddenSkipPlayingChangeRuntime(isPlaying);
    if (m_core.state().playLoopMode != PlayLoopMode::singleSentence) {
        _clearLoopInitiatedPauseRuntime();
        return;
    }
    // The pause countdown between single-sentence repeats reacts to play and pause itself.
}

bool LearningConfigPlayLoopRuntime::_drivesReducerSingleRuntime() const
{
    const LearningConfigState &record = m_core.state();
    return record.playLoopMode == PlayLoopMode::singleSentence &&
           !isSentencePracticePlaybackContextForPracticeStep(record.isPracticeTabActive,
                                                             record.practiceStep, false);
}

bool LearningConfigPlayLoopRuntime::_isWatchPlayback() const
{
    const LearningConfigState &record = m_core.state();
    return record.isPracticeTabActive && m_core.watchSegment &&
           (record.practiceStep == PracticeProgressStep::watchWithoutSubtitle ||
            record.practiceStep == PracticeProgressStep::watchWithSubtitle);
}

void LearningConfigPlayLoopRuntime::_observeWatchPlaybackRuntime(RuntimeDuration position)
{
    const PlaybackRuntimeState &runtime = m_core.playbackRuntimeState;
    if (!_isWatchPlayback() || !m_core.playLoopSession().isPlaying() || runtime.pendingUserSeek ||
        runtime.pendingLoopSeek || runtime.activeTransientRangeSession) {
        return;
    }
    const TranscriptSegment &segment = *m_core.watchSegment;
    if (m_core.watchLastPosition && *m_core.watchLastPosition < position) {
        const qint64 w = wholeMilliseconds(*m_core.watchLastPosition);
        if (qint64(segment.beginTime) <= w && w < qint64(segment.endTime))
            m_core.watchPlaybackObserved = true;
    }
    m_core.watchLastPosition = position;
}

std::optional<int> LearningConfigPlayLoopRuntime::_pinnedSingleSentenceLoopIndexRuntime(
    const QList<Sentence> &segmented, RuntimeDuration position) const
{
    const LearningConfigState &record = m_core.state();
    if (record.playLoopMode != PlayLoopMode::singleSentence || !record.singleSentenceIndex)
        return std::nullopt;
    const int index = *record.singleSentenceIndex;
    if (index < 0 || index >= segmented.size())
        return std::nullopt;
    if (wholeMilliseconds(position) < qint64(segmented.at(index).endTime))
        return std::nullopt;
    return index;
}

bool LearningConfigPlayLoopRuntime::_resolvePendingSingleSentenceLoopTargetRuntime(
    RuntimeDuration position, const QList<Sentence> &segmented)
{
    if (!m_core.pendingSingleSentenceSeek)
        return true;
    const ArrivalCondition arrival = m_core.pendingSingleSentenceSeek->arrival;
    if (!arrival.isSatisfiedBy(position))
        return false;
    const auto *near = arrival.as<ArrivalNearPosition>();
    const std::optional<int> index = m_core.loopCommands._resolveSentenceIndexForPositionRuntime(
        near ? near->target : position, segmented);
    if (!index)
        return false;
    m_core.loopCommands._syncSingleSentenceTargetFromManualSeekRuntime(*index);
    if (isUserTakeoverSeek(m_core.playbackRuntimeState.pendingUserSeek))
        m_core.holder.endManualSeeking();
    return true;
}

QCoro::Task<void> LearningConfigPlayLoopRuntime::_runLoopControlAction(ControlAction action)
{
    if (m_core.isClosed())
        co_return;
    TPlayerAdapter *adapter = m_core.playLoopSession().adapter();
    if (!adapter) {
        co_await action();
        co_return;
    }
    co_await PlayerControlBoundary::runControlAction(*adapter, std::move(action), false);
}

void LearningConfigPlayLoopRuntime::_savePositionRuntime(qint64 seconds,
                                                         const QString &transcriptId)
{
    if (seconds < 0)
        return;
    const MediaDuration duration =
        m_core.playLoopSession().adapterDuration().value_or(MediaDuration{0});
    m_core.lastPositionSaver.scheduleSave(persistableLastPositionSeconds(duration, seconds),
                                          transcriptId);
}

bool LearningConfigPlayLoopRuntime::_shouldTracePlaybackRuntimeEvent(
    const PlaybackRuntimeEvent &event) const
{
    return !(std::holds_alternative<PlaybackRuntimePositionChanged>(event) &&
             !m_core.state().isPracticeTabActive && !m_core.playbackRuntimeState.pendingUserSeek);
}

QString LearningConfigPlayLoopRuntime::_debugPlaybackRuntimeState() const
{
    const LearningConfigState &record = m_core.state();
    const PlaybackRuntimeState &runtime = m_core.playbackRuntimeState;
    return QStringLiteral("mode=") + playLoopModeCodec().encode(record.playLoopMode) +
           QStringLiteral(",range=") + playLoopModeCodec().encode(record.loopRangeMode()) +
           QStringLiteral(",current=") + textOf(record.currentSentenceIndex) +
           QStringLiteral(",single=") + textOf(record.singleSentenceIndex) +
           QStringLiteral(",practice=") + textOf(record.isPracticeTabActive) +
           QStringLiteral(",index=") + textOf(runtime.currentSentenceIndex) +
           QStringLiteral(",pending=") +
           (runtime.pendingUserSeek ? valueName(runtime.pendingUserSeek->reason)
                                    : QStringLiteral("null"));
}

std::optional<QString>
LearningConfigPlayLoopRuntime::_debugPlaybackRuntimeEvent(const PlaybackRuntimeEvent &event)
{
    return std::visit(
        [](const auto &value) -> std::optional<QString> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PlaybackRuntimeCompleted>) {
                return QStringLiteral("completed");
            } else if constexpr (std::is_same_v<T, PlaybackRuntimePlayingChanged>) {
                return QStringLiteral("playingChanged(isPlaying=") + textOf(value.isPlaying) +
                       QLatin1Char(')');
            } else if constexpr (std::is_same_v<T, PlaybackRuntimePositionChanged>) {
                return QStringLiteral("positionChanged(pos=") + msText(value.position) +
                       QLatin1Char(')');
            } else if constexpr (std::is_same_v<T, PlaybackRuntimeManualSeekCancelled>) {
                return QStringLiteral("manualSeekCancelled");
            } else if constexpr (std::is_same_v<T, PlaybackRuntimeManualSeekEnded>) {
                return QStringLiteral("manualSeekEnded");
            } else if constexpr (std::is_same_v<T, PlaybackRuntimeManualSeekStarted>) {
                return QStringLiteral("manualSeekStarted(pos=") +
                       (value.targetPosition ? msText(*value.targetPosition)
                                             : QStringLiteral("null")) +
                       QStringLiteral(",index=") + textOf(value.targetSentenceIndex) +
                       QStringLiteral(",reason=") + valueName(value.reason) + QLatin1Char(')');
            } else {
                return std::nullopt;
            }
        },
        event);
}

bool LearningConfigPlayLoopRuntime::_dispatchLoopBoundaryDecisionRuntime(
    const PlaybackRuntimeDecision &, int, RuntimeDuration, int, int, std::optional<int>)
{
    return false;
}

bool LearningConfigPlayLoopRuntime::_maybeHandleSegmentBoundaryRuntime(RuntimeDuration)
{
    return false;
}

bool LearningConfigPlayLoopRuntime::_maybeSkipHiddenContentRuntime(RuntimeDuration)
{
    return false;
}

void LearningConfigPlayLoopRuntime::_scrollToCurrentSentenceRuntime(const QList<Sentence> &, int) {}

} // namespace velmo
