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

namespace transcript_side_detail {

void putWhenNotEmpty(json::Object &body, std::string_view key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        body[key] = json::fromQString(*text);
}

void putWhenGiven(json::Object &body, std::string_view key, const std::optional<qint64> &number)
{
    if (number)
        body[key] = *number;
}

json::Object creationBody(const TranscriptCreation &creation)
{
    json::Object body;
    body["name"] = repository_parse::textOrNull(creation.name);
    if (creation.transcriptionRange)
        body["transcriptionRange"] = creation.transcriptionRange->toJson();
    if (creation.diagnosticAttemptId)
        body["diagnosticAttemptId"] = json::fromQString(*creation.diagnosticAttemptId);
    body["opus"] = repository_parse::textOrNull(creation.opus);
    body["duration"] = creation.duration;
    body["languageHints"] = repository_parse::textList(creation.languageHints);
    body["type"] = json::fromQString(creation.type);
    putWhenNotEmpty(body, "collectionId", creation.collectionId);
    putWhenGiven(body, "contentId", creation.contentId);
    putWhenGiven(body, "episodeId", creation.episodeId);
    putWhenNotEmpty(body, "thumbnail", creation.thumbnail);
    putWhenNotEmpty(body, "localFilePath", creation.localFilePath);
    putWhenNotEmpty(body, "basePath", creation.basePath);
    putWhenNotEmpty(body, "videoId", creation.videoId);
    putWhenNotEmpty(body, "bilibiliVideoId", creation.bilibiliVideoId);
    putWhenNotEmpty(body, "applePodcastUrl", creation.applePodcastUrl);
    putWhenGiven(body, "baiduNetdiskFileId", creation.baiduNetdiskFileId);
    if (creation.linkImportData)
        body["linkImportData"] = creation.linkImportData->toJson();
    if (creation.transcriptionChunks && !creation.transcriptionChunks->isEmpty()) {
        json::Array chunks;
        for (const json::Object &chunk : *creation.transcriptionChunks)
            chunks.emplace_back(chunk);
        body["transcriptionChunks"] = std::move(chunks);
    }
    return body;
}

QString creationLogLine(const QString &requestLine, const TranscriptCreation &creation)
{
    const qsizetype chunkCount =
        creation.transcriptionChunks ? creation.transcriptionChunks->size() : 0;
    return requestLine + QStringLiteral(": duration=") + QString::number(creation.duration) +
           QStringLiteral(", type=") + creation.type + QStringLiteral(", chunkCount=") +
           QString::number(chunkCount) + QStringLiteral(", basePath=") +
           creation.basePath.value_or(QStringLiteral("null"));
}

// Log lines are written outside the coroutines: a logging statement's local may not live in a
// coroutine frame.
void logCreation(const QString &requestLine, const TranscriptCreation &creation)
{
    qCInfo(lcTranscriptRepository).noquote() << creationLogLine(requestLine, creation);
}

void logDuplicateCheckUnavailable()
{
    qCWarning(lcTranscriptRepository).noquote() << QStringLiteral("Duplicate check unavailable");
}

RequestBody bodyOf(json::Object body)
{
    return repository_parse::jsonBody(std::move(body));
}

// A speaker name of the server's answer as text: a text as it is, any other value as its JSON.
QString nameText(const json::Value &value)
{
    if (value.is_string())
        return json::toQString(value.get_string());
    return QString::fromUtf8(json::toText(value));
}

StringMap speakerNamesOf(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    StringMap names;
    const json::Value *member = in.find("speakerNames");
    if (member == nullptr || !member->is_object())
        return names;
    names.reserve(qsizetype(member->get_object().size()));
    for (const auto &entry : member->get_object())
        names.insert(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
                     nameText(entry.value()));
    return names;
}

// A cloud-backup transcript: media without any `linkPlatform` key gets the marker of a source
// still to be fetched; a null `linkPlatform` stays null.
Transcript cloudBackupTranscript(const json::Value &element)
{
    json::Object object = json::FromJson<json::Object>::read(element, "cloud backup");
    json::Value *media = object.if_contains("media");
    if (media != nullptr && media->is_object() && !media->get_object().contains("linkPlatform"))
        media->get_object()["linkPlatform"] =
            json::fromQString(TranscriptRepository::unknownCloudBackupSource());
    return Transcript::fromJson(object);
}

QList<Transcript> cloudBackupTranscripts(const json::Value &list)
{
    if (!list.is_array())
        json::throwTypeError("cloud backups", "list", list);
    QList<Transcript> transcripts;
    transcripts.reserve(qsizetype(list.get_array().size()));
    for (const json::Value &element : list.get_array())
        transcripts.append(cloudBackupTranscript(element));
    return transcripts;
}

QList<Transcript> skippedCloudBackups(const json::Value &data)
{
    if (data.is_array())
        return {};
    const json::ObjectReader in(data, "data");
    return cloudBackupTranscripts(in.required<json::Value>("items"));
}

QCoro::Task<QList<Transcript>> cloudBackups(const ApiClient &client, const char *view,
                                            ApiParse<QList<Transcript>> parse, QString failure)
{
    GetOptions options;
    options.queryParameters["backupView"] = view;
    const auto result = co_await client.get<QList<Transcript>>(
        QStringLiteral("/user/cloud-backups"), std::move(parse), std::move(options));
    if (result.isFailure())
        throw BadStateException(failure);
    co_return result.data();
}

} // namespace transcript_side_detail

