#include "features/audio_player/audio_player_cubit.h"

#include <utility>

namespace velmo {

AudioPlayerCubit::AudioPlayerCubit(AudioHandler &handler, PersistedStateStore &store,
                                   QObject *parent)
    : HydratedCubit(AudioPlayerState{}, store, storageKey(), parent)
    , m_handler(handler)
{
    subscribe();
}

AudioPlayerCubit::~AudioPlayerCubit() = default;

void AudioPlayerCubit::subscribe()
{
    m_playbackSubscription = connect(&m_handler, &AudioHandler::playbackStateChanged, this,
                                     &AudioPlayerCubit::applyPlaybackState);
    m_queueSubscription =
        connect(&m_handler, &AudioHandler::queueChanged, this, &AudioPlayerCubit::applyQueue);
    m_mediaItemSubscription = connect(&m_handler, &AudioHandler::mediaItemChanged, this,
                                      &AudioPlayerCubit::applyMediaItem);
    // The current values are read when they are delivered, so a value published meanwhile is
    // never followed by an older one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isClosed())
                return;
            applyPlaybackState(m_handler.playbackState());
            applyQueue(m_handler.queue());
            applyMediaItem(m_handler.mediaItem());
        },
        Qt::QueuedConnection);
}

void AudioPlayerCubit::applyPlaybackState(const AudioPlaybackState &playback)
{
    AudioPlayerState next = state();
    next.isPlaying = playback.playing;
    next.position = playback.position;
    next.rate = playback.speed;
    emitState(std::move(next));
}

void AudioPlayerCubit::applyQueue(const QList<AudioMediaItem> &queue)
{
    AudioPlayerState next = state();
    next.queue.clear();
    next.queue.reserve(queue.size());
    for (const AudioMediaItem &item : queue)
        next.queue.append(MyMediaItem::fromHandlerItem(item));
    emitState(std::move(next));
}

void AudioPlayerCubit::applyMediaItem(const std::optional<AudioMediaItem> &item)
{
    AudioPlayerState next = state();
    next.currentMediaItem =
        item ? std::optional<MyMediaItem>(MyMediaItem::fromHandlerItem(*item)) : std::nullopt;
    emitState(std::move(next));
}

QCoro::Task<void> AudioPlayerCubit::play()
{
    co_await m_handler.play();
}

QCoro::Task<void> AudioPlayerCubit::pause()
{
    co_await m_handler.pause();
}

QCoro::Task<void> AudioPlayerCubit::playQueueItemByIndex(qsizetype index)
{
    if (auto *player = qobject_cast<AudioPlayerHandler *>(&m_handler))
        co_await player->playQueueItemByIndex(index);
}

QCoro::Task<void> AudioPlayerCubit::clearQueue()
{
    const LifetimeToken alive = m_lifetime.token();
    bool cleared = true;
    if (auto *player = qobject_cast<AudioPlayerHandler *>(&m_handler)) {
        cleared = co_await player->clearQueue();
        if (!alive)
            co_return;
    }
    if (!cleared || isClosed())
        co_return;
    AudioPlayerState next = state();
    next.queue.clear();
    next.currentMediaItem.reset();
    emitState(std::move(next));
}

QCoro::Task<void> AudioPlayerCubit::deleteQueueItem(MyMediaItem item)
{
    co_await m_handler.removeQueueItem(item.toHandlerItem());
}

QCoro::Task<void> AudioPlayerCubit::deleteQueueItems(QList<MyMediaItem> items)
{
    const LifetimeToken alive = m_lifetime.token();
    for (const MyMediaItem &item : std::as_const(items)) {
        co_await deleteQueueItem(item);
        if (!alive)
            co_return;
    }
}

void AudioPlayerCubit::close()
{
    disconnect(m_playbackSubscription);
    disconnect(m_queueSubscription);
    disconnect(m_mediaItemSubscription);
    HydratedCubit::close();
}

} // namespace velmo
