#include "shared/repository/content_repository.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "shared/exception/import_apple_podcast_exception.h"
#include "shared/repository/repository_log.h"
#include "shared/repository/repository_parse.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace velmo {

VELMO_RECORD_HASH(BilibiliImportResult)
VELMO_RECORD_HASH(PodcastPreviewPage)
VELMO_RECORD_HASH(ContentSourceListing)
VELMO_RECORD_HASH(ContentSourceInfo)

QString EpisodeStatusPair::toString() const
{
    return RecordText("EpisodeStatusPair").field("id", id).field("status", status).take();
}

VELMO_RECORD_HASH(EpisodeStatusPair)

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace content_repository_detail {

QString signFailureText()
{
    return QStringLiteral("抖音签名失败");
}

EpisodeStatusPair episodeStatusFromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "EpisodeStatusPair");
    EpisodeStatusPair pair;
    pair.id = in.required<qint64>("id");
    pair.status = in.required<QString>("status");
    return pair;
}

std::optional<QList<EpisodeStatusPair>> episodeStatuses(const json::Value &data)
{
    if (!data.is_array())
        json::throwTypeError("data", "list", data);
    QList<EpisodeStatusPair> statuses;
    for (const json::Value &element : data.get_array())
        statuses.append(episodeStatusFromJson(element));
    return statuses;
}

QString targetLanguage(const json::Value &data)
{
    return json::ObjectReader(data, "data").required<QString>("targetLanguage");
}

// The failure code of a podcast subscription and, as its detail, the server's own code.
ImportApplePodcastException podcastSubscribeFailure(const ApiFailure &failure)
{
    std::optional<QString> serverCode;
    if (failure.reason == ApiFailureReason::serverRejected)
        serverCode = failure.code;
    if (serverCode) {
        if (*serverCode == u"PODCAST_INVALID_URL")
            return ImportApplePodcastException(QStringLiteral("INVALID_URL"), serverCode);
        if (*serverCode == u"PODCAST_INVALID_RSS")
            return ImportApplePodcastException(QStringLiteral("RSS_FEED_NOT_FOUND"), serverCode);
        return ImportApplePodcastException(QStringLiteral("IMPORT_FAILED"), serverCode);
    }
    switch (failure.reason) {
    case ApiFailureReason::networkUnreachable:
        return ImportApplePodcastException(QStringLiteral("NETWORK_ERROR"));
    case ApiFailureReason::serverRejected:
        return ImportApplePodcastException(failure.statusCode ? QStringLiteral("HTTP_ERROR")
                                                              : QStringLiteral("IMPORT_FAILED"));
    case ApiFailureReason::serverError:
    case ApiFailureReason::unauthorized:
        return ImportApplePodcastException(QStringLiteral("HTTP_ERROR"));
    case ApiFailureReason::unknown:
        break;
    }
    return ImportApplePodcastException(QStringLiteral("UNKNOWN_ERROR"));
}

ApiParse<DouyinSignedDetail> signedDetail(QString sentUserAgent)
{
    return [sentUserAgent](const json::Value &data) {
        const json::ObjectReader in(data, "DouyinSignedDetail");
        DouyinSignedDetail detail;
        detail.signedUrl = in.required<QString>("signedUrl");
        detail.signer = in.optional<QString>("signer").value_or(QStringLiteral("none"));
        detail.userAgent = in.optional<QString>("userAgent").value_or(sentUserAgent);
        detail.msToken = in.optional<QString>("msToken");
        detail.referer = in.optional<QString>("referer");
        return detail;
    };
}

QCoro::Task<DouyinSignedDetail> signMixList(ApiClient &client, DouyinMixSignRequest request)
{
    json::Object body;
    body["mixId"] = json::toValue(request.mixId);
    body["cursor"] = request.cursor;
    body["count"] = request.count;
    body["userAgent"] = json::toValue(request.userAgent);
    if (request.msToken && !request.msToken->isEmpty())
        body["msToken"] = json::toValue(*request.msToken);
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const ApiResult<DouyinSignedDetail> result = co_await client.post<DouyinSignedDetail>(
        QStringLiteral("/transcript/link/import/douyin-sign"), signedDetail(request.userAgent),
        std::move(options));
    const DouyinSignedDetail detail = dataOrThrowMessage(result, signFailureText());
    if (detail.signedUrl.isEmpty())
        throw PlainException(signFailureText());
    co_return detail;
}

