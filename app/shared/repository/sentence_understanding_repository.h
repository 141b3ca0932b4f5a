#pragma once

// The server's sentence understanding under the prefix "/sentence-understanding": the learner's
// marks on sentences that were hard to follow and the AI-help events around them, and the
// per-sentence states the server keeps from those events.

#include "core/api_client/repository_frame.h"
#include "core/time/date_time.h"
#include "shared/models/ai/sentence_understanding.h"

#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// One understanding event as it is reported.
struct SentenceUnderstandingEvent
{
    qint64 sentenceId = 0;
    SentenceUnderstandingEventType eventType = SentenceUnderstandingEventType::markNotUnderstood;
    SentenceUnderstandingSource source = SentenceUnderstandingSource::hiddenSubtitle;
    // The transcript segment being studied; sent only when given.
    std::optional<qint64> transcriptSegmentId;
    qint64 positionMs = 0;
    double playbackRate = 1.0;
    // The moment on this computer; sent in UTC.
    DateTime clientCreatedAt;
    // Passed through unchanged; sent only when given.
    std::optional<json::Object> metadata;
};

class SentenceUnderstandingRepository : public Repository
{
public:
    explicit SentenceUnderstandingRepository(
        ApiClient &client, QString prefix = QStringLiteral("/sentence-understanding"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/events: the sentence's new state. Throws the server's message or
    // "FAILED_TO_CREATE_UNDERSTANDING_EVENT".
    QCoro::Task<SentenceUnderstandingStateRecord>
    createEvent(SentenceUnderstandingEvent event) const;
    // GET <prefix>/transcript/<id>/state: the states of the transcript's sentences. Throws the
    // server's message or "FAILED_TO_FETCH_UNDERSTANDING_STATE".
    QCoro::Task<QList<SentenceUnderstandingStateRecord>>
    fetchTranscriptState(qint64 transcriptId) const;
};

} // namespace velmo
