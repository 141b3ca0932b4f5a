#include "features/player/cubit/learning_config_play_loop_runtime.h"

#include "features/player/cubit/learning_config_core.h"
#include "features/player/play_loop/modes/single_sentence_loop.h"
#include "features/player/playback_runtime/playback_context_resolver.h"
#include "features/player/playback_runtime/playback_runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>
#include <variant>

namespace velmo {

namespace detail {

// Whether the holder is closed, for the waits of the follow scroll.
struct LoopExecHolderClosedTest
{
    LearningConfigCore *core;
    bool operator()() const { return core->isClosed(); }
};

} // namespace detail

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
    QList<Sentence> segmented = m_core.segmentedSentenceCache.get(
        record.abLoopBeginSentenceId, record.abLoopEndSentenceId,
        [&record](const QList<Sentence> &all) { return record.segmentSentences(all); },
        record.currentSegment, record.loopRangeMode() == PlayLoopMode::abLoop, record.isSegmentMode,
        sentences);
    _maybeTrackSegmentEarlyStartCue(sentences);
    return segmented;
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
    SingleSentenceCountdownTimer &countdown = *m_core.singleSentenceCountdown;
    if (isPlaying) {
        // Play during a pause repeats at once.
        m_core.runDetached(m_core.loopIntervalKeepAlive->stop(),
                           QStringLiteral("loop interval keep-alive stop"));
        if (countdown.isActive() && !countdown.resumeNow())
            _cancelPendingSingleSentenceLoopRuntime();
        return;
    }
    if (countdown.consumeLoopInitiatedPause())
        return;
    if (_isAppInBackground())
        return;
    // A pause by the user ends a pending repeat.
    _cancelPendingSingleSentenceLoopRuntime();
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
    return record.isPracticeTabActive && _watchSegment() &&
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
    const TranscriptSegment segment = *_watchSegment();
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

// ---- Loop ends ---------------------------------------------------------------------------------

namespace {

std::optional<PlaybackRuntimeSeekCommand>
firstSeekCommand(const QList<PlaybackRuntimeCommand> &commands)
{
    for (const PlaybackRuntimeCommand &command : commands) {
        if (const auto *seek = std::get_if<PlaybackRuntimeSeekCommand>(&command))
            return *seek;
    }
    return std::nullopt;
}

// The A-B loop's played count, also as a single loop's range.
int abPlayedCount(const RuntimeLoopPolicy &policy)
{
    if (const auto *ab = policy.as<RuntimeAbLoop>())
        return ab->playedCount;
    if (const auto *single = policy.as<RuntimeSingleSentenceLoop>()) {
        if (single->range) {
            if (const auto *ab = single->range->as<RuntimeAbLoop>())
                return ab->playedCount;
        }
    }
    return 0;
}

std::optional<int> singleIndexOf(const RuntimeLoopPolicy &policy)
{
    if (const auto *single = policy.as<RuntimeSingleSentenceLoop>())
        return single->sentenceIndex;
    return std::nullopt;
}

int singleCountOf(const RuntimeLoopPolicy &policy)
{
    if (const auto *single = policy.as<RuntimeSingleSentenceLoop>())
        return single->playedCount;
    return 0;
}

QString segmentIdText(const std::optional<TranscriptSegment> &segment)
{
    return segment ? QString::number(segment->id) : QStringLiteral("null");
}

} // namespace

std::optional<TranscriptSegment> LearningConfigPlayLoopRuntime::_watchSegment() const
{
    if (m_core.watchSegment)
        return m_core.watchSegment;
    return m_core.state().currentSegment;
}

void LearningConfigPlayLoopRuntime::_startLoopSeekRuntime(const PlayLoopSession::Seek &seek,
                                                          RuntimeDuration target)
{
    m_core.runDetached(_runLoopControlAction([seek, target] { return seek(target); }),
                       QStringLiteral("loop seek"));
}

bool LearningConfigPlayLoopRuntime::_dispatchLoopBoundaryDecisionRuntime(
    const PlaybackRuntimeDecision &decision, int outerPlayedCountBefore, RuntimeDuration position,
    int sentenceCount, int singlePlayedCount, std::optional<int> previousSingleIndex)
{
    const std::optional<PlaybackRuntimeSeekCommand> seek = firstSeekCommand(decision.commands);
    switch (m_core.state().playLoopMode) {
    case PlayLoopMode::full:
        if (seek || outerPlayedCount(decision.state.loopPolicy) != outerPlayedCountBefore)
            return _executeFullLoopCompletionRuntime(decision, position, seek);
        return false;
    case PlayLoopMode::segment:
        return seek && _executeSegmentLoopSeekBackRuntime(decision, position, *seek);
    case PlayLoopMode::abLoop:
        return seek && _executeAbLoopSeekBackRuntime(decision, position, *seek);
    case PlayLoopMode::singleSentence:
        if (!_drivesReducerSingleRuntime() || decision.commands.isEmpty())
            return false;
        if (_isSingleSentenceRangeRestartTickRuntime(sentenceCount, singlePlayedCount))
            return _executeSingleSentenceRangeRestartRuntime(decision, position, seek);
        return seek && _executeSingleSentenceLoopRuntime(decision, position, *seek,
                                                         singlePlayedCount, previousSingleIndex);
    case PlayLoopMode::none:
        return false;
    }
    return false;
}

bool LearningConfigPlayLoopRuntime::_executeFullLoopCompletionRuntime(
    const PlaybackRuntimeDecision &decision, RuntimeDuration position,
    const std::optional<PlaybackRuntimeSeekCommand> &seek)
{
    _reportWatchSegmentEndRuntime(position);
    const PlayLoopSession::Seek seekCallback = m_core.playLoopSession().onSeek();
    if (!seekCallback)
        return false;
    int fullCount = outerPlayedCount(decision.state.loopPolicy);
    // At its target the reducer's loop starts counting again while the media rests at its end;
    // the learner sees the plays that were made, not the fresh count.
    if (!seek && fullCount == 0) {
        if (const auto *full = decision.state.loopPolicy.as<RuntimeFullLoop>();
            full && full->targetCount)
            fullCount = *full->targetCount;
    }
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.fullLoopPlayedCount = fullCount}));
    _scheduleSnapshotSaveFromDecisionRuntime(decision);
    if (!seek) {
        trace(QStringLiteral("p5loop:fullStop pos=") + msText(position) +
              QStringLiteral(" fullCount=") + QString::number(fullCount));
        return true;
    }
    m_core.holder.jumpToSentence(decision.state.currentSentenceIndex.value_or(0));
    _startLoopSeekRuntime(seekCallback, seek->position);
    if (const PlayLoopSession::Callback &resume = m_core.playLoopSession().onResume())
        resume();
    trace(QStringLiteral("p5loop:fullRestart pos=") + msText(position) +
          QStringLiteral(" target=") + msText(seek->position) + QStringLiteral(" fullCount=") +
          QString::number(fullCount));
    return true;
}

