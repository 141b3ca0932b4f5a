#include "shared/repository/transcript_media_repository.h"

namespace velmo {

QCoro::Task<std::optional<TranscriptMedia>>
TranscriptMediaRepository::fetchByTranscriptId(qint64 transcriptId) const
{
    const auto result = co_await client().get<std::optional<TranscriptMedia>>(
        path(u"/transcript/") + QString::number(transcriptId),
        parse::recordOrNothing<TranscriptMedia>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch transcript media"));
}

} // namespace velmo
