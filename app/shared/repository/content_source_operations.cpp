// The content-source repository's imports, existence checks, podcast preview, listings, the
// source's settings and the episode audio address.

#include "core/config/constant.h"
#include "shared/repository/content_repository.h"
#include "shared/repository/repository_parse.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcPodcastDownloadProxy, "podcast_download_proxy")

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace content_source_operations_detail {

BilibiliImportResult bilibiliImport(const json::Value &data)
{
    BilibiliImportResult result;
    result.source = ContentSource::fromJson(data);
    const json::Value *status = json::ObjectReader(data, "data").find("importRefreshStatus");
    if (status && status->is_string()) {
        const std::string_view text = status->get_string();
        result.refreshFailed = text == "failed" || text == "deferred";
    }
    return result;
}

RssFeedItem previewItem(const json::Value &value)
{
    const json::ObjectReader in(value, "episode");
    RssFeedItem item;
    item.title = in.required<QString>("title");
    item.guid = in.optional<QString>("guid");
    item.pubDate = in.optional<QString>("pubDate");
    if (const std::optional<QString> audioUrl = in.optional<QString>("audioUrl"))
        item.enclosure = RssEnclosure{*audioUrl};
    if (const std::optional<QString> duration = in.optional<QString>("duration"))
        item.itunes = RssItunes{itunesDurationSeconds(*duration)};
    return item;
}

PodcastPreviewPage podcastPreview(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    PodcastPreviewPage page;
    const json::Value *episodes = in.find("episodes");
    if (!episodes || !episodes->is_array())
        json::throwTypeError("episodes", "list", episodes ? *episodes : json::Value(nullptr));
    for (const json::Value &element : episodes->get_array())
        page.feed.items.append(previewItem(element));
    page.feed.title = in.required<QString>("title");
    page.feed.description = in.optional<QString>("description");
    page.total = in.required<qint64>("total");
    page.hasMore = in.required<bool>("hasMore");
    return page;
}

ContentSourceListing listing(const json::Value &data)
{
    if (!data.is_array())
        json::throwTypeError("data", "list", data);
    ContentSourceListing result;
    for (const json::Value &element : data.get_array())
        result.sources.append(ContentSource::fromJson(element));
    result.subscribedIds = subscribedContentSourceIds(data.get_array());
    return result;
}

ContentSourceInfo sourceInfo(const json::Value &data)
{
    ContentSourceInfo info;
    info.source = ContentSource::fromJson(data);
    info.isSubscribed = json::ObjectReader(data, "data").valueOr<bool>("isSubscribed", false);
    return info;
}

bool contentSourceDeleted(const json::Value &data)
{
    return json::ObjectReader(data, "data").valueOr<bool>("contentSourceDeleted", false);
}

QSet<QString> channelIds(const json::Value &data)
{
    if (!data.is_array())
        json::throwTypeError("data", "list", data);
    QSet<QString> ids;
    for (const json::Value &element : data.get_array()) {
        if (element.is_string())
            ids.insert(json::FromJson<QString>::read(element, "data"));
    }
    return ids;
}

std::optional<QString> downloadUrl(const json::Value &data)
{
    return json::ObjectReader(data, "data").optional<QString>("downloadUrl");
}

bool shouldProxyEpisodeAudio(const QString &path)
{
    return path.startsWith(u"https://") || path.startsWith(u"http://");
}

void logProxied(const std::optional<QString> &proxied)
{
    qCInfo(lcPodcastDownloadProxy).noquote()
        << QStringLiteral("resolve proxied episode audio URL: ") +
               proxied.value_or(QStringLiteral("null"));
}

void logProxyFailure(const std::exception &error)
{
    qCWarning(lcPodcastDownloadProxy).noquote()
        << QStringLiteral("Failed to resolve proxied episode audio URL: ") + exceptionText(error);
}

QString segment(qint64 id)
{
    return QLatin1Char('/') + QString::number(id);
}

} // namespace content_source_operations_detail

namespace content_ops = content_source_operations_detail;

QList<qint64> subscribedContentSourceIds(const json::Array &listed)
{
    QList<qint64> ids;
    for (const json::Value &element : listed) {
        if (!element.is_object())
            continue;
        const json::Object &object = element.get_object();
        const json::Value *subscribed = object.if_contains("isSubscribed");
        if (!subscribed || !subscribed->is_bool() || !subscribed->get_bool())
            continue;
        const json::Value *id = object.if_contains("id");
        if (!id)
            continue;
        if (id->is_int64())
            ids.append(id->get_int64());
        else if (id->is_uint64())
            ids.append(static_cast<qint64>(id->get_uint64()));
        else if (id->is_double() && std::isfinite(id->get_double()))
            ids.append(static_cast<qint64>(std::trunc(id->get_double())));
    }
    return ids;
}

