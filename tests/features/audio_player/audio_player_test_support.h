#pragma once

// A media-session handler the tests drive themselves, and the holder over an in-memory
// persisted-state store.

#include "core/async/async_event.h"
#include "core/json/json.h"
#include "features/audio_player/audio_player_cubit.h"
#include "shared/storage/persisted_state_store.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace velmo {

inline void PrintTo(const AudioPlayerState &state, std::ostream *out)
{
    *out << state.toString().toStdString();
}

inline void PrintTo(const MyMediaItem &item, std::ostream *out)
{
    *out << item.toString().toStdString();
}

} // namespace velmo

namespace velmo::testing {

// A full handler whose streams the test sets and whose commands it records. While `holding`,
// a command waits until release() before it takes effect.
class TestAudioHandler final : public AudioPlayerHandler
{
public:
    using AudioPlayerHandler::publishMediaItem;
    using AudioPlayerHandler::publishPlaybackState;
    using AudioPlayerHandler::publishQueue;

    QCoro::Task<void> play() override
    {
        log.append(QStringLiteral("play"));
        if (failPlay)
            throw std::runtime_error("player gone");
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        log.append(QStringLiteral("pause"));
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        log.append(QStringLiteral("stop"));
        co_return;
    }
    // Takes the entry of the same id out of the queue, as a player does.
    QCoro::Task<void> removeQueueItem(AudioMediaItem item) override
    {
        log.append(QStringLiteral("remove ") + item.id);
        removed.append(item);
        if (holding)
            co_await m_gate.wait();
        QList<AudioMediaItem> rest = queue();
        rest.removeIf([&item](const AudioMediaItem &entry) { return entry.id == item.id; });
        publishQueue(rest);
        log.append(QStringLiteral("removed ") + item.id);
    }
    QCoro::Task<void> playQueueItemByIndex(qsizetype index) override
    {
        log.append(QStringLiteral("play index %1").arg(index));
        co_return;
    }
    QCoro::Task<bool> clearQueue() override
    {
        log.append(QStringLiteral("clear"));
        if (holding)
            co_await m_gate.wait();
        co_return clearAnswer;
    }

    // Lets the waiting commands go on.
    void release() { m_gate.notifyAll(); }

    QStringList log;
    QList<AudioMediaItem> removed;
    bool holding = false;
    bool clearAnswer = true;
    bool failPlay = false;

private:
    AsyncEvent m_gate;
};

class AudioPlayerFixture : public ::testing::Test
{
protected:
    // Stores a record as an earlier run left it.
    void storeState(const AudioPlayerState &state)
    {
        store->write(AudioPlayerCubit::storageKey(), json::toText(json::Value(state.toJson())));
    }
    std::optional<AudioPlayerState> storedState() const
    {
        const std::optional<QByteArray> text = store->read(AudioPlayerCubit::storageKey());
        if (!text)
            return std::nullopt;
        return AudioPlayerState::fromJson(json::parse(*text));
    }

    AudioPlayerCubit &create(AudioHandler &handler)
    {
        cubit = std::make_unique<AudioPlayerCubit>(handler, *store);
        return *cubit;
    }

    // The handlers outlive the holder.
    std::unique_ptr<AudioHandler> fallback = createFallbackAudioHandler();
    TestAudioHandler player;
    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
    std::unique_ptr<AudioPlayerCubit> cubit;
};

// An item with every field set; `n` tells items apart.
inline MyMediaItem fullItem(int n)
{
    MyMediaItem item;
    item.id = QStringLiteral("https://cdn.example/a%1.mp3").arg(n);
    item.title = QStringLiteral("Episode %1").arg(n);
    item.album = QStringLiteral("Album");
    item.artist = QStringLiteral("Host");
    item.genre = QStringLiteral("Talk");
    item.duration = std::chrono::microseconds(61'250'000 + n);
    item.artUri = QStringLiteral("https://cdn.example/cover%1.jpg").arg(n);
    item.youtubeVideoId = QStringLiteral("yt%1").arg(n);
    item.collectionId = QStringLiteral("c%1").arg(n);
    item.transcriptId = QStringLiteral("t%1").arg(n);
    item.position = 4200 + n;
    return item;
}

// The same item as it comes back from a handler's queue: album and genre are not carried.
inline MyMediaItem throughHandler(MyMediaItem item)
{
    item.album.reset();
    item.genre.reset();
    return item;
}

} // namespace velmo::testing
