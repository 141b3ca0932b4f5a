#include "features/player/services/last_position_saver.h"

namespace velmo {

bool isLastPositionAtMediaEnd(std::chrono::microseconds duration, qint64 seconds)
{
    using namespace std::chrono_literals;
    return seconds > 0 && duration > 0us &&
           std::chrono::microseconds(std::chrono::seconds(seconds)) >= duration - 2s;
}

qint64 persistableLastPositionSeconds(std::chrono::microseconds duration, qint64 seconds)
{
    return isLastPositionAtMediaEnd(duration, seconds) ? 0 : seconds;
}

LastPositionSaver::LastPositionSaver(VideoStorageGetter storage, Clock &clock)
    : m_storage(std::move(storage))
    , m_clock(clock)
{}

LastPositionSaver::~LastPositionSaver() = default;

void LastPositionSaver::scheduleSave(qint64 seconds, const QString &mediaId)
{
    if (seconds == m_lastScheduled)
        return;
    m_lastScheduled = seconds;
    m_pendingSeconds = seconds;
    m_pendingMediaId = mediaId;
    // A running timer is not restarted: a changing position is written once per interval.
    if (m_timer && m_timer->isActive())
        return;
    m_timer = m_clock.schedule(kInterval, [this] { flush(); });
}

QCoro::Task<void> LastPositionSaver::flush()
{
    m_timer.reset();
    const std::optional<QString> mediaId = std::exchange(m_pendingMediaId, std::nullopt);
    const std::optional<qint64> seconds = std::exchange(m_pendingSeconds, std::nullopt);
    if (!mediaId || !seconds)
        return []() -> QCoro::Task<void> { co_return; }();
    return write(m_storage, m_chain, *mediaId, *seconds);
}

QCoro::Task<void> LastPositionSaver::flushAndReset()
{
    m_lastScheduled.reset();
    return flush();
}

QCoro::Task<void> LastPositionSaver::write(VideoStorageGetter storage,
                                           std::shared_ptr<AsyncMutex> chain, QString mediaId,
                                           qint64 seconds)
{
    const AsyncMutex::Guard turn = co_await chain->lock();
    VideoStorage videos = storage();
    try {
        // A failed write is dropped; the next scheduled position is written as usual.
        co_await videos.addLastPosition(mediaId, seconds);
    } catch (...) {
    }
}

} // namespace velmo