QCoro::Task<CheckYoutubeChannelResult>
ContentSourceRepository::checkYoutubeChannel(QString channelId) const
{
    const auto result = co_await client().get<CheckYoutubeChannelResult>(
        path(u"/check-youtube-channel/") + encodePathSegment(channelId),
        parse::record<CheckYoutubeChannelResult>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to check youtube channel"));
}

QCoro::Task<CheckYoutubeChannelResult>
ContentSourceRepository::checkYoutubePlaylist(QString playlistId) const
{
    const auto result = co_await client().get<CheckYoutubeChannelResult>(
        path(u"/check-youtube-playlist/") + encodePathSegment(playlistId),
        parse::record<CheckYoutubeChannelResult>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to check youtube playlist"));
}

QCoro::Task<CheckYoutubeChannelResult>
ContentSourceRepository::checkPodcastExists(QString feedUrl) const
{
    GetOptions options;
    options.queryParameters["feedUrl"] = json::toValue(feedUrl);
    options.queryParameters["readonly"] = "true";
    const auto result = co_await client().get<CheckYoutubeChannelResult>(
        path(u"/check-podcast"), parse::record<CheckYoutubeChannelResult>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to check podcast"));
}

QCoro::Task<ContentSource>
ContentSourceRepository::importYoutubeChannel(QString youtubeChannelId,
                                              QString importDataOssKey) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"youtubeChannelId", json::toValue(youtubeChannelId)},
                     {"importDataOssKey", json::toValue(importDataOssKey)}});
    const auto result = co_await client().post<ContentSource>(
        path(u"/user-youtube/import"), parse::record<ContentSource>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to import youtube channel"));
}

QCoro::Task<ContentSource>
ContentSourceRepository::importYoutubePlaylist(QString youtubePlaylistId,
                                               QString importDataOssKey) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"youtubePlaylistId", json::toValue(youtubePlaylistId)},
                     {"importDataOssKey", json::toValue(importDataOssKey)}});
    const auto result = co_await client().post<ContentSource>(
        path(u"/user-youtube-playlist/import"), parse::record<ContentSource>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to import YouTube playlist"));
}

QCoro::Task<BilibiliImportResult> ContentSourceRepository::importBilibiliByLink(QString link) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"link", json::toValue(link)}, {"refreshExisting", true}});
    const auto result = co_await client().post<BilibiliImportResult>(
        path(u"/user-bilibili/import"), &content_ops::bilibiliImport, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to import Bilibili link"));
}

QCoro::Task<ContentSource>
ContentSourceRepository::importBaiduNetdiskFolder(QString folderPath,
                                                  std::optional<QString> collectionId) const
{
    json::Object body{{"baiduNetdiskPath", json::toValue(folderPath)}};
    if (collectionId && !collectionId->isEmpty())
        body["collectionId"] = json::toValue(*collectionId);
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client().post<ContentSource>(
        path(u"/user-baidu-folder/import"), parse::record<ContentSource>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to import Baidu folder"));
}

QCoro::Task<void> ContentSourceRepository::subscribeContentSource(qint64 sourceId) const
{
    const auto result = co_await client().post<json::Value>(path(content_ops::segment(sourceId)) +
                                                                QStringLiteral("/subscribe"),
                                                            repository_parse::ignored());
    dataOrThrowMessage(result, QStringLiteral("Failed to subscribe content source"));
}

QCoro::Task<PodcastPreviewPage> ContentSourceRepository::getPodcastPreview(QString feedUrl,
                                                                           qint64 offset) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"feedUrl", json::toValue(feedUrl)}, {"limit", 20}, {"offset", offset}});
    options.receiveTimeout = kPodcastSubscribeReceiveTimeout;
    const auto result = co_await client().post<PodcastPreviewPage>(
        path(u"/podcast/preview"), &content_ops::podcastPreview, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to load podcast"));
}

