#pragma once

// The application-wide holder of the background audio queue: it mirrors the media session's
// handler (its playback state, queue and current item) and forwards the user's play, pause and
// remove actions to it. Its record is kept in the persisted-state store under
// "AudioPlayerCubit" and restored at the next start.
//
// At creation the holder subscribes to the handler's three streams in order: playback state,
// queue, current item. Each subscription first receives the stream's current value, on the next
// turn of the event loop (until then the holder shows what was restored), then every new value
// as the handler publishes it. With the fallback handler that means the restored queue and item
// are replaced by none soon after creation.
//
// The holder's queue changes only through the handler's queue stream, except that clearQueue
// empties it at once. Failures of the handler's commands reach the caller; the holder catches
// nothing.

#include "core/async/lifetime_guard.h"
#include "core/services/audio_handler.h"
#include "features/audio_player/audio_player_state.h"
#include "shared/cubit/hydrated_cubit.h"

#include <QList>
#include <QMetaObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class AudioPlayerCubit : public HydratedCubit<AudioPlayerState>
{
public:
    // The key of the holder's record in the persisted-state store.
    static QString storageKey() { return QStringLiteral("AudioPlayerCubit"); }

    // The handler and the store outlive the holder.
    AudioPlayerCubit(AudioHandler &handler, PersistedStateStore &store, QObject *parent = nullptr);
    ~AudioPlayerCubit() override;

    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    // Only a full media-session handler (AudioPlayerHandler) plays an entry by index; with any
    // other handler this does nothing.
    QCoro::Task<void> playQueueItemByIndex(qsizetype index);
    // Asks a full handler to clear its queue; when it agrees (any other handler always does)
    // and the holder is still open, publishes an empty queue and no current item, keeping the
    // playing flag, position and rate.
    QCoro::Task<void> clearQueue();
    // Asks the handler to remove the item's queue entry and waits for it.
    QCoro::Task<void> deleteQueueItem(MyMediaItem item);
    // Removes the items one after the other, each once the one before is done; a failure stops
    // the rest.
    QCoro::Task<void> deleteQueueItems(QList<MyMediaItem> items);

    // Ends the three subscriptions, then closes the holder.
    void close() override;

private:
    void subscribe();
    void applyPlaybackState(const AudioPlaybackState &playback);
    void applyQueue(const QList<AudioMediaItem> &queue);
    void applyMediaItem(const std::optional<AudioMediaItem> &item);

    AudioHandler &m_handler;
    QMetaObject::Connection m_playbackSubscription;
    QMetaObject::Connection m_queueSubscription;
    QMetaObject::Connection m_mediaItemSubscription;
    LifetimeGuard m_lifetime;
};

} // namespace velmo
