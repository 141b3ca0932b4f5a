#include "core/services/audio_handler.h"

#include "core/utils/record_hash.h"

#include <utility>

namespace velmo {

VELMO_RECORD_HASH(AudioPlaybackState)

// The extras hold QVariants, which have no hash; equal items have the same extra names.
size_t qHash(const AudioMediaItem &record, size_t seed) noexcept
{
    return hashValues(seed, record.id, record.title, record.artist, record.duration, record.artUri,
                      record.playable, record.extras.keys());
}

void AudioHandler::publishPlaybackState(AudioPlaybackState state)
{
    m_playbackState = std::move(state);
    Q_EMIT playbackStateChanged(m_playbackState);
}

void AudioHandler::publishQueue(QList<AudioMediaItem> queue)
{
    m_queue = std::move(queue);
    Q_EMIT queueChanged(m_queue);
}

void AudioHandler::publishMediaItem(std::optional<AudioMediaItem> item)
{
    m_mediaItem = std::move(item);
    Q_EMIT mediaItemChanged(m_mediaItem);
}

FallbackAudioHandler::FallbackAudioHandler(QObject *parent)
    : AudioHandler(parent)
{
    AudioPlaybackState ready = playbackState();
    ready.processingState = AudioProcessingState::ready;
    publishPlaybackState(ready);
}

QCoro::Task<void> FallbackAudioHandler::play()
{
    co_return;
}

QCoro::Task<void> FallbackAudioHandler::pause()
{
    co_return;
}

QCoro::Task<void> FallbackAudioHandler::stop()
{
    co_return;
}

QCoro::Task<void> FallbackAudioHandler::removeQueueItem(AudioMediaItem)
{
    co_return;
}

std::unique_ptr<AudioHandler> createFallbackAudioHandler()
{
    return std::make_unique<FallbackAudioHandler>();
}

AudioServiceStart initAudioServiceIfConsented()
{
    return {createFallbackAudioHandler(),
            QStringLiteral("AudioService unsupported on current platform, using fallback handler")};
}

} // namespace velmo
