#include "shared/repository/transcript_practice_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<void> TranscriptPracticeRepository::saveResume(qint64 transcriptId,
                                                           PracticeResumeCursor cursor) const
{
    const ApiResult<json::Value> result = co_await client().put<json::Value>(
        path(u"/resume/") + QString::number(transcriptId),
        repository_parse::jsonBody(cursor.toJson()), repository_parse::ignored());
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_SAVE_PRACTICE_RESUME"));
}

QCoro::Task<std::optional<PracticeResumeCursor>>
TranscriptPracticeRepository::getResume(qint64 transcriptId) const
{
    const auto result = co_await client().get<std::optional<PracticeResumeCursor>>(
        path(u"/resume/") + QString::number(transcriptId),
        parse::recordOrNothing<PracticeResumeCursor>());
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_GET_PRACTICE_RESUME"));
    co_return result.data();
}

QCoro::Task<std::optional<PracticeProgress>>
TranscriptPracticeRepository::updatePracticeProgress(qint64 segmentId, json::Object changes) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(std::move(changes));
    const auto result = co_await client().patch<std::optional<PracticeProgress>>(
        path(u"/") + QString::number(segmentId) + QStringLiteral("/progress"),
        parse::recordOrNothing<PracticeProgress>(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_UPDATE_PRACTICE_PROGRESS"));
    co_return result.data();
}

} // namespace velmo