void LearningConfigPlayLoopRuntime::_pauseOrResumeAfterSeekRuntime(RuntimePlaybackAfterSeek after)
{
    PlayLoopSession &session = m_core.playLoopSession();
    if (after == RuntimePlaybackAfterSeek::pause) {
        if (session.onPause())
            session.onPause()();
    } else if (session.onResume()) {
        session.onResume()();
    }
}

bool LearningConfigPlayLoopRuntime::_executeSegmentLoopSeekBackRuntime(
    const PlaybackRuntimeDecision &decision, RuntimeDuration position,
    const PlaybackRuntimeSeekCommand &seek)
{
    _reportWatchSegmentEndRuntime(position);
    PlayLoopSession &session = m_core.playLoopSession();
    const PlayLoopSession::Seek seekCallback = session.onSeek();
    if (!seekCallback)
        return false;
    const std::optional<TranscriptSegment> segment = m_core.state().currentSegment;
    if (segment && session.onCompleteSegment())
        session.onCompleteSegment()(segment->id);
    const int fullCount = outerPlayedCount(decision.state.loopPolicy);
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.fullLoopPlayedCount = fullCount}));
    _scheduleSnapshotSaveFromDecisionRuntime(decision);
    _startLoopSeekRuntime(seekCallback, seek.position);
    m_core.holder.jumpToSentence(decision.state.currentSentenceIndex.value_or(0));
    _pauseOrResumeAfterSeekRuntime(seek.afterSeek);
    trace(QStringLiteral("p5loop:segmentSeekBack pos=") + msText(position) +
          QStringLiteral(" target=") + msText(seek.position) + QStringLiteral(" after=") +
          valueName(seek.afterSeek) + QStringLiteral(" seg=") + segmentIdText(segment) +
          QStringLiteral(" fullCount=") + QString::number(fullCount));
    return true;
}