QString mixIdOf(const json::Object &data)
{
    const json::Value *info = data.if_contains("info");
    if (!info)
        throw std::runtime_error("the collection data has no info");
    const QString id = json::ObjectReader(*info, "info").required<QString>("id");
    if (id.isEmpty())
        throw std::runtime_error("the collection has no id");
    return id;
}

void writeImportFile(const QString &filePath, const json::Object &data)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + filePath.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QByteArray text = json::toText(json::Value(data));
    if (file.write(text) != text.size() || !file.flush())
        throw std::runtime_error("cannot write " + filePath.toStdString() + ": " +
                                 file.errorString().toStdString());
}

void logUploaded(const QString &key)
{
    qCInfo(lcDouyinImport).noquote() << QStringLiteral("抖音合集数据已上传 OSS: ") + key;
}

void logFallback(const QString &error)
{
    qCWarning(lcDouyinImport).noquote()
        << QStringLiteral("设备端抓取/上传抖音合集失败,回退服务端: ") + error;
}

// Gathers the collection on the device and uploads it as a JSON file; the object's key, or
// nothing after a logged failure. The temporary file never outlives the call.
QCoro::Task<std::optional<QString>>
uploadMixImportData(ApiClient &client, ContentSourceDeviceImport deviceImport, QString link)
{
    DouyinMixSigner signer = [client = &client](DouyinMixSignRequest request) {
        return signMixList(*client, std::move(request));
    };
    QString filePath;
    QString failure;
    try {
        const json::Object data = co_await deviceImport.douyinMixSource->fetchMixImportData(
            std::move(link), std::move(signer));
        const QString stamp = QString::number(client.clock().now().toMSecsSinceEpoch());
        filePath =
            QDir(QDir::tempPath())
                .filePath(QStringLiteral("douyin_mix_import_") + stamp + QStringLiteral(".json"));
        writeImportFile(filePath, data);
        const QString relativeKey = QStringLiteral("imports/douyin-mix/") + mixIdOf(data) +
                                    QLatin1Char('/') + stamp + QStringLiteral(".json");
        const QString key = co_await deviceImport.uploader->uploadFile(relativeKey, filePath);
        logUploaded(key);
        QFile::remove(filePath);
        co_return key;
    } catch (const std::exception &error) {
        failure = exceptionText(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    logFallback(failure);
    if (!filePath.isEmpty())
        QFile::remove(filePath);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ContentSource>> importDouyin(ApiClient &client, QString importPath,
                                                       ContentSourceDeviceImport deviceImport,
                                                       QString link)
{
    const std::optional<QString> key = co_await uploadMixImportData(client, deviceImport, link);
    json::Object body;
    body["link"] = json::toValue(link);
    if (key)
        body["importDataOssKey"] = json::toValue(*key);
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client.post<std::optional<ContentSource>>(
        importPath, parse::recordOrNothing<ContentSource>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to import Douyin collection"));
}

} // namespace content_repository_detail

namespace content_detail = content_repository_detail;

QCoro::Task<QList<ContentSource>> ContentSourceRepository::getUserSubscriptions(qint64 offset) const
{
    GetOptions options;
    options.queryParameters["limit"] = kSubscriptionsPageSize;
    options.queryParameters["offset"] = offset;
    const auto result = co_await client().get<std::optional<QList<ContentSource>>>(
        path(u"/subscriptions/list"), repository_parse::listOrNothing<ContentSource>(),
        std::move(options));
    co_return dataOrThrowMessage(result).value_or(QList<ContentSource>());
}

QCoro::Task<QList<ContentEpisode>>
ContentSourceRepository::getContentEpisodes(qint64 sourceId, qint64 pageSize,
                                            ContentEpisodeQuery query) const
{
    GetOptions options;
    QueryParameters &parameters = options.queryParameters;
    parameters["limit"] = pageSize;
    parameters["offset"] = query.offset;
    if (query.sort)
        parameters["sort"] = json::toValue(*query.sort);
    if (query.keyword)
        parameters["keyword"] = json::toValue(*query.keyword);
    if (query.guid)
        parameters["guid"] = json::toValue(*query.guid);
    if (query.requireOssMedia)
        parameters["requireOssMedia"] = "true";
    if (query.maxDurationSeconds)
        parameters["maxDurationSeconds"] = *query.maxDurationSeconds;
    if (query.untranscribedOnly)
        parameters["untranscribedOnly"] = "true";
    options.lenientUtf8Decoding = true;
    const auto result = co_await client().get<std::optional<QList<ContentEpisode>>>(
        path(u"/") + QString::number(sourceId) + QStringLiteral("/episodes"),
        repository_parse::listOrNothing<ContentEpisode>(), std::move(options));
    co_return dataOrThrowMessage(result).value_or(QList<ContentEpisode>());
}

QCoro::Task<std::optional<ContentEpisode>>
ContentSourceRepository::getEpisode(QString episodeId) const
{
    const auto result = co_await client().get<std::optional<ContentEpisode>>(
        path(u"/episodes/") + encodePathSegment(episodeId),
        parse::recordOrNothing<ContentEpisode>());
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<QList<EpisodeStatusPair>>
ContentSourceRepository::checkEpisodeStatuses(QList<qint64> episodeIds) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"episodeIds", repository_parse::integerArray(episodeIds)}});
    const auto result = co_await client().post<std::optional<QList<EpisodeStatusPair>>>(
        path(u"/episodes/status-check"), &content_detail::episodeStatuses, std::move(options));
    co_return dataOrThrowMessage(result).value_or(QList<EpisodeStatusPair>());
}

