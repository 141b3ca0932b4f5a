#include "features/player/services/sentence_play_recorder.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

namespace velmo {

namespace {
Q_LOGGING_CATEGORY(lcSentencePlays, "SentencePlayBatcher")

void logDroppedBatch(const char *reason)
{
    qCInfo(lcSentencePlays) << "batch_dropped error=" << reason;
}
} // namespace

SentencePlayBatcher::SentencePlayBatcher(const PlaySentenceRepository &repository, Clock &clock)
    : m_repository(repository)
    , m_clock(clock)
{}

QCoro::Task<void> SentencePlayBatcher::record(QString sentenceId, QString transcriptId)
{
    m_queue.append(PlayedSentence{std::move(sentenceId), std::move(transcriptId)});
    if (!m_timer || !m_timer->isActive())
        m_timer = m_clock.schedule(kFlushDelay, [this] { flush(); });
    co_return;
}

QCoro::Task<void> SentencePlayBatcher::flush()
{
    if (m_timer)
        m_timer->cancel();
    if (m_queue.isEmpty())
        co_return;
    QList<PlayedSentence> plays = std::exchange(m_queue, {});
    co_await send(&m_repository, std::move(plays));
}

QCoro::Task<void> SentencePlayBatcher::send(const PlaySentenceRepository *repository,
                                            QList<PlayedSentence> plays)
{
    try {
        co_await repository->addPlaySentenceBatch(std::move(plays));
    } catch (const std::exception &error) {
        logDroppedBatch(error.what());
    }
}

SentencePlayRecorder::SentencePlayRecorder(const PlaySentenceRepository &repository, Clock &clock)
    : m_batcher(repository, clock)
{}

void SentencePlayRecorder::trackPosition(std::optional<int> index, const QList<Sentence> &sentences,
                                         const QString &transcriptId)
{
    if (!index || *index == -1)
        return;
    if (m_skipNext) {
        m_skipNext = false;
    } else if (m_lastIndex && *m_lastIndex != *index && *m_lastIndex >= 0 &&
               *m_lastIndex < sentences.size()) {
        record(sentences.at(*m_lastIndex).id, transcriptId);
    }
    m_lastIndex = index;
}

QCoro::Task<void> SentencePlayRecorder::record(qint64 sentenceId, QString transcriptId)
{
    co_await m_batcher.record(QString::number(sentenceId), std::move(transcriptId));
}

QCoro::Task<void> SentencePlayRecorder::flush()
{
    co_await m_batcher.flush();
}

} // namespace velmo