bool LearningConfigPlayLoopRuntime::_executeAbLoopSeekBackRuntime(
    const PlaybackRuntimeDecision &decision, RuntimeDuration position,
    const PlaybackRuntimeSeekCommand &seek)
{
    _reportWatchSegmentEndRuntime(position);
    const PlayLoopSession::Seek seekCallback = m_core.playLoopSession().onSeek();
    if (!seekCallback)
        return false;
    const int abCount = abPlayedCount(decision.state.loopPolicy);
    // An endless A-B loop leaves the shown count alone.
    if (m_core.state().abLoopTargetCount)
        m_core.holder._emitRuntimeState(m_core.state().copyWith({.abLoopPlayedCount = abCount}));
    _scheduleSnapshotSaveFromDecisionRuntime(decision);
    _startLoopSeekRuntime(seekCallback, seek.position);
    m_core.holder.jumpToSentence(decision.state.currentSentenceIndex.value_or(0));
    _pauseOrResumeAfterSeekRuntime(seek.afterSeek);
    trace(QStringLiteral("p5loop:abSeekBack pos=") + msText(position) + QStringLiteral(" target=") +
          msText(seek.position) + QStringLiteral(" after=") + valueName(seek.afterSeek) +
          QStringLiteral(" abCount=") + QString::number(abCount));
    return true;
}

SingleSentenceCountdownTimer::FireAction
LearningConfigPlayLoopRuntime::_seekThenContinueFireAction(PlayLoopSession::Seek seekCallback)
{
    LearningConfigCore *core = &m_core;
    return [core, seekCallback](SingleSentenceCountdownTimer::Position target) {
        core->runDetached(core->playLoop._runLoopControlAction([core, seekCallback, target] {
            return core->playLoop._seekThenContinueLoopRuntime(seekCallback, target);
        }),
                          QStringLiteral("loop repeat"));
    };
}

SingleSentenceCountdownTimer::Action LearningConfigPlayLoopRuntime::_sessionPauseAction() const
{
    return m_core.playLoopSession().onPause();
}

bool LearningConfigPlayLoopRuntime::_executeSingleSentenceLoopRuntime(
    const PlaybackRuntimeDecision &decision, RuntimeDuration position,
    const PlaybackRuntimeSeekCommand &seek, int singleCountBefore,
    std::optional<int> singleIndexBefore)
{
    _reportWatchSegmentEndRuntime(position);
    const PlayLoopSession::Seek seekCallback = m_core.playLoopSession().onSeek();
    if (!seekCallback)
        return false;
    const std::optional<int> newIndex = singleIndexOf(decision.state.loopPolicy);
    const int newCount = singleCountOf(decision.state.loopPolicy);
    if (seek.metadata.reason == PlaybackRuntimeCommandReason::singleSentenceLoopCompleted) {
        _cancelCountdownRuntime(false);
        m_core.holder._emitRuntimeState(
            m_core.state().copyWith({.singleSentenceIndex = newIndex,
                                     .singleSentenceLoopPlayedCount = newCount,
                                     .singleSentenceLoopIntervalRemainingSeconds = absent,
                                     .currentSentenceIndex = newIndex}));
        _scheduleSnapshotSaveFromDecisionRuntime(decision);
        _startLoopSeekRuntime(seekCallback, seek.position);
        if (const PlayLoopSession::Callback &pause = m_core.playLoopSession().onPause())
            pause();
        trace(QStringLiteral("p2single:stop pos=") + msText(position) + QStringLiteral(" idx=") +
              textOf(newIndex) + QStringLiteral(" seek=") + msText(seek.position) +
              QStringLiteral(" played=") + QString::number(newCount));
        return true;
    }
    const bool advance = newIndex != singleIndexBefore;
    if (advance || newCount != singleCountBefore) {
        m_core.holder._emitRuntimeState(
            m_core.state().copyWith({.singleSentenceIndex = newIndex,
                                     .singleSentenceLoopPlayedCount = newCount,
                                     .currentSentenceIndex = newIndex}));
    }
    _scheduleSnapshotSaveFromDecisionRuntime(decision);
    const int interval = m_core.state().singleSentenceLoopIntervalSeconds;
    m_core.singleSentenceCountdown->schedule(
        interval, _sessionPauseAction(), _seekThenContinueFireAction(seekCallback), seek.position);
    trace(QStringLiteral("p2single:") +
          (advance ? QStringLiteral("advance") : QStringLiteral("repeat")) +
          QStringLiteral(" pos=") + msText(position) + QStringLiteral(" idx=") + textOf(newIndex) +
          QStringLiteral(" seek=") + msText(seek.position) + QStringLiteral(" played=") +
          QString::number(newCount) + QStringLiteral(" interval=") + QString::number(interval));
    return true;
}

