#include "shared/repository/transcript_media_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<std::optional<TranscriptMedia>>
TranscriptMediaRepository::fetchByTranscriptId(qint64 transcriptId) const
{
    const auto result = co_await client().get<std::optional<TranscriptMedia>>(
        path(u"/transcript/") + QString::number(transcriptId),
        parse::recordOrNothing<TranscriptMedia>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch transcript media"));
}

QCoro::Task<TranscriptMedia> TranscriptMediaRepository::update(qint64 transcriptId,
                                                               TranscriptMediaUpdate update) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(json::Object{
        {"video", repository_parse::textOrNull(update.video)},
        {"audio", repository_parse::textOrNull(update.audio)},
        {"status", repository_parse::textOrNull(update.status)},
        {"uploadId", repository_parse::textOrNull(update.uploadId)},
        {"filePath", nullptr},
        {"localFilePath", repository_parse::textOrNull(update.localFilePath)},
    });
    const auto result = co_await client().patch<TranscriptMedia>(
        path(u"/") + QString::number(transcriptId), parse::record<TranscriptMedia>(),
        std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to update transcript media"));
}

} // namespace velmo
