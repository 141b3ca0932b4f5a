#pragma once

// The position pipeline of the holder: the play loop of one media session, the dispatch of the
// adapter's facts as reducer events, the per-tick pipeline that keeps the current sentence, the
// sentence plays and the saved position in step with playback, the reducer's loop policy built
// from the record, and the one way the loop makes the player seek, play or pause.

#include "features/player/play_loop/single_sentence_countdown_timer.h"
#include "features/player/playback_runtime/playback_adapter_fact.h"
#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_types.h"
#include "features/player/services/play_loop_session.h"
#include "features/player/services/playback_command_executor.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

struct LearningConfigCore;

// The sentences that begin before the segment and end after its begin: they straddle the begin
// and are left out of the segment's list.
QList<Sentence> segmentCuesHiddenByEarlyStart(const TranscriptSegment &segment,
                                              const QList<Sentence> &sentences);

class LearningConfigPlayLoopRuntime
{
public:
    using ControlAction = std::function<QCoro::Task<void>()>;

    explicit LearningConfigPlayLoopRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    void _startPlayLoopListenerRuntime(TPlayerAdapter *adapter,
                                       PlayLoopSession::ReadSentences readSentences,
                                       PlayLoopSession::Callback resume,
                                       PlayLoopSession::Callback pause, PlayLoopSession::Seek seek,
                                       PlayLoopSession::CompleteSegment completeSegment,
                                       std::optional<QString> transcriptId);
    void _stopPlayLoopListenerRuntime();

    void _dispatchPlaybackAdapterFact(const PlaybackAdapterFact &fact);
    void _dispatchPlaybackRuntimeEvent(const PlaybackRuntimeEvent &event);
    // Every raw position: straight to the pipeline while a user seek settles off the practice
    // tab.
    void _onRawPositionRuntime(RuntimeDuration position);

    void _handlePositionRuntime(RuntimeDuration position);
    void _listenPositionRuntime(RuntimeDuration position, std::optional<int> index,
                                const QList<Sentence> &segmented,
                                const std::optional<QString> &transcriptId);

    QList<Sentence> _getSegmentedSentencesCachedRuntime(const QList<Sentence> &sentences);
    void _syncRuntimeTickInputsRuntime(const QList<Sentence> &segmented);
    QList<RuntimeSentenceWindow>
    _runtimeWindowsFromSentencesRuntime(const QList<Sentence> &segmented);
    void _installRuntimeLoopPolicyRuntime(const QList<Sentence> &segmented);
    RuntimeLoopPolicy _buildRuntimeLoopPolicyRuntime(const QList<Sentence> &segmented) const;
    void _seedRuntimeLoopPolicyFromStateRuntime();
    void _syncCurrentSentenceFromReducerRuntime();
    void _handleLoopPlayingChangeRuntime(bool isPlaying);
    bool _drivesReducerSingleRuntime() const;

    void _observeWatchPlaybackRuntime(RuntimeDuration position);
    bool _isWatchPlayback() const;

    std::optional<int> _pinnedSingleSentenceLoopIndexRuntime(const QList<Sentence> &segmented,
                                                             RuntimeDuration position) const;
    bool _resolvePendingSingleSentenceLoopTargetRuntime(RuntimeDuration position,
                                                        const QList<Sentence> &segmented);

    // Runs the action through the adapter's control boundary (readiness not required), or as
    // it is without an adapter; nothing once the holder is closed.
    QCoro::Task<void> _runLoopControlAction(ControlAction action);
    void _savePositionRuntime(qint64 seconds, const QString &transcriptId);

    bool _shouldTracePlaybackRuntimeEvent(const PlaybackRuntimeEvent &event) const;
    QString _debugPlaybackRuntimeState() const;
    static std::optional<QString> _debugPlaybackRuntimeEvent(const PlaybackRuntimeEvent &event);

