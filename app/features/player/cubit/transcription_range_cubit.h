#pragma once

// The range page's holder: the part of a media item to transcribe, and a preview player that lets
// the user hear where the range starts and ends. It owns the preview player and disposes of it on
// close. Seeks are single-flight: while one runs, further previews only replace the pending
// target, and the running loop ends at the latest one. Every wait checks that the holder is still
// open; a closed holder publishes nothing.

#include "core/async/lifetime_guard.h"
#include "core/async/value_stream.h"
#include "core/player/adapter/t_player_adapter.h"
#include "features/player/cubit/media_source_params.h"
#include "shared/cubit/cubit.h"
#include "shared/models/transcript/transcription_range.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class Clock;

struct TranscriptionRangeState
{
    TranscriptionRange range;
    // The media's length in milliseconds.
    qint64 totalMs = 0;
    // The last known preview position in milliseconds.
    qint64 positionMs = 0;
    // The preview player has loaded the media.
    bool ready = false;
    bool playing = false;
    // Preparing or controlling the preview failed; stays true.
    bool failed = false;

    bool operator==(const TranscriptionRangeState &) const = default;
    // "TranscriptionRangeState(range: ..., totalMs: ..., positionMs: ..., ready: ..., playing:
    // ..., failed: ...)"
    QString toString() const;
};
size_t qHash(const TranscriptionRangeState &record, size_t seed = 0) noexcept;

namespace detail {
// Completes once, when the preview player first reports that it is ready (or the holder closes).
struct TranscriptionRangeReadySignal;
} // namespace detail

class TranscriptionRangeCubit : public Cubit<TranscriptionRangeState>
{
    Q_OBJECT
public:
    // A local copy of the media made before the preview opens.
    using Preparation = std::function<QCoro::Task<MediaSourceResult>()>;
    // How long the preview player may take to open and report ready.
    static constexpr std::chrono::milliseconds kReadyLimit{20000};

    // The range is the initial selection's, else the whole media of `mediaLengthMs`.
    TranscriptionRangeCubit(Clock &clock, std::unique_ptr<TPlayerAdapter> player,
                            std::optional<TranscriptionRangeSelection> initial,
                            qint64 mediaLengthMs, QObject *parent = nullptr);
    ~TranscriptionRangeCubit() override;

    // Opens the preview on `mediaAddress`, or on the local copy `preparation` makes; completes
    // when the preview is ready or has failed.
    QCoro::Task<void> initialize(QString mediaAddress, Preparation preparation = {});
    // Shows the preview at a position held within the range.
    QCoro::Task<void> preview(qint64 positionMs);
    // A new range held within the media, previewed at its start or its end.
    QCoro::Task<void> select(qint64 startMs, qint64 endMs, bool movingStart);
    QCoro::Task<void> reset();
    // Plays the range (from its start when the position lies outside it), or pauses.
    QCoro::Task<void> togglePlayback();
    // Pauses, as when the application leaves the foreground.
    QCoro::Task<void> pausePreview();
    TranscriptionRangeSelection selectionResult() const;

    // Stops publishing, disposes of the preview player and ends its subscriptions.
    void close() override;

    TPlayerAdapter &player() const { return *m_player; }

private:
    void subscribeToPlayer();
    void onPosition(MediaDuration position);
    void publishFailed();
    void publishPlaying(bool playing);
    bool gone(const LifetimeToken &alive) const { return !alive || isClosed(); }
    QCoro::Task<void> openPreview(QString address);
    QCoro::Task<void> pauseQuietly();
    static QCoro::Task<bool>
    startPlayer(TPlayerAdapter *player, QString address,
                std::shared_ptr<detail::TranscriptionRangeReadySignal> ready);

    Clock &m_clock;
    std::unique_ptr<TPlayerAdapter> m_player;
    std::vector<Subscription> m_subscriptions;
    std::optional<qint64> m_pendingSeekMs;
    bool m_seekLoopRunning = false;
    std::shared_ptr<detail::TranscriptionRangeReadySignal> m_ready;
    LifetimeGuard m_lifetime{"The transcription range holder"};
};

} // namespace velmo