QCoro::Task<ContentSourceListing>
ContentSourceRepository::getContentSourcesWithSubscriptionStatus(ContentSourceListQuery query) const
{
    GetOptions options;
    QueryParameters &parameters = options.queryParameters;
    parameters["language"] = json::toValue(query.language);
    if (query.tagId)
        parameters["tagId"] = *query.tagId;
    parameters["latestEpisode"] = true;
    if (query.newArrival)
        parameters["newArrival"] = *query.newArrival;
    parameters["limit"] = query.limit;
    parameters["offset"] = query.offset;
    const auto result = co_await client().get<ContentSourceListing>(prefix(), &content_ops::listing,
                                                                    std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get content sources"));
}

QCoro::Task<QList<ContentSource>>
ContentSourceRepository::getContentSources(ContentSourceListQuery query) const
{
    co_return (co_await getContentSourcesWithSubscriptionStatus(std::move(query))).sources;
}

QCoro::Task<ContentSourceInfo>
ContentSourceRepository::getContentInfoWithSubscription(qint64 sourceId) const
{
    const auto result = co_await client().get<ContentSourceInfo>(
        path(content_ops::segment(sourceId)), &content_ops::sourceInfo);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get content info"));
}

QCoro::Task<ContentSource> ContentSourceRepository::getContentInfo(qint64 sourceId) const
{
    co_return (co_await getContentInfoWithSubscription(sourceId)).source;
}

QCoro::Task<QList<Transcript>> ContentSourceRepository::getContentTranscripts(qint64 sourceId) const
{
    const ApiResult<QList<Transcript>> result = co_await fetchContentTranscripts(sourceId);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get episode transcripts"));
}

QCoro::Task<void> ContentSourceRepository::updateSortPreference(qint64 sourceId,
                                                                std::optional<QString> sort) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"sort", sort ? json::toValue(*sort) : json::Value(nullptr)}});
    co_await client().patch<json::Value>(path(content_ops::segment(sourceId)) +
                                             QStringLiteral("/sort-preference"),
                                         repository_parse::ignored(), std::move(options));
}

QCoro::Task<void> ContentSourceRepository::updateShowTranslation(qint64 sourceId, bool show) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"showTranslation", show}});
    co_await client().patch<json::Value>(path(content_ops::segment(sourceId)) +
                                             QStringLiteral("/show-translation"),
                                         repository_parse::ignored(), std::move(options));
}

QCoro::Task<void> ContentSourceRepository::renameContentSource(qint64 sourceId, QString name) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"name", json::toValue(name)}});
    const auto result = co_await client().patch<json::Value>(
        path(content_ops::segment(sourceId)), repository_parse::ignored(), std::move(options));
    dataOrThrowMessage(result, QStringLiteral("Failed to rename content source"));
}

QCoro::Task<bool> ContentSourceRepository::unsubscribeContentSource(qint64 sourceId) const
{
    const auto result = co_await client().deleteResource<bool>(
        path(content_ops::segment(sourceId)) + QStringLiteral("/subscribe"),
        &content_ops::contentSourceDeleted);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to unsubscribe content source"));
}

QCoro::Task<ContentSource> ContentSourceRepository::syncContentSource(qint64 sourceId) const
{
    const auto result = co_await client().post<ContentSource>(path(content_ops::segment(sourceId)) +
                                                                  QStringLiteral("/sync"),
                                                              parse::record<ContentSource>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to sync content source"));
}

QCoro::Task<QSet<QString>> ContentSourceRepository::getUserSubscriptionYoutubeChannelIds() const
{
    const auto result = co_await client().get<QSet<QString>>(
        path(u"/subscriptions/youtube-channel-ids"), &content_ops::channelIds);
    co_return dataOrThrowMessage(
        result, QStringLiteral("Failed to get user subscription YouTube channel ids"));
}

QCoro::Task<std::optional<QString>>
ContentSourceRepository::getEpisodeDownloadUrl(qint64 episodeId) const
{
    const auto result = co_await client().get<std::optional<QString>>(
        path(u"/episodes") + content_ops::segment(episodeId) + QStringLiteral("/download-url"),
        &content_ops::downloadUrl);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get episode download URL"));
}

QCoro::Task<std::optional<QString>> ContentSourceRepository::getAudioDownloadUrl(QString url) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"url", json::toValue(url)}});
    const auto result = co_await client().post<std::optional<QString>>(
        path(u"/download-url"), &content_ops::downloadUrl, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get audio download URL"));
}

QCoro::Task<std::optional<QString>>
ContentSourceRepository::resolveEpisodeAudioUrl(ContentEpisode episode,
                                                std::optional<QString> preferredAudioPath) const
{
    std::optional<QString> chosen = std::move(preferredAudioPath);
    if (!chosen)
        chosen = episode.audioUrl ? episode.audioUrl : episode.originalAudioUrl;
    const std::optional<QString> mediaUrl = getMediaUrl(chosen);
    if (!chosen || !content_ops::shouldProxyEpisodeAudio(*chosen))
        co_return mediaUrl;
    try {
        const std::optional<QString> proxied = co_await getEpisodeDownloadUrl(episode.id);
        content_ops::logProxied(proxied);
        if (proxied && !proxied->isEmpty())
            co_return proxied;
    } catch (const std::exception &error) {
        content_ops::logProxyFailure(error);
    }
    co_return mediaUrl;
}

} // namespace velmo