bool LearningConfigPlayLoopRuntime::_executeSingleSentenceRangeRestartRuntime(
    const PlaybackRuntimeDecision &decision, RuntimeDuration position,
    const std::optional<PlaybackRuntimeSeekCommand> &seek)
{
    _reportWatchSegmentEndRuntime(position);
    PlayLoopSession &session = m_core.playLoopSession();
    const PlayLoopSession::Seek seekCallback = session.onSeek();
    if (!seekCallback)
        return false;
    const LearningConfigState &record = m_core.state();
    const PlayLoopMode range = record.loopRangeMode();
    const bool continues = seek && seek->afterSeek == RuntimePlaybackAfterSeek::play;
    if (range == PlayLoopMode::segment && record.currentSegment && session.onCompleteSegment())
        session.onCompleteSegment()(record.currentSegment->id);
    _cancelCountdownRuntime(false);
    const RuntimeLoopPolicy &policy = decision.state.loopPolicy;
    const std::optional<int> singleIndex = singleIndexOf(policy);
    const int singleCount = singleCountOf(policy);
    const int fullCount = outerPlayedCount(policy);
    const int abCount = abPlayedCount(policy);
    m_core.holder._emitRuntimeState(
        m_core.state().copyWith({.singleSentenceIndex = singleIndex,
                                 .singleSentenceLoopPlayedCount = singleCount,
                                 .singleSentenceLoopIntervalRemainingSeconds = absent,
                                 .fullLoopPlayedCount = fullCount,
                                 .abLoopPlayedCount = abCount,
                                 .currentSentenceIndex = decision.state.currentSentenceIndex}));
    _scheduleSnapshotSaveFromDecisionRuntime(decision);
    if (continues) {
        m_core.singleSentenceCountdown->schedule(
            m_core.state().singleSentenceLoopIntervalSeconds, _sessionPauseAction(),
            _seekThenContinueFireAction(seekCallback), seek->position);
    } else {
        if (seek)
            _startLoopSeekRuntime(seekCallback, seek->position);
        if (const PlayLoopSession::Callback &pause = m_core.playLoopSession().onPause())
            pause();
    }
    trace(QStringLiteral("p5range:restart pos=") + msText(position) + QStringLiteral(" range=") +
          playLoopModeCodec().encode(range) + QStringLiteral(" continue=") + textOf(continues) +
          QStringLiteral(" seek=") + (seek ? msText(seek->position) : QStringLiteral("none")) +
          QStringLiteral(" idx=") + textOf(singleIndex) + QStringLiteral(" singlePlayed=") +
          QString::number(singleCount) + QStringLiteral(" abCount=") + QString::number(abCount) +
          QStringLiteral(" fullCount=") + QString::number(fullCount));
    return true;
}

bool LearningConfigPlayLoopRuntime::_isSingleSentenceRangeRestartTickRuntime(
    int sentenceCount, int singleCountBefore) const
{
    const LearningConfigState &record = m_core.state();
    const PlayLoopMode range = record.loopRangeMode();
    if (range != PlayLoopMode::abLoop && range != PlayLoopMode::segment &&
        range != PlayLoopMode::full) {
        return false;
    }
    const std::optional<int> index =
        record.singleSentenceIndex ? record.singleSentenceIndex : record.currentSentenceIndex;
    if (!index)
        return false;
    return decideSingleSentenceLoopEnd(
               SingleSentenceLoopState{*index, singleCountBefore,
                                       record.singleSentenceLoopTargetCount},
               sentenceCount)
        .isStop();
}

QCoro::Task<void>
LearningConfigPlayLoopRuntime::_seekThenContinueLoopRuntime(PlayLoopSession::Seek seek,
                                                            RuntimeDuration target)
{
    const int generation = m_core.loopResumeGeneration;
    const LifetimeToken alive = m_core.lifetime.token();
    co_await seek(target);
    if (!alive || m_core.isClosed() || m_core.loopResumeGeneration != generation)
        co_return;
    if (const PlayLoopSession::Callback resume = m_core.playLoopSession().onResume())
        resume();
}

void LearningConfigPlayLoopRuntime::_scheduleSnapshotSaveFromDecisionRuntime(
    const PlaybackRuntimeDecision &decision)
{
    for (const PlaybackRuntimeCommand &command : decision.commands) {
        if (std::holds_alternative<PlaybackRuntimeSaveLoopSnapshotCommand>(command)) {
            m_core.loopCommands._scheduleSnapshotSaveRuntime();
            return;
        }
    }
}

void LearningConfigPlayLoopRuntime::_cancelPendingSingleSentenceLoopRuntime()
{
    _cancelCountdownRuntime(false);
    if (m_core.isClosed() || !m_core.state().singleSentenceLoopIntervalRemainingSeconds)
        return;
    m_core.holder._emitRuntimeState(
        m_core.state().copyWith({.singleSentenceLoopIntervalRemainingSeconds = absent}));
}

