#pragma once

// Writes the playback position of the current media, in whole seconds, to the preferences at
// most once every 2 s while it changes: the first change starts the timer, later ones only
// replace the value it will write. Writes reach the store one after another in the order queued;
// a failed write is dropped. A position in the last 2 s of the media is kept as 0, so the next
// opening starts at the beginning.

#include "core/async/async_mutex.h"
#include "core/time/clock.h"
#include "shared/storage/small_preference_stores.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// Whether a position lies within the last 2 s of media that has a duration.
bool isLastPositionAtMediaEnd(std::chrono::microseconds duration, qint64 seconds);
// 0 for a position at the media's end, else the seconds.
qint64 persistableLastPositionSeconds(std::chrono::microseconds duration, qint64 seconds);

class LastPositionSaver
{
public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    // Gives a new VideoStorage over the preferences store for each write.
    using VideoStorageGetter = std::function<VideoStorage()>;

    // The clock outlives the saver.
    LastPositionSaver(VideoStorageGetter storage, Clock &clock);
    ~LastPositionSaver();
    LastPositionSaver(const LastPositionSaver &) = delete;
    LastPositionSaver &operator=(const LastPositionSaver &) = delete;

    // Nothing for the seconds scheduled last; else they become the write of the running timer,
    // which is started when none runs.
    void scheduleSave(qint64 seconds, const QString &mediaId);
    // Writes a scheduled position now; completes once written.
    QCoro::Task<void> flush();
    // Forgets the seconds scheduled last, so that they may be scheduled again, and flushes.
    QCoro::Task<void> flushAndReset();

private:
    static QCoro::Task<void> write(VideoStorageGetter storage, std::shared_ptr<AsyncMutex> chain,
                                   QString mediaId, qint64 seconds);

    VideoStorageGetter m_storage;
    Clock &m_clock;
    std::unique_ptr<ScheduledTimer> m_timer;
    std::optional<qint64> m_lastScheduled;
    std::optional<QString> m_pendingMediaId;
    std::optional<qint64> m_pendingSeconds;
    // Writes take it in turn.
    std::shared_ptr<AsyncMutex> m_chain = std::make_shared<AsyncMutex>();
};

} // namespace velmo
