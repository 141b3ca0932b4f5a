#include "shared/repository/sentence_understanding_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<SentenceUnderstandingStateRecord>
SentenceUnderstandingRepository::createEvent(SentenceUnderstandingEvent event) const
{
    json::Object body;
    body["sentenceId"] = event.sentenceId;
    body["eventType"] =
        json::fromQString(sentenceUnderstandingEventTypeCodec().encode(event.eventType));
    body["source"] = json::fromQString(sentenceUnderstandingSourceCodec().encode(event.source));
    if (event.transcriptSegmentId)
        body["transcriptSegmentId"] = *event.transcriptSegmentId;
    body["positionMs"] = event.positionMs;
    body["playbackRate"] = event.playbackRate;
    body["clientCreatedAt"] = json::fromQString(event.clientCreatedAt.toUtc().toIso8601String());
    if (event.metadata)
        body["metadata"] = std::move(*event.metadata);
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client().post<SentenceUnderstandingStateRecord>(
        path(u"/events"), parse::record<SentenceUnderstandingStateRecord>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("FAILED_TO_CREATE_UNDERSTANDING_EVENT"));
}

QCoro::Task<QList<SentenceUnderstandingStateRecord>>
SentenceUnderstandingRepository::fetchTranscriptState(qint64 transcriptId) const
{
    const auto result = co_await client().get<QList<SentenceUnderstandingStateRecord>>(
        path(u"/transcript/") + QString::number(transcriptId) + QStringLiteral("/state"),
        parse::list<SentenceUnderstandingStateRecord>());
    co_return dataOrThrowMessage(result, QStringLiteral("FAILED_TO_FETCH_UNDERSTANDING_STATE"));
}

} // namespace velmo