void LearningConfigPlayLoopRuntime::_scheduleSingleSentenceLoopReplayCommandsRuntime(
    const QList<PlaybackRuntimeCommand> &commands,
    std::shared_ptr<const PlaybackCommandExecutor> executor)
{
    if (m_core.isClosed() || !executor)
        return;
    const int interval = m_core.state().singleSentenceLoopIntervalSeconds;
    std::optional<PlaybackRuntimeSeekCommand> seek;
    QList<PlaybackRuntimeCommand> pauses;
    QList<PlaybackRuntimeCommand> seekAndPlay;
    for (const PlaybackRuntimeCommand &command : commands) {
        if (commandMetadata(command).reason !=
            PlaybackRuntimeCommandReason::singleSentenceLoopReplay)
            continue;
        if (const auto *seekCommand = std::get_if<PlaybackRuntimeSeekCommand>(&command)) {
            if (!seek)
                seek = *seekCommand;
            seekAndPlay.append(command);
        } else if (std::holds_alternative<PlaybackRuntimePlayCommand>(command)) {
            seekAndPlay.append(command);
        } else if (std::holds_alternative<PlaybackRuntimePauseCommand>(command)) {
            pauses.append(command);
        }
    }
    if (!seek)
        return;
    trace(QStringLiteral("single:practiceReplaySchedule seek=") + msText(seek->position) +
          QStringLiteral(" interval=") + QString::number(interval) +
          QStringLiteral(" pauseCommands=") + QString::number(pauses.size()));
    LearningConfigCore *core = &m_core;
    SingleSentenceCountdownTimer::Action pause;
    if (!pauses.isEmpty()) {
        pause = [core, executor, pauses] {
            core->runDetached(core->playLoop._runLoopControlAction([executor, pauses] {
                return executor->execute(pauses,
                                         PlaybackCommandRecordPolicy::ignoreRecordSentencePlay);
            }),
                              QStringLiteral("practice replay pause"));
        };
    }
    auto onFire = [core, executor, seekAndPlay,
                   interval](SingleSentenceCountdownTimer::Position target) {
        core->runDetached(
            core->playLoop._runLoopControlAction([core, executor, seekAndPlay, interval, target] {
                core->playLoop.trace(QStringLiteral("single:practiceReplaySeekAndPlay seek=") +
                                     msText(target) + QStringLiteral(" interval=") +
                                     QString::number(interval) + QStringLiteral(" commands=") +
                                     QString::number(seekAndPlay.size()));
                return executor->execute(seekAndPlay,
                                         PlaybackCommandRecordPolicy::ignoreRecordSentencePlay);
            }),
            QStringLiteral("practice replay"));
    };
    m_core.singleSentenceCountdown->schedule(interval, std::move(pause), std::move(onFire),
                                             seek->position);
}

// ---- The pause countdown -----------------------------------------------------------------------

bool LearningConfigPlayLoopRuntime::isSingleSentenceCountdownActive() const
{
    return m_core.singleSentenceCountdown->isActive();
}

void LearningConfigPlayLoopRuntime::holdSingleSentenceCountdownForBackground()
{
    if (!isSingleSentenceCountdownActive())
        return;
    m_core.runDetached(m_core.loopIntervalKeepAlive->start(),
                       QStringLiteral("loop interval keep-alive start"));
}

void LearningConfigPlayLoopRuntime::resyncSingleSentenceCountdown()
{
    m_core.runDetached(m_core.loopIntervalKeepAlive->stop(),
                       QStringLiteral("loop interval keep-alive stop"));
    m_core.singleSentenceCountdown->resync();
}

void LearningConfigPlayLoopRuntime::_clearLoopInitiatedPauseRuntime()
{
    m_core.singleSentenceCountdown->clearLoopInitiatedPause();
}

void LearningConfigPlayLoopRuntime::_cancelCountdownRuntime(bool clearRemaining)
{
    m_core.singleSentenceCountdown->cancel(clearRemaining);
}

bool LearningConfigPlayLoopRuntime::_isAppInBackground() const
{
    return m_core.env.appProcess && m_core.env.appProcess->appInBackground();
}

// ---- Segment ends and following ----------------------------------------------------------------

QList<Sentence> segmentCuesHiddenByEarlyStart(const TranscriptSegment &segment,
                                              const QList<Sentence> &sentences)
{
    QList<Sentence> hidden;
    for (const Sentence &sentence : sentences) {
        if (sentence.beginTime < segment.beginTime && segment.beginTime < sentence.endTime)
            hidden.append(sentence);
    }
    return hidden;
}