using namespace transcript_side_detail;

QString TranscriptRepository::unknownCloudBackupSource()
{
    return QStringLiteral("__unknown_cloud_backup_source__");
}

QCoro::Task<Transcript> TranscriptRepository::create(TranscriptCreation creation,
                                                     std::optional<CancelToken> cancelToken) const
{
    const QString requestLine = QStringLiteral("POST ") + path(u"/create");
    PostOptions options;
    options.data = bodyOf(creationBody(creation));
    options.cancelToken = std::move(cancelToken);
    logCreation(requestLine, creation);
    const auto result = co_await client().post<Transcript>(
        path(u"/create"), parse::record<Transcript>(), std::move(options));
    if (const ApiFailure *failure = result.failureValue()) {
        logRequestFailure(lcTranscriptRepository(), requestLine, *failure);
        throwMessage(*failure, QStringLiteral("FAILED_TO_CREATE_TRANSCRIPT"));
    }
    co_return result.data();
}

QCoro::Task<std::optional<Transcript>>
TranscriptRepository::checkExistingTranscript(ExistingTranscriptQuery query) const
{
    GetOptions options;
    QueryParameters &parameters = options.queryParameters;
    parameters["collectionId"] = repository_parse::textOrNull(query.collectionId);
    parameters["contentId"] = repository_parse::integerOrNull(query.contentId);
    parameters["episodeId"] = repository_parse::integerOrNull(query.episodeId);
    parameters["youtubeVideoId"] = repository_parse::textOrNull(query.youtubeVideoId);
    parameters["bilibiliVideoId"] = repository_parse::textOrNull(query.bilibiliVideoId);
    parameters["type"] = json::fromQString(query.type);
    const auto result = co_await client().get<std::optional<Transcript>>(
        path(u"/check-existing"), parse::recordOrNothing<Transcript>(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to check existing transcript"));
    co_return result.data();
}

QCoro::Task<std::optional<Transcript>>
TranscriptRepository::findPossibleDuplicate(qint64 duration, QString name, QString type) const
{
    if (name.isEmpty() || duration <= 0 || duration > kLongestDuplicateCheckSeconds)
        co_return std::nullopt;
    try {
        GetOptions options;
        options.queryParameters["name"] = json::fromQString(name);
        options.queryParameters["duration"] = duration;
        options.queryParameters["type"] = json::fromQString(type);
        const auto result = co_await client().get<std::optional<Transcript>>(
            path(u"/possible-duplicate"), parse::recordOrNothing<Transcript>(), std::move(options));
        if (result.isFailure())
            co_return std::nullopt;
        co_return result.data();
    } catch (const std::exception &) {
        logDuplicateCheckUnavailable();
    }
    co_return std::nullopt;
}

QCoro::Task<Transcript> TranscriptRepository::getTranscript(QString transcriptId) const
{
    const auto result = co_await client().get<Transcript>(
        path(u"/") + encodePathSegment(transcriptId), parse::record<Transcript>());
    if (result.isFailure())
        throw TranscriptNotFoundException();
    co_return result.data();
}

QCoro::Task<void> TranscriptRepository::requestTranscriptContentBlocks(qint64 transcriptId) const
{
    PostOptions options;
    options.data = bodyOf(json::Object{{"transcriptId", transcriptId}});
    co_await client().post<json::Value>(path(u"/content-blocks/ai"), repository_parse::ignored(),
                                        std::move(options));
}

QCoro::Task<std::optional<TranscriptContentBlocksResponse>>
TranscriptRepository::getTranscriptContentBlocks(qint64 transcriptId) const
{
    const auto result = co_await client().get<std::optional<TranscriptContentBlocksResponse>>(
        path(u"/content-blocks/transcript/") + QString::number(transcriptId),
        parse::recordOrNothing<TranscriptContentBlocksResponse>());
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<QList<TranscriptSegment>>
TranscriptRepository::createTranscriptSegments(qint64 transcriptId, qint64 splitDuration) const
{
    PostOptions options;
    options.data =
        bodyOf(json::Object{{"transcriptId", transcriptId}, {"splitDuration", splitDuration}});
    const auto result = co_await client().post<QList<TranscriptSegment>>(
        path(u"/segment"), parse::list<TranscriptSegment>(), std::move(options));
    if (result.isFailure())
        co_return QList<TranscriptSegment>();
    co_return result.data();
}

QCoro::Task<QList<TranscriptSegment>>
TranscriptRepository::createManualTranscriptSegments(qint64 transcriptId,
                                                     QList<qint64> endSentenceIds) const
{
    PostOptions options;
    options.data =
        bodyOf(json::Object{{"transcriptId", transcriptId},
                            {"endSentenceIds", repository_parse::integerArray(endSentenceIds)}});
    const auto result = co_await client().post<QList<TranscriptSegment>>(
        path(u"/segment/manual"), parse::list<TranscriptSegment>(), std::move(options));
    if (result.isFailure())
        co_return QList<TranscriptSegment>();
    co_return result.data();
}

QCoro::Task<StringMap>
TranscriptRepository::updateSubtitleSpeakerNames(qint64 transcriptId, StringMap speakerNames) const
{
    PatchOptions options;
    options.queryParameters["response"] = "lite";
    options.data =
        bodyOf(json::Object{{"speakerNames", json::ToJson<StringMap>::write(speakerNames)}});
    const auto result = co_await client().patch<StringMap>(
        path(u"/subtitle/") + QString::number(transcriptId) + QStringLiteral("/speaker-names"),
        &speakerNamesOf, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to update speaker names"));
}

QCoro::Task<std::optional<Transcript>>
TranscriptRepository::updateTranslationTargetLanguage(qint64 transcriptId,
                                                      std::optional<QString> languageCode) const
{
    PatchOptions options;
    options.data = bodyOf(
        json::Object{{"translationTargetLanguage", repository_parse::textOrNull(languageCode)}});
    const auto result = co_await client().patch<std::optional<Transcript>>(
        path(u"/") + QString::number(transcriptId), parse::recordOrNothing<Transcript>(),
        std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<LinkImportResponse>
TranscriptRepository::reparseSavedShortVideoOnServer(QString link,
                                                     qint64 existingTranscriptId) const
{
    GetOptions options;
    options.queryParameters["url"] = json::fromQString(link);
    options.queryParameters["existingTranscriptId"] = existingTranscriptId;
    options.queryParameters["timeoutMs"] = 20000;
    const auto result = co_await client().get<std::optional<LinkImportResponse>>(
        path(u"/link/import/short-video"), parse::recordOrNothing<LinkImportResponse>(),
        std::move(options));
    if (result.isFailure() || !result.data() || result.data()->mediaUrl.isEmpty())
        throw BadStateException(QStringLiteral("Saved short-video source unavailable"));
    co_return *result.data();
}

QCoro::Task<QList<Transcript>> TranscriptRepository::getPendingCloudBackups() const
{
    return cloudBackups(client(), "active", &cloudBackupTranscripts,
                        QStringLiteral("Cloud backup status unavailable"));
}

QCoro::Task<QList<Transcript>> TranscriptRepository::getSkippedCloudBackups() const
{
    return cloudBackups(client(), "skipped", &skippedCloudBackups,
                        QStringLiteral("Skipped backup status unavailable"));
}

QCoro::Task<void> TranscriptRepository::setCloudBackupSkipped(qint64 transcriptId,
                                                              bool skipped) const
{
    PatchOptions options;
    options.data = bodyOf(json::Object{{"skipped", skipped}});
    const auto result = co_await client().patch<json::Object>(
        QStringLiteral("/user/cloud-backups/") + QString::number(transcriptId), parse::rawObject(),
        std::move(options));
    const json::Value *echoed = result.isSuccess() ? result.data().if_contains("skipped") : nullptr;
    if (echoed == nullptr || !echoed->is_bool() || echoed->get_bool() != skipped)
        throw BadStateException(QStringLiteral("Could not update backup preference"));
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
