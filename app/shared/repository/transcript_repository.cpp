#include "shared/repository/transcript_repository.h"

#include "shared/repository/repository_log.h"
#include "shared/repository/repository_parse.h"
#include "shared/storage/web_article_overview_storage.h"

namespace velmo {

QCoro::Task<std::optional<RecentTranscriptionLanguages>>
TranscriptRepository::getRecentLanguages() const
{
    const QString path = this->path(u"/recent-languages");
    const QString requestLine = QStringLiteral("GET ") + path;
    try {
        const auto result = co_await client().get<RecentTranscriptionLanguages>(
            path, parse::record<RecentTranscriptionLanguages>());
        if (const ApiFailure *failure = result.failureValue()) {
            logRequestFailure(lcTranscriptRepository(), requestLine, *failure);
            co_return std::nullopt;
        }
        co_return result.data();
    } catch (const std::exception &error) {
        logRequestError(lcTranscriptRepository(), requestLine, error);
    }
    co_return std::nullopt;
}

} // namespace velmo

namespace velmo {

namespace transcript_detail {

PostOptions transcriptPostBody(json::Object body)
{
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    return options;
}

json::Array textArray(const QStringList &texts)
{
    json::Array array;
    for (const QString &text : texts)
        array.emplace_back(json::fromQString(text));
    return array;
}

} // namespace transcript_detail

using namespace transcript_detail;

QCoro::Task<std::optional<BaiduNetdiskImportResponse>>
TranscriptRepository::baiduNetdiskImport(QString fsId) const
{
    GetOptions options;
    options.queryParameters["baiduNetdiskFsId"] = json::fromQString(fsId);
    const auto result = co_await client().get<std::optional<BaiduNetdiskImportResponse>>(
        path(u"/baidu-netdisk/import"), parse::recordOrNothing<BaiduNetdiskImportResponse>(),
        std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to import baidu netdisk"));
}

QCoro::Task<std::optional<Transcript>>
TranscriptRepository::getTranscriptWith(QString transcriptId, QStringList parts) const
{
    GetOptions options;
    options.queryParameters["with"] = textArray(parts);
    options.decodeOnWorker = true;
    const auto result = co_await client().get<std::optional<Transcript>>(
        path(u"/") + encodePathSegment(transcriptId) + QStringLiteral("/with"),
        parse::recordOrNothing<Transcript>(), std::move(options));
    if (result.isFailure())
        throw TranscriptNotFoundException();
    co_return result.data();
}

QCoro::Task<QList<Transcript>>
TranscriptRepository::getTranscriptStatuses(QList<qint64> transcriptIds, QStringList parts) const
{
    if (transcriptIds.isEmpty())
        co_return QList<Transcript>();
    json::Object body;
    body["transcriptIds"] = repository_parse::integerArray(transcriptIds);
    body["with"] = textArray(parts);
    const auto result = co_await client().post<std::optional<QList<Transcript>>>(
        path(u"/statuses"), repository_parse::listOrNothing<Transcript>(),
        transcriptPostBody(std::move(body)));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch transcript statuses"))
        .value_or(QList<Transcript>());
}

QCoro::Task<std::optional<Transcript>>
TranscriptRepository::updateTranscript(qint64 transcriptId, TranscriptUpdate update) const
{
    json::Object body;
    body["name"] =
        update.name ? json::Value(json::fromQString(*update.name)) : json::Value(nullptr);
    body["collectionId"] = nullptr;
    if (update.showSubtitleMask)
        body["showSubtitleMask"] = *update.showSubtitleMask;
    if (update.learnConfig) {
        body["learnConfig"] = *update.learnConfig ? json::Value((*update.learnConfig)->toJson())
                                                  : json::Value(nullptr);
    }
    PatchOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client().patch<std::optional<Transcript>>(
        path(u"/") + QString::number(transcriptId), parse::recordOrNothing<Transcript>(),
        std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<void> TranscriptRepository::deleteTranscript(qint64 transcriptId) const
{
    WebArticleOverviewStorage *overviews = m_overviews;
    const auto result = co_await client().deleteResource<std::optional<Transcript>>(
        path(u"/") + QString::number(transcriptId), parse::recordOrNothing<Transcript>());
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to delete transcript"));
    if (overviews != nullptr)
        co_await overviews->removeTranscript(transcriptId);
}

QCoro::Task<void> TranscriptRepository::saveSubtitleMasks(qint64 transcriptId,
                                                          QList<SubtitleMask> masks,
                                                          SubtitleMaskMode mode) const
{
    json::Object body;
    if (mode == SubtitleMaskMode::fullscreen)
        body["mode"] = "fullscreen";
    json::Array maskArray;
    for (const SubtitleMask &mask : masks)
        maskArray.emplace_back(mask.toJson());
    body["masks"] = std::move(maskArray);
    const auto result = co_await client().put<json::Value>(
        path(u"/") + QString::number(transcriptId) + QStringLiteral("/subtitle-mask"),
        repository_parse::jsonBody(std::move(body)), repository_parse::ignored());
    if (const ApiFailure *failure = result.failureValue())
        throwMessage(*failure, QStringLiteral("FAILED_TO_SAVE_SUBTITLE_MASKS"));
}

QCoro::Task<std::optional<FullscreenSubtitlePosition>>
TranscriptRepository::getFullscreenSubtitlePosition(qint64 transcriptId,
                                                    QString layoutProfile) const
{
    const auto result = co_await client().get<std::optional<FullscreenSubtitlePosition>>(
        path(u"/") + QString::number(transcriptId) +
            QStringLiteral("/fullscreen-subtitle-position/") + encodePathSegment(layoutProfile),
        parse::recordOrNothing<FullscreenSubtitlePosition>());
    if (result.isFailure())
        throw BadStateException(QStringLiteral("Failed to load subtitle position"));
    co_return result.data();
}

QCoro::Task<void>
TranscriptRepository::saveFullscreenSubtitlePosition(QString accountId, qint64 transcriptId,
                                                     QString layoutProfile,
                                                     FullscreenSubtitlePosition position) const
{
    json::Object body;
    body["accountId"] = json::fromQString(accountId);
    body["x"] = double(position.x);
    body["y"] = double(position.y);
    const auto result = co_await client().put<json::Value>(
        path(u"/") + QString::number(transcriptId) +
            QStringLiteral("/fullscreen-subtitle-position/") + encodePathSegment(layoutProfile),
        repository_parse::jsonBody(std::move(body)), repository_parse::ignored());
    if (result.isFailure())
        throw BadStateException(QStringLiteral("Failed to save subtitle position"));
}

QCoro::Task<QList<TranscriptSegment>>
TranscriptRepository::getTranscriptSegments(qint64 transcriptId, bool includePracticeProgress) const
{
    GetOptions options;
    if (includePracticeProgress)
        options.queryParameters["with"] = "practiceProgress";
    const auto result = co_await client().get<std::optional<QList<TranscriptSegment>>>(
        path(u"/segment/transcript/") + QString::number(transcriptId),
        repository_parse::listOrNothing<TranscriptSegment>(), std::move(options));
    if (result.isFailure())
        co_return QList<TranscriptSegment>();
    co_return result.data().value_or(QList<TranscriptSegment>());
}

QCoro::Task<std::optional<TranscriptSegment>>
TranscriptRepository::completeTranscriptSegment(qint64 segmentId) const
{
    json::Object body;
    body["segmentId"] = segmentId;
    const auto result = co_await client().post<std::optional<TranscriptSegment>>(
        path(u"/segment/complete"), parse::recordOrNothing<TranscriptSegment>(),
        transcriptPostBody(std::move(body)));
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to update transcript segment"));
    co_return result.data();
}

} // namespace velmo