void LearningConfigPlayLoopRuntime::_maybeTrackSegmentEarlyStartCue(
    const QList<Sentence> &sentences)
{
    const LearningConfigState &record = m_core.state();
    if (!record.isSegmentMode || !record.currentSegment)
        return;
    const TranscriptSegment &segment = *record.currentSegment;
    if (m_core.earlyStartCueSegmentIds.contains(segment.id))
        return;
    const QList<Sentence> hidden = segmentCuesHiddenByEarlyStart(segment, sentences);
    if (hidden.isEmpty())
        return;
    m_core.earlyStartCueSegmentIds.insert(segment.id);
    qint64 maxEarlyMs = 0;
    bool anchorHidden = false;
    for (const Sentence &sentence : hidden) {
        maxEarlyMs =
            std::max(maxEarlyMs, qint64(std::llround(segment.beginTime - sentence.beginTime)));
        if (sentence.id == segment.beginSentenceId)
            anchorHidden = true;
    }
    if (!m_core.env.capture)
        return;
    json::Object properties;
    properties["segment_id"] = segment.id;
    properties["hidden_count"] = qint64(hidden.size());
    properties["max_early_ms"] = maxEarlyMs;
    properties["begin_anchor_hidden"] = anchorHidden;
    properties["practice_tab"] = record.isPracticeTabActive;
    m_core.runDetached(
        m_core.env.capture(QStringLiteral("segment_early_start_cue_hidden"), std::move(properties)),
        QStringLiteral("segment early start event"));
}

bool LearningConfigPlayLoopRuntime::_isSentencePracticeStepRuntime() const
{
    const LearningConfigState &record = m_core.state();
    return record.isPracticeTabActive &&
           (record.practiceStep == PracticeProgressStep::sentencePractice ||
            record.practiceStep == PracticeProgressStep::completed);
}

bool LearningConfigPlayLoopRuntime::_maybeHandleSegmentBoundaryRuntime(RuntimeDuration position,
                                                                       bool mediaCompleted)
{
    const LearningConfigState &record = m_core.state();
    const std::optional<SegmentBoundaryTransition> boundary =
        m_core.segmentBoundaryResolver.resolveActiveSegmentBoundary(
            record.currentSegment, record.playLoopMode == PlayLoopMode::segment,
            record.isSegmentMode, record.playLoopMode == PlayLoopMode::singleSentence, position,
            record.playLoopMode == PlayLoopMode::full && record.isPracticeTabActive);
    if (!boundary) {
        m_core.handledSegmentEndId.reset();
        return false;
    }
    PlayLoopSession &session = m_core.playLoopSession();
    if (_isSentencePracticeStepRuntime()) {
        if (m_core.handledSegmentEndId == boundary->segmentId)
            return false;
        if (!mediaCompleted && !session.isPlaying())
            return false;
        m_core.handledSegmentEndId = boundary->segmentId;
        if (session.onCompleteSegment())
            session.onCompleteSegment()(boundary->segmentId);
        return false;
    }
    if (m_core.handledSegmentEndId == boundary->segmentId)
        return true;
    if (!mediaCompleted && !session.isPlaying())
        return false;
    if (m_core.playbackRuntimeState.pendingUserSeek)
        return false;
    const PlayLoopSession::Seek seekCallback = session.onSeek();
    if (!seekCallback)
        return false;
    m_core.handledSegmentEndId = boundary->segmentId;
    _reportWatchSegmentEndRuntime(position);
    _startLoopSeekRuntime(seekCallback, boundary->begin);
    if (session.onCompleteSegment())
        session.onCompleteSegment()(boundary->segmentId);
    const bool continues = boundary->action == SegmentBoundaryAction::seekBeginAndContinue;
    if (!continues || m_core.stopAtMediaEnd) {
        if (session.onPause())
            session.onPause()();
        if (continues)
            _finishStopAtMediaEndRuntime();
    } else {
        m_core.holder.jumpToSentence(0);
        if (session.onResume())
            session.onResume()();
    }
    return true;
}

void LearningConfigPlayLoopRuntime::_reportWatchSegmentEndRuntime(RuntimeDuration position)
{
    const std::optional<TranscriptSegment> segment = _watchSegment();
    if (!_isWatchPlayback() || !m_core.watchPlaybackObserved || !segment)
        return;
    if (!m_core.segmentBoundaryResolver.hasReachedEnd(*segment, position))
        return;
    m_core.watchPlaybackObserved = false;
    m_core.watchLastPosition.reset();
    const LearningConfigState &record = m_core.state();
    const WatchSegmentCompletion completion{record.playLoopMode == PlayLoopMode::none,
                                            m_core.watchPlaybackGeneration, segment->id,
                                            record.practiceStep};
    if (!m_core.isClosed() && !m_core.streamsClosed)
        Q_EMIT m_core.holder.watchSegmentCompleted(completion);
}

