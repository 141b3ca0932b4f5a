#pragma once

// Loop and sentence commands of the holder: the current sentence and jumps, the single-sentence
// loop's sentence, the practice player's loop progress, sentence plays, and the brackets of
// manual seeks. None of them seeks, plays or pauses the media.

#include "features/player/playback_runtime/playback_runtime_types.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct LearningConfigCore;

class LearningConfigLoopCommandRuntime
{
public:
    explicit LearningConfigLoopCommandRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    void _setCurrentSentenceIndexRuntime(int index);
    void _jumpToSentenceRuntime(int index, std::optional<bool> autoScroll);
    void _setSingleSentenceIndexRuntime(int index);
    void _syncSingleSentenceLoopPlaybackProgressRuntime(int playedCount, int sentenceIndex);
    QCoro::Task<void> recordSentencePlay(qint64 sentenceId, QString transcriptId);
    QCoro::Task<void> _flushSentencePlays();
    void _syncSentenceCursorFromState(int index);
    // Saves the loop snapshot of the open transcript while loop progress is remembered.
    void _scheduleSnapshotSaveRuntime();

    void _startManualSeekingRuntime(PlaybackRuntimeCommandReason reason,
                                    std::optional<QString> sourceEventId,
                                    std::optional<RuntimeDuration> position,
                                    std::optional<int> targetSentenceIndex);
    void endManualSeeking();
    void cancelManualSeeking();
    void _syncSingleSentenceTargetFromManualSeekRuntime(int index);
    std::optional<int>
    _resolveSentenceIndexForPositionRuntime(RuntimeDuration position,
                                            const std::optional<QList<Sentence>> &sentences);
    // After hidden-content skipping was switched on: forgets the time of the last skip attempt
    // and the range chosen to play through, then lets the skipper look at the adapter's current
    // position at once, also while paused (done where hidden content is skipped).
    void _lookForHiddenContentAfterSkipSwitchedOnRuntime() {}

private:
    LearningConfigCore &m_core;
};

} // namespace velmo
