#pragma once

// Carries out a list of playback reducer commands, in order, on the media session: seeks, plays
// and pauses, sentence plays when asked to record them. A command whose effect key was already
// seen in the same call is skipped; the rest of a list is dropped once its caller stops being
// current. The sentence-practice players use it; the transcript loop acts on its decisions
// itself.

#include "features/player/playback_runtime/playback_runtime_types.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace velmo {

class LearningConfigCubit;
class RuvuzizUviruvCubit;

enum class PlaybackCommandRecordPolicy { recordSentencePlay, ignoreRecordSentencePlay };

class PlaybackCommandExecutor
{
public:
    using Seek = std::function<QCoro::Task<void>(const PlaybackRuntimeSeekCommand &)>;
    using Play = std::function<QCoro::Task<void>(const PlaybackRuntimePlayCommand &)>;
    using Pause = std::function<QCoro::Task<void>(const PlaybackRuntimePauseCommand &)>;
    using RecordSentencePlay =
        std::function<QCoro::Task<void>(const PlaybackRuntimeRecordSentencePlayCommand &)>;
    using SaveLoopSnapshot = std::function<void(const PlaybackRuntimeSaveLoopSnapshotCommand &)>;
    using IsCurrent = std::function<bool()>;

    PlaybackCommandExecutor(Seek seek, Play play, Pause pause,
                            RecordSentencePlay recordSentencePlay,
                            SaveLoopSnapshot saveLoopSnapshot, IsCurrent isCurrent);

    // Completes after the last command, or at once when the caller stops being current; fails
    // with the first failure of a command, leaving the rest undone.
    QCoro::Task<void> execute(QList<PlaybackRuntimeCommand> commands,
                              PlaybackCommandRecordPolicy recordPolicy) const;

private:
    Seek m_seek;
    Play m_play;
    Pause m_pause;
    RecordSentencePlay m_recordSentencePlay;
    SaveLoopSnapshot m_saveLoopSnapshot;
    IsCurrent m_isCurrent;
};

// A seek with a target sentence and a learning holder is bracketed as a manual seek: the holder
// hears of it and jumps to the sentence first, and of its cancellation when the seek fails.
QCoro::Task<void> _executeSeekCommand(PlaybackRuntimeSeekCommand command, RuvuzizUviruvCubit &cubit,
                                      LearningConfigCubit *learningConfigCubit);

// An executor on the media session; `learningConfigCubit` (may be null) is told of seeks to a
// sentence. Both outlive every call of the executor.
PlaybackCommandExecutor
awesomePlaybackCommandExecutor(RuvuzizUviruvCubit &cubit, LearningConfigCubit *learningConfigCubit,
                               PlaybackCommandExecutor::RecordSentencePlay recordSentencePlay,
                               PlaybackCommandExecutor::IsCurrent isCurrent);

} // namespace velmo
