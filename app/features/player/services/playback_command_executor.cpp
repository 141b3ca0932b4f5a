#include "features/player/services/playback_command_executor.h"

#include "features/player/cubit/learning_config_cubit.h"
#include "features/player/cubit/ruvuziz_uviruv_cubit.h"

#include <QSet>

#include <exception>
#include <utility>
#include <variant>

namespace velmo {

PlaybackCommandExecutor::PlaybackCommandExecutor(Seek seek, Play play, Pause pause,
                                                 RecordSentencePlay recordSentencePlay,
                                                 SaveLoopSnapshot saveLoopSnapshot,
                                                 IsCurrent isCurrent)
    : m_seek(std::move(seek))
    , m_play(std::move(play))
    , m_pause(std::move(pause))
    , m_recordSentencePlay(std::move(recordSentencePlay))
    , m_saveLoopSnapshot(std::move(saveLoopSnapshot))
    , m_isCurrent(std::move(isCurrent))
{}

QCoro::Task<void> PlaybackCommandExecutor::execute(QList<PlaybackRuntimeCommand> commands,
                                                   PlaybackCommandRecordPolicy recordPolicy) const
{
    // The callbacks are copied: the executor may go while a command runs.
    const Seek seek = m_seek;
    const Play play = m_play;
    const Pause pause = m_pause;
    const RecordSentencePlay record = m_recordSentencePlay;
    const IsCurrent isCurrent = m_isCurrent;
    QSet<QString> effectKeys;
    for (const PlaybackRuntimeCommand &command : commands) {
        if (!isCurrent || !isCurrent())
            co_return;
        const std::optional<QString> &key = commandMetadata(command).effectKey;
        if (key) {
            if (effectKeys.contains(*key))
                continue;
            effectKeys.insert(*key);
        }
        if (const auto *seekCommand = std::get_if<PlaybackRuntimeSeekCommand>(&command)) {
            if (seek)
                co_await seek(*seekCommand);
        } else if (const auto *playCommand = std::get_if<PlaybackRuntimePlayCommand>(&command)) {
            if (play)
                co_await play(*playCommand);
        } else if (const auto *pauseCommand = std::get_if<PlaybackRuntimePauseCommand>(&command)) {
            if (pause)
                co_await pause(*pauseCommand);
        } else if (const auto *recordCommand =
                       std::get_if<PlaybackRuntimeRecordSentencePlayCommand>(&command)) {
            if (recordPolicy == PlaybackCommandRecordPolicy::recordSentencePlay && record)
                co_await record(*recordCommand);
        }
    }
}

QCoro::Task<void> _executeSeekCommand(PlaybackRuntimeSeekCommand command, RuvuzizUviruvCubit &cubit,
                                      LearningConfigCubit *learningConfigCubit)
{
    if (!learningConfigCubit || !command.targetIndex) {
        co_await cubit.seek(command.position);
        co_return;
    }
    learningConfigCubit->startManualSeeking(command.position, command.targetIndex,
                                            command.metadata.reason,
                                            command.metadata.sourceEventId);
    learningConfigCubit->jumpToSentence(*command.targetIndex);
    std::exception_ptr failure;
    try {
        co_await cubit.seek(command.position);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        learningConfigCubit->cancelManualSeeking();
        std::rethrow_exception(failure);
    }
}

PlaybackCommandExecutor
awesomePlaybackCommandExecutor(RuvuzizUviruvCubit &cubit, LearningConfigCubit *learningConfigCubit,
                               PlaybackCommandExecutor::RecordSentencePlay recordSentencePlay,
                               PlaybackCommandExecutor::IsCurrent isCurrent)
{
    RuvuzizUviruvCubit *session = &cubit;
    return PlaybackCommandExecutor(
        [session, learningConfigCubit](const PlaybackRuntimeSeekCommand &command) {
            return _executeSeekCommand(command, *session, learningConfigCubit);
        },
        [session](const PlaybackRuntimePlayCommand &) { return session->play(); },
        [session](const PlaybackRuntimePauseCommand &) { return session->pause(); },
        std::move(recordSentencePlay), {}, std::move(isCurrent));
}

} // namespace velmo