std::optional<double> LearningConfigPlayLoopRuntime::_sentenceLeadingEdgeRuntime(int index) const
{
    return sentenceLeadingEdge(m_core.state().itemScrollController, index);
}

void LearningConfigPlayLoopRuntime::_scrollToCurrentSentenceRuntime(
    const QList<Sentence> &segmented, int index)
{
    if (m_core.scrollingToSentenceIndex == index)
        return;
    m_core.scrollingToSentenceIndex = index;
    m_core.runDetached(_scrollToCurrentSentenceTask(int(segmented.size()), index),
                       QStringLiteral("follow scroll"));
}

QCoro::Task<void> LearningConfigPlayLoopRuntime::_scrollToCurrentSentenceTask(int itemCount,
                                                                              int index)
{
    const LifetimeToken alive = m_core.lifetime.token();
    LearningConfigCore *core = &m_core;
    const LearningConfigState record = m_core.state();
    std::optional<int> scrolled;
    std::exception_ptr failure;
    try {
        scrolled = co_await m_core.autoScroller.scrollToCurrentSentence(
            record.autoScroll, record.itemScrollController, index,
            _sentenceLeadingEdgeRuntime(index), detail::LoopExecHolderClosedTest{core},
            record.lastScrolledIndex, itemCount, m_core.sentenceListIsWide);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (m_core.scrollingToSentenceIndex == index)
        m_core.scrollingToSentenceIndex.reset();
    if (failure)
        std::rethrow_exception(failure);
    if (scrolled && !m_core.isClosed())
        m_core.holder._emitRuntimeState(m_core.state().copyWith({.lastScrolledIndex = *scrolled}));
}

// ---- The media's end ---------------------------------------------------------------------------

void LearningConfigPlayLoopRuntime::_handleCompletedEventRuntime()
{
    PlayLoopSession &session = m_core.playLoopSession();
    const LearningConfigState &record = m_core.state();
    const std::optional<TranscriptSegment> segment = record.currentSegment;
    const std::optional<MediaDuration> duration = session.adapterDuration();

    // 2: a watched segment that ends with the media.
    if (_isWatchPlayback() &&
        (m_core.watchPlaybackObserved || (segment && m_core.handledSegmentEndId == segment->id)) &&
        segment && duration && duration->count() > 0) {
        const qint64 m = wholeMilliseconds(*duration);
        const PlaybackRuntimeState &runtime = m_core.playbackRuntimeState;
        if (qint64(segment->beginTime) <= m &&
            m_core.segmentBoundaryResolver.hasReachedEnd(*segment, *duration) &&
            qint64(segment->endTime) >= m - 50 && !runtime.pendingUserSeek &&
            !runtime.activeTransientRangeSession &&
            _maybeHandleSegmentBoundaryRuntime(durationOfMs(segment->endTime), true)) {
            return;
        }
    }

    // 3: the sentence-practice context runs its own single loop.
    if (m_core.state().playLoopMode == PlayLoopMode::singleSentence &&
        !_drivesReducerSingleRuntime())
        return;

    // 4-5.
    const std::optional<QList<Sentence>> sentences = session.readSentences();
    const PlayLoopMode mode = m_core.state().playLoopMode;
    if (mode == PlayLoopMode::none || (mode == PlayLoopMode::full && m_core.stopAtMediaEnd)) {
        const PlayLoopSession::Seek seekCallback = session.onSeek();
        if (!seekCallback)
            return;
        if (!sentences) {
            const PlaybackRuntimeDecision decision =
                reducePlaybackRuntime(m_core.playbackRuntimeState, PlaybackRuntimeCompleted{});
            m_core.playbackRuntimeState = decision.state;
            if (!decision.ignored)
                _applyMediaCompletionDecisionRuntime(decision, seekCallback);
        } else {
            const QList<Sentence> segmented = _getSegmentedSentencesCachedRuntime(*sentences);
            _syncRuntimeTickInputsRuntime(segmented);
            const std::optional<MediaDuration> position = session.adapterPosition();
            if (position && session.isPlaying() &&
                _isInsideMediaRangeRuntime(segmented, *position)) {
                m_core.playbackRuntimeState =
                    reducePlaybackRuntime(
                        m_core.playbackRuntimeState,
                        PlaybackRuntimePositionChanged{*position, m_core.holder.monotonicNowMs()})
                        .state;
                trace(QStringLiteral("media:completedInsideRange pos=") + msText(*position));
                return;
            }
            const PlaybackRuntimeDecision decision =
                reducePlaybackRuntime(m_core.playbackRuntimeState, PlaybackRuntimeCompleted{});
            m_core.playbackRuntimeState = decision.state;
            if (decision.ignored) {
                trace(QStringLiteral("media:completedDedup pos=") +
                      (position ? msText(*position) : QStringLiteral("null")));
            } else {
                _applyMediaCompletionDecisionRuntime(decision, seekCallback);
            }
        }
        _finishStopAtMediaEndRuntime();
        return;
    }

    // 6: a loop boundary at the media's end.
    if (!sentences)
        return;
    const QList<Sentence> segmented = _getSegmentedSentencesCachedRuntime(*sentences);
    if (segmented.isEmpty())
        return;
    _syncRuntimeTickInputsRuntime(segmented);
    const LearningConfigState &now = m_core.state();
    const RuntimeLoopPolicy &policy = m_core.playbackRuntimeState.loopPolicy;
    const int outerBefore = outerPlayedCount(policy);
    const int singlePlayedBefore = singleCountOf(policy);
    const std::optional<int> previousSingleIndex =
        now.singleSentenceIndex ? now.singleSentenceIndex : now.currentSentenceIndex;
    const PlaybackRuntimeDecision decision =
        reducePlaybackRuntime(m_core.playbackRuntimeState, PlaybackRuntimeCompleted{});
    m_core.playbackRuntimeState = decision.state;
    if (decision.ignored) {
        trace(QStringLiteral("loop:completedDedup mode=") +
              playLoopModeCodec().encode(m_core.state().playLoopMode));
        return;
    }
    _saveFinishedLastPositionRuntime();
    _dispatchLoopBoundaryDecisionRuntime(
        decision, outerBefore, _mediaCompletionBoundaryPositionRuntime(segmented),
        int(segmented.size()), singlePlayedBefore, previousSingleIndex);
}

void LearningConfigPlayLoopRuntime::_applyMediaCompletionDecisionRuntime(
    const PlaybackRuntimeDecision &decision, const PlayLoopSession::Seek &seek)
{
    _saveFinishedLastPositionRuntime();
    std::optional<RuntimeDuration> target;
    bool pauses = false;
    for (const PlaybackRuntimeCommand &command : decision.commands) {
        if (const auto *seekCommand = std::get_if<PlaybackRuntimeSeekCommand>(&command)) {
            if (!target)
                target = seekCommand->position;
        } else if (std::holds_alternative<PlaybackRuntimePauseCommand>(command)) {
            pauses = true;
        }
    }
    m_core.holder.jumpToSentence(decision.state.currentSentenceIndex.value_or(0));
    if (target)
        _startLoopSeekRuntime(seek, *target);
    if (pauses) {
        if (const PlayLoopSession::Callback pause = m_core.playLoopSession().onPause())
            pause();
    }
}

void LearningConfigPlayLoopRuntime::_setStopAtMediaEndRuntime(bool value)
{
    if (value == m_core.stopAtMediaEnd)
        return;
    m_core.stopAtMediaEnd = value;
    _seedRuntimeLoopPolicyFromStateRuntime();
}

void LearningConfigPlayLoopRuntime::_finishStopAtMediaEndRuntime()
{
    if (!m_core.stopAtMediaEnd)
        return;
    _setStopAtMediaEndRuntime(false);
    if (!m_core.isClosed() && !m_core.streamsClosed)
        Q_EMIT m_core.holder.stoppedAtMediaEnd();
}

bool LearningConfigPlayLoopRuntime::_isInsideMediaRangeRuntime(const QList<Sentence> &segmented,
                                                               RuntimeDuration position)
{
    if (segmented.isEmpty())
        return false;
    return durationOfMs(segmented.first().beginTime) <= position &&
           position < durationOfMs(segmented.last().endTime);
}

RuntimeDuration LearningConfigPlayLoopRuntime::_mediaCompletionBoundaryPositionRuntime(
    const QList<Sentence> &segmented)
{
    if (segmented.isEmpty())
        return RuntimeDuration{0};
    return durationOfMs(segmented.last().endTime);
}

void LearningConfigPlayLoopRuntime::_saveFinishedLastPositionRuntime()
{
    const std::optional<QString> transcriptId = m_core.playLoopSession().transcriptId();
    if (!transcriptId)
        return;
    m_core.lastPositionSaver.scheduleSave(0, *transcriptId);
    m_core.runDetached(m_core.lastPositionSaver.flush(), QStringLiteral("last position flush"));
}

bool LearningConfigPlayLoopRuntime::_maybeSkipHiddenContentRuntime(RuntimeDuration)
{
    return false;
}

} // namespace velmo
