#pragma once

// The position pipeline of the holder: the play loop of one media session, the dispatch of the
// adapter's facts as reducer events, the per-tick pipeline that keeps the current sentence, the
// sentence plays and the saved position in step with playback, the reducer's loop policy built
// from the record, and the one way the loop makes the player seek, play or pause.

#include "features/player/playback_runtime/playback_adapter_fact.h"
#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_types.h"
#include "features/player/services/play_loop_session.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct LearningConfigCore;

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

    // Steps handled with loop ends, segment ends, hidden-content skipping, media completion and
    // the pause countdown; here they take nothing.
    bool _dispatchLoopBoundaryDecisionRuntime(const PlaybackRuntimeDecision &decision,
                                              int outerPlayedCount, RuntimeDuration position,
                                              int sentenceCount, int singlePlayedCount,
                                              std::optional<int> previousSingleIndex);
    bool _maybeHandleSegmentBoundaryRuntime(RuntimeDuration position);
    bool _maybeSkipHiddenContentRuntime(RuntimeDuration position);
    void _noteHiddenSkipPositionFrameRuntime() {}
    void _armHiddenSkipTimersRuntime() {}
    void _cancelHiddenSkipTimersRuntime() {}
    void _rebuildHiddenRangesRuntime(bool force) { static_cast<void>(force); }
    void _noteHiddenSkipPlayingChangeRuntime(bool isPlaying) { static_cast<void>(isPlaying); }
    void _handleCompletedEventRuntime() {}
    void _scrollToCurrentSentenceRuntime(const QList<Sentence> &segmented, int index);
    void _clearLoopInitiatedPauseRuntime() {}
    void _cancelCountdownRuntime(bool clearRemaining) { static_cast<void>(clearRemaining); }
    void _cancelPendingSingleSentenceLoopRuntime() {}
    void _resetHiddenSkipAttemptRuntime(const QString &reason) { static_cast<void>(reason); }

private:
    void trace(const QString &line) const;

    LearningConfigCore &m_core;
};

} // namespace velmo