    // Loop ends: the reducer's boundary decisions carried out on the play loop's callbacks.
    bool _dispatchLoopBoundaryDecisionRuntime(const PlaybackRuntimeDecision &decision,
                                              int outerPlayedCount, RuntimeDuration position,
                                              int sentenceCount, int singlePlayedCount,
                                              std::optional<int> previousSingleIndex);
    bool _executeFullLoopCompletionRuntime(const PlaybackRuntimeDecision &decision,
                                           RuntimeDuration position,
                                           const std::optional<PlaybackRuntimeSeekCommand> &seek);
    bool _executeSegmentLoopSeekBackRuntime(const PlaybackRuntimeDecision &decision,
                                            RuntimeDuration position,
                                            const PlaybackRuntimeSeekCommand &seek);
    bool _executeAbLoopSeekBackRuntime(const PlaybackRuntimeDecision &decision,
                                       RuntimeDuration position,
                                       const PlaybackRuntimeSeekCommand &seek);
    bool _executeSingleSentenceLoopRuntime(const PlaybackRuntimeDecision &decision,
                                           RuntimeDuration position,
                                           const PlaybackRuntimeSeekCommand &seek,
                                           int singleCountBefore,
                                           std::optional<int> singleIndexBefore);
    bool _executeSingleSentenceRangeRestartRuntime(
        const PlaybackRuntimeDecision &decision, RuntimeDuration position,
        const std::optional<PlaybackRuntimeSeekCommand> &seek);
    bool _isSingleSentenceRangeRestartTickRuntime(int sentenceCount, int singleCountBefore) const;
    QCoro::Task<void> _seekThenContinueLoopRuntime(PlayLoopSession::Seek seek,
                                                   RuntimeDuration target);
    void _scheduleSnapshotSaveFromDecisionRuntime(const PlaybackRuntimeDecision &decision);
    void _cancelPendingSingleSentenceLoopRuntime();
    void _scheduleSingleSentenceLoopReplayCommandsRuntime(
        const QList<PlaybackRuntimeCommand> &commands,
        std::shared_ptr<const PlaybackCommandExecutor> executor);

    // The pause countdown between single-sentence repeats.
    bool isSingleSentenceCountdownActive() const;
    void holdSingleSentenceCountdownForBackground();
    void resyncSingleSentenceCountdown();
    void _clearLoopInitiatedPauseRuntime();
    void _cancelCountdownRuntime(bool clearRemaining);
    bool _isAppInBackground() const;

    // Segment ends and following the sentence list.
    bool _maybeHandleSegmentBoundaryRuntime(RuntimeDuration position, bool mediaCompleted = false);
    void _maybeTrackSegmentEarlyStartCue(const QList<Sentence> &sentences);
    void _reportWatchSegmentEndRuntime(RuntimeDuration position);
    std::optional<TranscriptSegment> _watchSegment() const;
    bool _isSentencePracticeStepRuntime() const;
    void _scrollToCurrentSentenceRuntime(const QList<Sentence> &segmented, int index);
    QCoro::Task<void> _scrollToCurrentSentenceTask(int itemCount, int index);
    std::optional<double> _sentenceLeadingEdgeRuntime(int index) const;

    // The media's end and the stop there.
    void _handleCompletedEventRuntime();
    void _applyMediaCompletionDecisionRuntime(const PlaybackRuntimeDecision &decision,
                                              const PlayLoopSession::Seek &seek);
    void _setStopAtMediaEndRuntime(bool value);
    void _finishStopAtMediaEndRuntime();
    static bool _isInsideMediaRangeRuntime(const QList<Sentence> &segmented,
                                           RuntimeDuration position);
    static RuntimeDuration
    _mediaCompletionBoundaryPositionRuntime(const QList<Sentence> &segmented);
    void _saveFinishedLastPositionRuntime();

    // Hidden-content skipping is not part of this loop yet.
    bool _maybeSkipHiddenContentRuntime(RuntimeDuration position);
    void _noteHiddenSkipPositionFrameRuntime() {}
    void _armHiddenSkipTimersRuntime() {}
    void _cancelHiddenSkipTimersRuntime() {}
    void _rebuildHiddenRangesRuntime(bool force) { static_cast<void>(force); }
    void _noteHiddenSkipPlayingChangeRuntime(bool isPlaying) { static_cast<void>(isPlaying); }
    void _resetHiddenSkipAttemptRuntime(const QString &reason) { static_cast<void>(reason); }

private:
    void trace(const QString &line) const;
    void _startLoopSeekRuntime(const PlayLoopSession::Seek &seek, RuntimeDuration target);
    void _pauseOrResumeAfterSeekRuntime(RuntimePlaybackAfterSeek after);
    SingleSentenceCountdownTimer::FireAction
    _seekThenContinueFireAction(PlayLoopSession::Seek seekCallback);
    SingleSentenceCountdownTimer::Action _sessionPauseAction() const;

    LearningConfigCore &m_core;
};

} // namespace velmo