QCoro::Task<QString> ContentSourceRepository::translateEpisodes(qint64 sourceId,
                                                                QList<qint64> episodeIds) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"episodeIds", repository_parse::integerArray(episodeIds)}});
    const auto result = co_await client().post<QString>(
        path(u"/") + QString::number(sourceId) + QStringLiteral("/episodes/translate"),
        &content_detail::targetLanguage, std::move(options));
    co_return dataOrThrowMessage(result);
}

QCoro::Task<ApiResult<QList<Transcript>>>
ContentSourceRepository::fetchContentTranscripts(qint64 sourceId) const
{
    GetOptions options;
    options.queryParameters["includeProjected"] = true;
    return client().get<QList<Transcript>>(path(u"/") + QString::number(sourceId) +
                                               QStringLiteral("/transcripts"),
                                           parse::list<Transcript>(), std::move(options));
}

QCoro::Task<std::optional<ContentSource>>
ContentSourceRepository::importRss(QString rssUrl, QString importDataOssKey) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{
        {"rssUrl", json::toValue(rssUrl)}, {"importDataOssKey", json::toValue(importDataOssKey)}});
    const auto result = co_await client().post<std::optional<ContentSource>>(
        path(u"/user-rss/import"), parse::recordOrNothing<ContentSource>(), std::move(options));
    co_return dataOrThrowMessage(result);
}

QCoro::Task<ContentSource> ContentSourceRepository::subscribePodcastByFeedUrl(QString feedUrl) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"feedUrl", json::toValue(feedUrl)}});
    options.receiveTimeout = kPodcastSubscribeReceiveTimeout;
    const auto result = co_await client().post<std::optional<ContentSource>>(
        path(u"/podcast/subscribe"), parse::recordOrNothing<ContentSource>(), std::move(options));
    if (const ApiFailure *failure = result.failureValue())
        throw content_detail::podcastSubscribeFailure(*failure);
    if (!result.data())
        throw ImportApplePodcastException(QStringLiteral("SERVER_EMPTY_RESULT"));
    co_return *result.data();
}

QCoro::Task<std::optional<ContentSource>>
ContentSourceRepository::importDouyinByLink(QString link) const
{
    return content_detail::importDouyin(client(), path(u"/user-douyin/import"), m_deviceImport,
                                        std::move(link));
}

QCoro::Task<DouyinSignedDetail>
ContentSourceRepository::signDouyinMixList(DouyinMixSignRequest request) const
{
    return content_detail::signMixList(client(), std::move(request));
}

} // namespace velmo
