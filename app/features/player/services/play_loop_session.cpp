#include "features/player/services/play_loop_session.h"

#include <memory>
#include <utility>

namespace velmo {

PlayLoopStreamSubscriptions::PositionTransform
PlayLoopStreamSubscriptions::throttledPositions(Clock &clock)
{
    Clock *clockPointer = &clock;
    return [clockPointer](Stream<MediaDuration> positions) {
        return positions.throttle(*clockPointer, kPositionWindow);
    };
}

PlayLoopStreamSubscriptions::PlayLoopStreamSubscriptions(PositionTransform positionTransform,
                                                         RawPositionHook onRawPosition)
    : m_positionTransform(std::move(positionTransform))
    , m_onRawPosition(std::move(onRawPosition))
{}

void PlayLoopStreamSubscriptions::start(ClosedTest isClosed, Stream<bool> completedStream,
                                        FactSink dispatchFact, Stream<bool> playingStream,
                                        Stream<MediaDuration> positionStream)
{
    stop();

    // Every raw position meets the hook before the transform sees it.
    const RawPositionHook hook = m_onRawPosition;
    const Stream<MediaDuration> raw = positionStream;
    Stream<MediaDuration> hooked(
        std::make_shared<int>(0), [raw, hook, isClosed](Stream<MediaDuration>::Listener listener) {
            return raw.listen([hook, isClosed, listener](const MediaDuration &position) {
                if (hook && !isClosed())
                    hook(position);
                listener(position);
            });
        });
    const Stream<MediaDuration> positions =
        m_positionTransform ? m_positionTransform(hooked) : hooked;
    m_position = positions.listen([isClosed, dispatchFact](const MediaDuration &position) {
        if (!isClosed())
            dispatchFact(PlaybackAdapterPositionChanged{position});
    });
    m_completed = completedStream.listen([isClosed, dispatchFact](const bool &completed) {
        if (completed && !isClosed())
            dispatchFact(PlaybackAdapterCompletedChanged{true});
    });
    m_playing = playingStream.distinct().listen([isClosed, dispatchFact](const bool &playing) {
        if (!isClosed())
            dispatchFact(PlaybackAdapterPlayingChanged{playing});
    });
}

void PlayLoopStreamSubscriptions::stop()
{
    m_position.cancel();
    m_completed.cancel();
    m_playing.cancel();
}

PlayLoopSession::PlayLoopSession(PlayLoopStreamSubscriptions::PositionTransform positionTransform,
                                 PlayLoopStreamSubscriptions::RawPositionHook onRawPosition)
    : m_subscriptions(std::move(positionTransform), std::move(onRawPosition))
{}

void PlayLoopSession::start(TPlayerAdapter *adapter, ReadSentences readSentences,
                            PlayLoopStreamSubscriptions::ClosedTest isClosed, Callback onResume,
                            PlayLoopStreamSubscriptions::FactSink dispatchFact, Callback onPause,
                            Seek onSeek, CompleteSegment onCompleteSegment,
                            std::optional<QString> transcriptId)
{
    m_adapter = adapter;
    m_readSentences = std::move(readSentences);
    m_onResume = std::move(onResume);
    m_onPause = std::move(onPause);
    m_onSeek = std::move(onSeek);
    m_onCompleteSegment = std::move(onCompleteSegment);
    m_transcriptId = std::move(transcriptId);
    if (!adapter)
        return;
    const TPlayerStream streams = adapter->stream();
    m_subscriptions.start(std::move(isClosed), streams.isCompleted, std::move(dispatchFact),
                          streams.playing, streams.position);
}

void PlayLoopSession::stop()
{
    m_subscriptions.stop();
    m_adapter = nullptr;
    m_readSentences = nullptr;
    m_onResume = nullptr;
    m_onPause = nullptr;
    m_onSeek = nullptr;
    m_onCompleteSegment = nullptr;
    m_transcriptId.reset();
}

std::optional<QList<Sentence>> PlayLoopSession::readSentences() const
{
    if (!m_readSentences)
        return std::nullopt;
    return m_readSentences();
}

std::optional<MediaDuration> PlayLoopSession::adapterPosition() const
{
    if (!m_adapter)
        return std::nullopt;
    return m_adapter->state().position;
}

std::optional<MediaDuration> PlayLoopSession::adapterDuration() const
{
    if (!m_adapter)
        return std::nullopt;
    return m_adapter->state().duration;
}

bool PlayLoopSession::isPlaying() const
{
    return m_adapter && m_adapter->state().playing;
}

} // namespace velmo
