#include "features/player/cubit/transcription_range_cubit.h"

#include "core/async/async_event.h"
#include "core/async/time_limit.h"
#include "core/time/clock.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <algorithm>
#include <cmath>

namespace velmo {

VELMO_RECORD_HASH(TranscriptionRangeState)

namespace detail {
struct TranscriptionRangeReadySignal
{
    bool completed = false;
    AsyncEvent event;

    void complete()
    {
        if (completed)
            return;
        completed = true;
        event.notifyAll();
    }
};
} // namespace detail

namespace {

// `value` held within `lower` and `upper`; the lower bound wins should the bounds cross.
qint64 heldWithin(qint64 value, qint64 lower, qint64 upper)
{
    return std::max(lower, std::min(value, upper));
}

} // namespace

QString TranscriptionRangeState::toString() const
{
    return RecordText("TranscriptionRangeState")
        .field("range", range)
        .field("totalMs", totalMs)
        .field("positionMs", positionMs)
        .field("ready", ready)
        .field("playing", playing)
        .field("failed", failed)
        .take();
}

namespace {

TranscriptionRangeState initialRangeState(const std::optional<TranscriptionRangeSelection> &initial,
                                          qint64 mediaLengthMs)
{
    TranscriptionRangeState state;
    state.totalMs = initial ? initial->totalMs : mediaLengthMs;
    state.range = initial ? initial->range : TranscriptionRange{0, mediaLengthMs};
    return state;
}

} // namespace

TranscriptionRangeCubit::TranscriptionRangeCubit(Clock &clock,
                                                 std::unique_ptr<TPlayerAdapter> player,
                                                 std::optional<TranscriptionRangeSelection> initial,
                                                 qint64 mediaLengthMs, QObject *parent)
    : Cubit(initialRangeState(initial, mediaLengthMs), parent)
    , m_clock(clock)
    , m_player(std::move(player))
    , m_ready(std::make_shared<detail::TranscriptionRangeReadySignal>())
{}

TranscriptionRangeCubit::~TranscriptionRangeCubit()
{
    if (!isClosed())
        close();
}

void TranscriptionRangeCubit::close()
{
    if (isClosed())
        return;
    m_pendingSeekMs.reset();
    Cubit::close();
    m_ready->complete();
    if (!m_player->isDisposed())
        m_player->dispose();
    for (Subscription &subscription : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
}

void TranscriptionRangeCubit::subscribeToPlayer()
{
    const TPlayerStream streams = m_player->stream();
    m_subscriptions.push_back(streams.isReady.listen([this](const bool &ready) {
        if (ready)
            m_ready->complete();
    }));
    m_subscriptions.push_back(
        streams.position.listen([this](const MediaDuration &position) { onPosition(position); }));
    m_subscriptions.push_back(
        streams.playing.listen([this](const bool &playing) { publishPlaying(playing); }));
    m_subscriptions.push_back(streams.error.listen([this](const std::optional<QString> &error) {
        if (error && !error->isEmpty())
            publishFailed();
    }));
}

void TranscriptionRangeCubit::onPosition(MediaDuration position)
{
    TranscriptionRangeState next = state();
    next.positionMs = std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
    emitState(next);
    if (isClosed() || !next.playing || next.positionMs < next.range.endMs)
        return;
    // Preview playback stops at the end of the range.
    pauseQuietly();
    publishPlaying(false);
}

void TranscriptionRangeCubit::publishFailed()
{
    TranscriptionRangeState next = state();
    next.failed = true;
    emitState(next);
}

void TranscriptionRangeCubit::publishPlaying(bool playing)
{
    TranscriptionRangeState next = state();
    next.playing = playing;
    emitState(next);
}

QCoro::Task<void> TranscriptionRangeCubit::pauseQuietly()
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        if (!m_player->isDisposed())
            co_await m_player->pause();
    } catch (const std::exception &) {
        // Not awaited by anyone; the next control reports what still fails.
    }
}

