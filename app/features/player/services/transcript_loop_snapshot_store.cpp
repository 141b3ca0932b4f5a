#include "features/player/services/transcript_loop_snapshot_store.h"

#include "core/async/await_commit.h"
#include "core/json/json.h"

#include <algorithm>

namespace velmo {

TranscriptLoopSnapshotStore::TranscriptLoopSnapshotStore(SnapshotBuilder builder,
                                                         LearningConfigStorageGetter storage,
                                                         const TranscriptRepository &transcripts,
                                                         Clock &clock)
    : m_builder(std::move(builder))
    , m_storage(std::move(storage))
    , m_transcripts(transcripts)
    , m_clock(clock)
{}

TranscriptLoopSnapshotStore::~TranscriptLoopSnapshotStore() = default;

void TranscriptLoopSnapshotStore::stopTimer()
{
    m_timer.reset();
}

void TranscriptLoopSnapshotStore::scheduleSave()
{
    if (!m_currentTranscriptId)
        return;
    stopTimer();
    m_timer = m_clock.schedule(kSaveDelay, [this] { saveNow(); });
}

QCoro::Task<void> TranscriptLoopSnapshotStore::saveNow()
{
    if (!m_currentTranscriptId)
        co_return;
    const qint64 transcriptId = *m_currentTranscriptId;
    const std::optional<TranscriptLoopSnapshot> snapshot = m_builder();
    if (!snapshot)
        co_return;
    const QFuture<void> written = m_storage().saveTranscriptLoopSnapshot(
        transcriptId, QString::fromUtf8(json::toText(json::Value(snapshot->toJson()))));
    queueServerSync(transcriptId, snapshot);
    co_await awaitCommit(written);
}

QCoro::Task<void> TranscriptLoopSnapshotStore::flushPendingSave()
{
    if (!m_timer || !m_timer->isActive())
        co_return;
    stopTimer();
    co_await saveNow();
}

std::optional<TranscriptLoopSnapshot>
TranscriptLoopSnapshotStore::loadLocalSnapshot(qint64 transcriptId) const
{
    const std::optional<QString> text = m_storage().getTranscriptLoopSnapshot(transcriptId);
    if (!text)
        return std::nullopt;
    try {
        return TranscriptLoopSnapshot::fromJson(json::parse(text->toUtf8()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<void> TranscriptLoopSnapshotStore::clearCurrent()
{
    if (!m_currentTranscriptId)
        co_return;
    const qint64 transcriptId = *m_currentTranscriptId;
    stopTimer();
    const QFuture<void> removed = m_storage().clearTranscriptLoopSnapshot(transcriptId);
    queueServerSync(transcriptId, std::nullopt);
    co_await awaitCommit(removed);
}

QCoro::Task<void> TranscriptLoopSnapshotStore::clearAll()
{
    const LifetimeToken alive = m_lifetime.token();
    stopTimer();
    const QList<qint64> transcriptIds = m_storage().getAllTranscriptIdsWithSnapshots();
    co_await m_storage().clearAllTranscriptLoopSnapshots();
    if (!alive)
        co_return;
    for (const qint64 transcriptId : transcriptIds)
        queueServerSync(transcriptId, std::nullopt);
}

void TranscriptLoopSnapshotStore::queueServerSync(qint64 transcriptId,
                                                  std::optional<TranscriptLoopSnapshot> snapshot)
{
    const auto waiting =
        std::find_if(m_queue.begin(), m_queue.end(),
                     [transcriptId](const auto &entry) { return entry.first == transcriptId; });
    if (waiting != m_queue.end())
        waiting->second = std::move(snapshot);
    else
        m_queue.emplace_back(transcriptId, std::move(snapshot));
    if (m_draining)
        return;
    m_draining = true;
    drain();
}

QCoro::Task<void> TranscriptLoopSnapshotStore::drain()
{
    const LifetimeToken alive = m_lifetime.token();
    const TranscriptRepository &transcripts = m_transcripts;
    while (!m_queue.empty()) {
        auto [transcriptId, snapshot] = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        TranscriptUpdate update;
        update.learnConfig.emplace(std::move(snapshot));
        try {
            // Gives nothing for a failure, which is dropped: the next save sends the newest state.
            co_await transcripts.updateTranscript(transcriptId, std::move(update));
        } catch (...) {
        }
        if (!alive)
            co_return;
    }
    m_draining = false;
}

} // namespace velmo
