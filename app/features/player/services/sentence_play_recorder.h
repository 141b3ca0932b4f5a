#pragma once

// Counts sentence plays for the server's statistics: each time playback leaves a sentence for
// another one, the sentence it left counts as played once. Plays are collected and sent in one
// request 10 s after the first of a batch; a batch that fails is dropped, never retried.

#include "core/time/clock.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/repository/play_stats_repository.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace velmo {

class SentencePlayBatcher
{
public:
    static constexpr std::chrono::milliseconds kFlushDelay{10000};

    // The repository and the clock outlive the batcher and every batch it sends.
    SentencePlayBatcher(const PlaySentenceRepository &repository, Clock &clock);
    SentencePlayBatcher(const SentencePlayBatcher &) = delete;
    SentencePlayBatcher &operator=(const SentencePlayBatcher &) = delete;

    // Queues the play; the first of a batch starts the 10 s timer.
    QCoro::Task<void> record(QString sentenceId, QString transcriptId);
    // Sends what is queued now; completes when the request has ended. Never fails.
    QCoro::Task<void> flush();
    qsizetype pendingCount() const { return m_queue.size(); }

private:
    static QCoro::Task<void> send(const PlaySentenceRepository *repository,
                                  QList<PlayedSentence> plays);

    const PlaySentenceRepository &m_repository;
    Clock &m_clock;
    QList<PlayedSentence> m_queue;
    std::unique_ptr<ScheduledTimer> m_timer;
};

class SentencePlayRecorder
{
public:
    SentencePlayRecorder(const PlaySentenceRepository &repository, Clock &clock);

    // Called with the new current sentence index whenever it changes. Nothing for no index or
    // -1. With the skip mark set, the mark is cleared and nothing is recorded; otherwise the
    // sentence playback left (a valid, different index seen last) counts as played.
    void trackPosition(std::optional<int> index, const QList<Sentence> &sentences,
                       const QString &transcriptId);
    // Queues one play; the id goes as decimal text.
    QCoro::Task<void> record(qint64 sentenceId, QString transcriptId);
    QCoro::Task<void> flush();

    // A manual seek starts: the sentence it leaves is not a play.
    void skipNext() { m_skipNext = true; }
    void clearPendingSkip() { m_skipNext = false; }
    bool isSkipPending() const { return m_skipNext; }

    const SentencePlayBatcher &batcher() const { return m_batcher; }

private:
    SentencePlayBatcher m_batcher;
    std::optional<int> m_lastIndex;
    bool m_skipNext = false;
};

} // namespace velmo
