#pragma once

// The link between the learning configuration holder's sentence loop and one media adapter: the
// adapter and the callbacks the player layout binds for a run (seek, pause, resume, segment
// completion), and the subscriptions that turn the adapter's position, completion and playing
// streams into adapter facts. A run ends with stop(); starting again always stops first, so
// there is never more than one set of subscriptions and late events of an old adapter find
// nothing to call.

#include "core/player/adapter/t_player_adapter.h"
#include "core/time/clock.h"
#include "features/player/playback_runtime/playback_adapter_fact.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace velmo {

class PlayLoopStreamSubscriptions
{
public:
    static constexpr std::chrono::milliseconds kPositionWindow{200};

    using PositionTransform = std::function<Stream<MediaDuration>(Stream<MediaDuration>)>;
    using RawPositionHook = std::function<void(MediaDuration)>;
    using ClosedTest = std::function<bool()>;
    using FactSink = std::function<void(const PlaybackAdapterFact &)>;

    // Positions in 200 ms windows: the first after a quiet window at once, the last one held
    // back when its window closes.
    static PositionTransform throttledPositions(Clock &clock);

    PlayLoopStreamSubscriptions(PositionTransform positionTransform, RawPositionHook onRawPosition);
    PlayLoopStreamSubscriptions(const PlayLoopStreamSubscriptions &) = delete;
    PlayLoopStreamSubscriptions &operator=(const PlayLoopStreamSubscriptions &) = delete;

    // Stops running subscriptions, then listens: every raw position goes to the hook first, then
    // through the transform; true completions and changes of the playing flag follow. Nothing
    // reaches the hook or the sink while `isClosed` answers true.
    void start(ClosedTest isClosed, Stream<bool> completedStream, FactSink dispatchFact,
               Stream<bool> playingStream, Stream<MediaDuration> positionStream);
    // Cancels the position, the completed and the playing subscription, in that order.
    void stop();
    bool isListening() const { return m_position.isActive() || m_completed.isActive(); }

private:
    PositionTransform m_positionTransform;
    RawPositionHook m_onRawPosition;
    Subscription m_position;
    Subscription m_completed;
    Subscription m_playing;
};

class PlayLoopSession
{
public:
    using ReadSentences = std::function<QList<Sentence>()>;
    using Seek = std::function<QCoro::Task<void>(MediaDuration)>;
    using Callback = std::function<void()>;
    using CompleteSegment = std::function<void(qint64)>;

    explicit PlayLoopSession(PlayLoopStreamSubscriptions::PositionTransform positionTransform,
                             PlayLoopStreamSubscriptions::RawPositionHook onRawPosition);

    // Keeps the adapter (which must outlive the run), the callbacks and the transcript id, then
    // listens to the adapter's streams.
    void start(TPlayerAdapter *adapter, ReadSentences readSentences,
               PlayLoopStreamSubscriptions::ClosedTest isClosed, Callback onResume,
               PlayLoopStreamSubscriptions::FactSink dispatchFact, Callback onPause, Seek onSeek,
               CompleteSegment onCompleteSegment, std::optional<QString> transcriptId);
    // Harmless on a stopped session.
    void stop();

    // The reader's list, or nothing without a reader.
    std::optional<QList<Sentence>> readSentences() const;
    TPlayerAdapter *adapter() const { return m_adapter; }
    std::optional<MediaDuration> adapterPosition() const;
    std::optional<MediaDuration> adapterDuration() const;
    bool isPlaying() const;
    bool hasReader() const { return static_cast<bool>(m_readSentences); }

    const Seek &onSeek() const { return m_onSeek; }
    const Callback &onResume() const { return m_onResume; }
    const Callback &onPause() const { return m_onPause; }
    const CompleteSegment &onCompleteSegment() const { return m_onCompleteSegment; }
    const std::optional<QString> &transcriptId() const { return m_transcriptId; }
    const PlayLoopStreamSubscriptions &subscriptions() const { return m_subscriptions; }

private:
    PlayLoopStreamSubscriptions m_subscriptions;
    TPlayerAdapter *m_adapter = nullptr;
    ReadSentences m_readSentences;
    Seek m_onSeek;
    Callback m_onResume;
    Callback m_onPause;
    CompleteSegment m_onCompleteSegment;
    std::optional<QString> m_transcriptId;
};

} // namespace velmo
