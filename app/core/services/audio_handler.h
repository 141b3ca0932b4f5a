#pragma once

// The background media session: the handler that the system's media controls would drive, with
// its playback state, its queue and its current item. A handler publishes these three as value
// streams that always hold a current value: a getter gives it, a signal follows every new value
// (also one equal to the last). Commands are coroutines that complete once the handler has
// carried them out.
//
// AudioPlayerHandler is the full handler of a platform with system media controls; it adds
// playing a queue entry by index and clearing the queue. No such player exists on the desktop
// platforms: start-up uses the FallbackAudioHandler, which is ready, holds nothing and accepts
// every command without effect.

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

enum class AudioProcessingState { idle, loading, buffering, ready, completed, error };

struct AudioPlaybackState
{
    AudioProcessingState processingState = AudioProcessingState::idle;
    bool playing = false;
    std::chrono::microseconds position{0};
    double speed = 1.0;

    bool operator==(const AudioPlaybackState &) const = default;
};

size_t qHash(const AudioPlaybackState &record, size_t seed = 0) noexcept;

// One entry of a handler's queue.
struct AudioMediaItem
{
    QString id;
    QString title;
    std::optional<QString> artist;
    std::optional<std::chrono::microseconds> duration;
    std::optional<QUrl> artUri;
    bool playable = true;
    // The application's own facts about the entry, by name; a null QVariant holds none.
    QVariantMap extras;

    bool operator==(const AudioMediaItem &) const = default;
};

size_t qHash(const AudioMediaItem &record, size_t seed = 0) noexcept;

class AudioHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const AudioPlaybackState &playbackState() const { return m_playbackState; }
    const QList<AudioMediaItem> &queue() const { return m_queue; }
    const std::optional<AudioMediaItem> &mediaItem() const { return m_mediaItem; }

    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> removeQueueItem(AudioMediaItem item) = 0;

Q_SIGNALS:
    void playbackStateChanged(const velmo::AudioPlaybackState &state);
    void queueChanged(const QList<velmo::AudioMediaItem> &queue);
    void mediaItemChanged(const std::optional<velmo::AudioMediaItem> &item);

protected:
    // Each takes the new current value and signals it.
    void publishPlaybackState(AudioPlaybackState state);
    void publishQueue(QList<AudioMediaItem> queue);
    void publishMediaItem(std::optional<AudioMediaItem> item);

private:
    AudioPlaybackState m_playbackState;
    QList<AudioMediaItem> m_queue;
    std::optional<AudioMediaItem> m_mediaItem;
};

class AudioPlayerHandler : public AudioHandler
{
    Q_OBJECT

public:
    using AudioHandler::AudioHandler;

    virtual QCoro::Task<void> playQueueItemByIndex(qsizetype index) = 0;
    // False when a newer queue operation superseded the clearing while it waited.
    virtual QCoro::Task<bool> clearQueue() = 0;
};

// Ready from its creation, with an empty queue and no item; never changes.
class FallbackAudioHandler final : public AudioHandler
{
    Q_OBJECT

public:
    explicit FallbackAudioHandler(QObject *parent = nullptr);

    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> removeQueueItem(AudioMediaItem item) override;
};

std::unique_ptr<AudioHandler> createFallbackAudioHandler();

// Start-up's media session. No system media session is registered on the desktop platforms, so
// whatever the privacy consent this is the fallback handler, with the line start-up writes to its
// "bootstrap" log.
struct AudioServiceStart
{
    std::unique_ptr<AudioHandler> handler;
    QString logLine;
};

AudioServiceStart initAudioServiceIfConsented();

} // namespace velmo
