#pragma once

// Remembers, per transcript, the loop the learner was in, so that reopening the transcript
// resumes it: written to the preferences 500 ms after the last change, then sent to the server as
// the transcript's `learnConfig`. Server copies go one at a time; a transcript waiting to be sent
// keeps its place and takes the newest snapshot (or clearing), so only the newest state of each
// transcript is sent. A failed send is dropped; the local copy stays.

#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "shared/models/transcript/transcript_loop_snapshot.h"
#include "shared/repository/transcript_repository.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo {

class TranscriptLoopSnapshotStore
{
public:
    static constexpr std::chrono::milliseconds kSaveDelay{500};

    // The holder's current loop, or nothing when there is nothing worth keeping.
    using SnapshotBuilder = std::function<std::optional<TranscriptLoopSnapshot>()>;

    // The repository and the clock outlive the store.
    TranscriptLoopSnapshotStore(SnapshotBuilder builder, LearningConfigStorageGetter storage,
                                const TranscriptRepository &transcripts, Clock &clock);
    ~TranscriptLoopSnapshotStore();
    TranscriptLoopSnapshotStore(const TranscriptLoopSnapshotStore &) = delete;
    TranscriptLoopSnapshotStore &operator=(const TranscriptLoopSnapshotStore &) = delete;

    // The transcript that saves and clears go to; set by the holder as it enters one.
    std::optional<qint64> currentTranscriptId() const { return m_currentTranscriptId; }
    void setCurrentTranscriptId(std::optional<qint64> transcriptId)
    {
        m_currentTranscriptId = transcriptId;
    }

    // (Re)starts the 500 ms timer whose end saves now; nothing without a current transcript.
    void scheduleSave();
    // Writes the current snapshot locally and queues it for the server; nothing without a
    // current transcript or a snapshot. Fails with the local write.
    QCoro::Task<void> saveNow();
    // Saves now when a save is scheduled; else nothing.
    QCoro::Task<void> flushPendingSave();
    // Nothing when none is stored or the stored text does not read as a snapshot.
    std::optional<TranscriptLoopSnapshot> loadLocalSnapshot(qint64 transcriptId) const;
    // Drops a scheduled save, removes the current transcript's snapshot and clears the server's.
    QCoro::Task<void> clearCurrent();
    // Drops a scheduled save, removes every stored snapshot and clears the server's copy of each
    // transcript that had one.
    QCoro::Task<void> clearAll();

private:
    void stopTimer();
    // Sets the transcript's entry of the server queue and starts the drain when idle.
    void queueServerSync(qint64 transcriptId, std::optional<TranscriptLoopSnapshot> snapshot);
    QCoro::Task<void> drain();

    SnapshotBuilder m_builder;
    LearningConfigStorageGetter m_storage;
    const TranscriptRepository &m_transcripts;
    Clock &m_clock;
    std::optional<qint64> m_currentTranscriptId;
    std::unique_ptr<ScheduledTimer> m_timer;
    // Transcripts waiting for the server in the order queued; nothing clears the server's copy.
    std::vector<std::pair<qint64, std::optional<TranscriptLoopSnapshot>>> m_queue;
    bool m_draining = false;
    LifetimeGuard m_lifetime{"The transcript loop snapshot store"};
};

} // namespace velmo