QCoro::Task<void> TranscriptionRangeCubit::initialize(QString mediaAddress, Preparation preparation)
{
    const LifetimeToken alive = m_lifetime.token();
    if (isClosed())
        co_return;
    subscribeToPlayer();
    QString address = std::move(mediaAddress);
    if (preparation) {
        std::optional<MediaSourceResult> prepared;
        try {
            prepared = co_await preparation();
        } catch (...) {
            prepared.reset();
        }
        if (gone(alive))
            co_return;
        if (!prepared) {
            publishFailed();
            co_return;
        }
        // Below a second (or no length at all) there is nothing to preview.
        const double preparedMs = std::trunc(prepared->duration * 1000);
        if (!(preparedMs >= 1000) || !std::isfinite(preparedMs)) {
            publishFailed();
            co_return;
        }
        const auto newTotal = static_cast<qint64>(preparedMs);
        TranscriptionRangeState next = state();
        if (next.range.startMs == 0 && next.range.endMs == next.totalMs) {
            next.range = TranscriptionRange{0, newTotal};
        } else {
            const qint64 start = heldWithin(next.range.startMs, 0, newTotal - 1000);
            next.range =
                TranscriptionRange{start, heldWithin(next.range.endMs, start + 1000, newTotal)};
        }
        next.totalMs = newTotal;
        emitState(next);
        address = prepared->filePath;
    }
    co_await openPreview(std::move(address));
}

QCoro::Task<bool>
TranscriptionRangeCubit::startPlayer(TPlayerAdapter *player, QString address,
                                     std::shared_ptr<detail::TranscriptionRangeReadySignal> ready)
{
    co_await player->init(std::move(address));
    if (!ready->completed)
        co_await ready->event.wait();
    co_return true;
}

QCoro::Task<void> TranscriptionRangeCubit::openPreview(QString address)
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await prepareVideoOutput(*m_player);
        if (gone(alive))
            co_return;
        const std::optional<bool> started = co_await withTimeLimit(
            m_clock, kReadyLimit, startPlayer(m_player.get(), std::move(address), m_ready));
        if (gone(alive))
            co_return;
        if (!started)
            throw TimeoutError(QStringLiteral("The preview did not become ready"), kReadyLimit);
        co_await m_player->pause();
        if (gone(alive))
            co_return;
        TranscriptionRangeState next = state();
        next.ready = true;
        emitState(next);
        const qint64 target = m_pendingSeekMs.value_or(state().range.startMs);
        co_await preview(target);
    } catch (...) {
        if (!gone(alive))
            publishFailed();
    }
}

QCoro::Task<void> TranscriptionRangeCubit::preview(qint64 positionMs)
{
    m_pendingSeekMs = heldWithin(positionMs, state().range.startMs, state().range.endMs);
    if (m_seekLoopRunning || !state().ready || isClosed())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    m_seekLoopRunning = true;
    try {
        co_await m_player->pause();
        while (!gone(alive)) {
            if (!m_pendingSeekMs)
                break;
            const qint64 target = *m_pendingSeekMs;
            m_pendingSeekMs.reset();
            co_await m_player->seek(std::chrono::milliseconds(target));
            if (gone(alive))
                break;
            TranscriptionRangeState next = state();
            next.positionMs = target;
            next.playing = false;
            emitState(next);
        }
    } catch (...) {
        if (!gone(alive))
            publishFailed();
    }
    if (alive)
        m_seekLoopRunning = false;
}

QCoro::Task<void> TranscriptionRangeCubit::select(qint64 startMs, qint64 endMs, bool movingStart)
{
    const qint64 totalMs = state().totalMs;
    const qint64 start = heldWithin(startMs, 0, totalMs - 1);
    const qint64 end = heldWithin(endMs, start + 1, totalMs);
    TranscriptionRangeState next = state();
    next.range = TranscriptionRange{start, end};
    emitState(next);
    co_await preview(movingStart ? start : end);
}

QCoro::Task<void> TranscriptionRangeCubit::reset()
{
    co_await select(0, state().totalMs, true);
}

QCoro::Task<void> TranscriptionRangeCubit::togglePlayback()
{
    if (!state().ready || state().failed || m_seekLoopRunning)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    try {
        if (!state().playing) {
            const TranscriptionRangeState current = state();
            if (current.positionMs < current.range.startMs ||
                current.positionMs >= current.range.endMs) {
                co_await preview(current.range.startMs);
                if (gone(alive))
                    co_return;
            }
            if (!isClosed())
                co_await m_player->play();
        } else {
            co_await m_player->pause();
        }
    } catch (...) {
        if (!gone(alive))
            publishFailed();
    }
}

QCoro::Task<void> TranscriptionRangeCubit::pausePreview()
{
    if (isClosed())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    try {
        co_await m_player->pause();
        if (gone(alive))
            co_return;
        publishPlaying(false);
    } catch (...) {
        if (!gone(alive))
            publishFailed();
    }
}

TranscriptionRangeSelection TranscriptionRangeCubit::selectionResult() const
{
    return TranscriptionRangeSelection{state().range, state().totalMs};
}

} // namespace velmo
