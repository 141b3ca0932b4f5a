#include "core/services/yt_service.h"

#include "core/api_client/api_exceptions.h"
#include "core/logging/redaction.h"
#include "core/time/date_time.h"
#include "shared/repository/config_repository.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrlQuery>

#include <chrono>

namespace velmo {

Q_LOGGING_CATEGORY(lcYtService, "yt_service")

namespace yt_service_detail {

// Closes the key client and then the HTTP client of one operation when it goes out of scope.
struct ApiClientsCloser
{
    YoutubeApiKeyHttpClient *keyClient;
    WebHttpClient *httpClient;

    ~ApiClientsCloser()
    {
        keyClient->close();
        httpClient->close();
    }
};

const json::Object *objectAt(const json::Object &object, std::string_view key)
{
    const json::Value *value = object.if_contains(key);
    return value && value->is_object() ? &value->get_object() : nullptr;
}

const json::Array *arrayAt(const json::Object &object, std::string_view key)
{
    const json::Value *value = object.if_contains(key);
    return value && value->is_array() ? &value->get_array() : nullptr;
}

std::optional<QString> textAt(const json::Object *object, std::string_view key)
{
    if (!object)
        return std::nullopt;
    const json::Value *value = object->if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return json::toQString(value->get_string());
}

// A number written as text, or as a JSON integer; nothing when absent. Throws for anything that
// is not a decimal integer.
std::optional<qint64> countAt(const json::Object *object, std::string_view key)
{
    if (!object)
        return std::nullopt;
    const json::Value *value = object->if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64())
        return static_cast<qint64>(value->get_uint64());
    const QString text = value->is_string() ? json::toQString(value->get_string())
                                            : QString::fromUtf8(json::toText(*value));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 number = decimal.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (!ok)
        throw PlainException(QStringLiteral("Invalid number for ") + QString::fromUtf8(key) +
                             QStringLiteral(": ") + text);
    return number;
}

std::optional<DateTime> dateAt(const json::Object *object, std::string_view key)
{
    const std::optional<QString> text = textAt(object, key);
    return text ? DateTime::tryParse(*text) : std::nullopt;
}

std::optional<QString> thumbnailOf(const json::Object *snippet, QList<std::string_view> sizes)
{
    const json::Object *thumbnails = snippet ? objectAt(*snippet, "thumbnails") : nullptr;
    if (!thumbnails)
        return std::nullopt;
    for (std::string_view size : sizes) {
        if (std::optional<QString> url = textAt(objectAt(*thumbnails, size), "url"))
            return url;
    }
    return std::nullopt;
}

const json::Object *firstItem(const json::Object &answer)
{
    const json::Array *items = arrayAt(answer, "items");
    if (!items || items->empty() || !items->front().is_object())
        return nullptr;
    return &items->front().get_object();
}

void logWarning(const QString &line)
{
    qCWarning(lcYtService).noquote() << line;
}

void logInfo(const QString &line)
{
    qCInfo(lcYtService).noquote() << line;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MessageException &message) {
        return message.toString();
    } catch (const WebHttpException &web) {
        return web.text();
    } catch (const YoutubeDataApiException &api) {
        return api.toString();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

void logFailure(const QString &prefix, const QString &subject, const std::exception_ptr &error,
                const QString &apiKey)
{
    qCWarning(lcYtService).noquote() << redactYoutubeApiKey(
        prefix + subject + QStringLiteral(", error: ") + errorText(error), apiKey);
}

QCoro::Task<json::Value> listChannels(YoutubeDataApiClient::Parameters parameters,
                                      YoutubeDataApiClient &api)
{
    co_return co_await api.get(QStringLiteral("youtube/v3/channels"), std::move(parameters));
}

YoutubeDataApiClient::Parameters
query(std::initializer_list<std::pair<const char *, QString>> items)
{
    YoutubeDataApiClient::Parameters parameters;
    for (const auto &[name, value] : items)
        parameters.append({QString::fromLatin1(name), value});
    return parameters;
}

YoutubeDataApiClient::Parameters playlistQuery(const QString &playlistId)
{
    return query({{"part", QStringLiteral("snippet")},
                  {"part", QStringLiteral("contentDetails")},
                  {"id", playlistId}});
}

YoutubeDataApiClient::Parameters handleQuery(const QString &handle)
{
    return query({{"part", QStringLiteral("id")}, {"forHandle", handle}});
}

YoutubeDataApiClient::Parameters channelDetailsQuery(const QString &channelId)
{
    return query({{"part", QStringLiteral("id")},
                  {"part", QStringLiteral("snippet")},
                  {"part", QStringLiteral("statistics")},
                  {"id", channelId}});
}

YoutubeDataApiClient::Parameters uploadsQuery(const QString &channelId)
{
    return query({{"part", QStringLiteral("contentDetails")}, {"id", channelId}});
}

QCoro::Task<json::Value> listPlaylists(QString playlistId, YoutubeDataApiClient &api)
{
    co_return co_await api.get(QStringLiteral("youtube/v3/playlists"), playlistQuery(playlistId));
}

YoutubeDataApiClient::Parameters playlistItemsQuery(const QString &playlistId,
                                                    const std::optional<QString> &pageToken)
{
    YoutubeDataApiClient::Parameters parameters = query({{"part", QStringLiteral("snippet")},
                                                         {"part", QStringLiteral("contentDetails")},
                                                         {"maxResults", QStringLiteral("50")}});
    if (pageToken)
        parameters.append({QStringLiteral("pageToken"), *pageToken});
    parameters.append({QStringLiteral("playlistId"), playlistId});
    return parameters;
}

YoutubeDataApiClient::Parameters videosQuery(const json::Array &items)
{
    YoutubeDataApiClient::Parameters parameters = query({{"part", QStringLiteral("snippet")},
                                                         {"part", QStringLiteral("contentDetails")},
                                                         {"part", QStringLiteral("status")},
                                                         {"part", QStringLiteral("statistics")}});
    for (const json::Value &item : items) {
        const json::Object *details =
            item.is_object() ? objectAt(item.get_object(), "contentDetails") : nullptr;
        if (std::optional<QString> videoId = textAt(details, "videoId"))
            parameters.append({QStringLiteral("id"), *videoId});
    }
    return parameters;
}

// The playlist's items, then its videos. An answer without items gives an empty page.
QCoro::Task<json::Value> playlistVideoAnswers(QString playlistId, std::optional<QString> pageToken,
                                              YoutubeDataApiClient &api)
{
    const json::Object items = co_await api.get(QStringLiteral("youtube/v3/playlistItems"),
                                                playlistItemsQuery(playlistId, pageToken));
    json::Object answers;
    answers["items"] = items;
    const json::Array *itemList = arrayAt(items, "items");
    if (!itemList || itemList->empty())
        co_return answers;
    answers["videos"] =
        co_await api.get(QStringLiteral("youtube/v3/videos"), videosQuery(*itemList));
    co_return answers;
}

// The raised form of a failure whose text may hold the key: the same kind with the key masked.
[[noreturn]] void rethrowRedacted(const std::exception_ptr &error, const QString &apiKey)
{
    try {
        std::rethrow_exception(error);
    } catch (const WebHttpException &web) {
        TransportError redacted = web.error();
        redacted.url = QUrl(redactYoutubeApiKey(redacted.url.toString(QUrl::FullyEncoded), apiKey));
        redacted.message = redactYoutubeApiKey(redacted.message, apiKey);
        redacted.causeText = redactYoutubeApiKey(redacted.causeText, apiKey);
        throw WebHttpException(std::move(redacted));
    }
}

} // namespace yt_service_detail

using namespace yt_service_detail;

QString redactYoutubeApiKey(const QString &text, const QString &apiKey)
{
    QString result = text;
    if (!apiKey.isEmpty()) {
        result.replace(apiKey, redactedValue());
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
        if (encoded != apiKey)
            result.replace(encoded, redactedValue());
    }
    static const QRegularExpression keyValue(QStringLiteral("([?&]key=)[^&#\\s\"']*"));
    result.replace(keyValue, QStringLiteral("\\1") + redactedValue());
    return result;
}

YoutubeDataApiException::YoutubeDataApiException(int statusCode, std::optional<qint64> code,
                                                 QString message)
    : m_statusCode(statusCode)
    , m_code(code)
    , m_message(std::move(message))
{
    QString text = QStringLiteral("YouTube Data API error: HTTP ") + QString::number(statusCode);
    if (m_code)
        text += QStringLiteral(", code ") + QString::number(*m_code);
    if (!m_message.isEmpty())
        text += QStringLiteral(": ") + m_message;
    m_what = text.toUtf8();
}

YoutubeApiKeyHttpClient::YoutubeApiKeyHttpClient(WebHttpClient &client, QString apiKey)
    : m_client(client)
    , m_apiKey(std::move(apiKey))
{}

QCoro::Task<WebResponse> YoutubeApiKeyHttpClient::send(WebRequest request)
{
    const QString apiKey = m_apiKey;
    if (m_closed) {
        TransportError closed;
        closed.kind = TransportErrorKind::cancel;
        closed.method = request.method;
        closed.url = request.url;
        closed.message = QStringLiteral("the client is closed");
        throw WebHttpException(std::move(closed));
    }
    QUrlQuery query(request.url);
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(apiKey)));
    request.url.setQuery(query);
    std::exception_ptr failure;
    try {
        co_return co_await m_client.send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowRedacted(failure, apiKey);
}

YoutubeDataApiClient::YoutubeDataApiClient(YoutubeApiKeyHttpClient &http, QUrl serviceAddress)
    : m_http(http)
    , m_serviceAddress(std::move(serviceAddress))
{}

QCoro::Task<json::Object> YoutubeDataApiClient::get(QString path, Parameters parameters)
{
    QString base = m_serviceAddress.toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url(base + path);
    QUrlQuery query;
    for (const auto &[name, value] : parameters)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);

    WebRequest request(url);
    request.headers.set("Accept", "application/json");
    request.validateStatus = [](int) { return true; };
    const WebResponse response = co_await m_http.send(std::move(request));
    if (response.statusCode < 200 || response.statusCode > 399) {
        std::optional<qint64> code;
        QString message;
        try {
            const json::Value body = response.json();
            const json::Object *error =
                body.is_object() ? objectAt(body.get_object(), "error") : nullptr;
            if (error) {
                if (const json::Value *value = error->if_contains("code");
                    value && value->is_int64())
                    code = value->get_int64();
                message = textAt(error, "message").value_or(QString());
            }
        } catch (const std::exception &) {
            message = response.text().left(500);
        }
        throw YoutubeDataApiException(response.statusCode, code, message);
    }
    const json::Value body = response.json();
    if (!body.is_object())
        throw json::TypeError("The YouTube Data API answer is not an object");
    co_return body.get_object();
}

YtService::YtService(const ConfigRepository &config, const YoutubeProxyHttpClientFactory &factory,
                     Clock &clock, YtServiceSettings settings)
    : YtService(
          config,
          [&factory, &clock]() -> std::shared_ptr<WebHttpClient> {
              WebHttpClientSettings clientSettings;
              clientSettings.clock = &clock;
              return factory.create(std::nullopt, std::chrono::seconds(30), clientSettings);
          },
          std::move(settings))
{}

YtService::YtService(const ConfigRepository &config, HttpClientMaker makeClient,
                     YtServiceSettings settings)
    : m_config(config)
    , m_makeClient(std::move(makeClient))
    , m_settings(std::move(settings))
{}

template<typename T>
QCoro::Task<T>
YtService::withYoutubeApi(QString apiKey,
                          std::function<QCoro::Task<T>(YoutubeDataApiClient &)> work) const
{
    const std::shared_ptr<WebHttpClient> http = m_makeClient();
    YoutubeApiKeyHttpClient keyClient(*http, apiKey);
    YoutubeDataApiClient api(keyClient, m_settings.dataApiAddress);
    const ApiClientsCloser closer{&keyClient, http.get()};
    co_return co_await work(api);
}

QCoro::Task<QString> YtService::fetchApiKey() const
{
    QString apiKey;
    try {
        apiKey = co_await m_config.getYoutubeApiKey();
    } catch (const std::exception &) {
        apiKey.clear();
    }
    if (apiKey.isEmpty()) {
        logWarning(QStringLiteral("YouTube API Key not configured"));
        throw PlainException(QStringLiteral("YouTube API Key not configured"));
    }
    co_return apiKey;
}

QString YtService::extractPlaylistIdFromUrl(const QString &url) const
{
    static const QRegularExpression bareId(QStringLiteral("^[A-Za-z0-9_-]{34}$"));
    if (bareId.match(url).hasMatch())
        return url;
    const QString domain = QRegularExpression::escape(m_settings.siteDomain);
    const QRegularExpression siteList(
        domain + QStringLiteral("/playlist\\?list=([A-Za-z0-9_-]+)|") + domain +
        QStringLiteral("/watch\\?.*?&list=([A-Za-z0-9_-]+)"));
    if (const QRegularExpressionMatch match = siteList.match(url); match.hasMatch())
        return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    static const QRegularExpression anyList(QStringLiteral("[?&]list=([A-Za-z0-9_-]+)"));
    if (const QRegularExpressionMatch match = anyList.match(url); match.hasMatch())
        return match.captured(1);
    return QString();
}

QCoro::Task<QString> YtService::extractChannelIdFromUrl(QString url, QString apiKey) const
{
    static const QRegularExpression channelId(QStringLiteral("^UC[a-zA-Z0-9_-]{22}$"));
    if (channelId.match(url).hasMatch())
        co_return url;
    const QString domain = QRegularExpression::escape(m_settings.siteDomain);
    const QRegularExpression channelLink(domain + QStringLiteral("/channel/([a-zA-Z0-9_-]+)"));
    if (const QRegularExpressionMatch match = channelLink.match(url); match.hasMatch())
        co_return match.captured(1);
    const QRegularExpression handleLink(domain +
                                        QStringLiteral("/@([a-zA-Z0-9_-]+(?:\\.[a-zA-Z0-9_-]+)*)"));
    if (const QRegularExpressionMatch match = handleLink.match(url); match.hasMatch())
        co_return co_await getChannelIdByHandle(match.captured(1), apiKey);
    if (url.startsWith(QLatin1Char('@')))
        co_return co_await getChannelIdByHandle(url, apiKey);
    co_return url;
}

QCoro::Task<QString> YtService::getChannelIdByHandle(QString handle, QString apiKey) const
{
    const QString name = handle.startsWith(QLatin1Char('@')) ? handle.mid(1) : handle;
    std::exception_ptr failure;
    try {
        const json::Value answer = co_await withYoutubeApi<json::Value>(
            apiKey, std::bind_front(&listChannels, handleQuery(name)));
        const json::Object *item = firstItem(answer.get_object());
        if (!item) {
            logWarning(QStringLiteral("Channel not found for handle: ") + name);
            throw PlainException(QStringLiteral("Channel not found for handle: ") + name);
        }
        const QString id = textAt(item, "id").value_or(QString());
        if (id.isEmpty())
            throw PlainException(QStringLiteral("Channel ID is empty"));
        logInfo(QStringLiteral("Found channel ID: ") + id + QStringLiteral(" for handle: ") + name);
        co_return id;
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(QStringLiteral("Error getting channel ID for handle: "), handle, failure, apiKey);
    std::rethrow_exception(failure);
}

QCoro::Task<YtPlaylistInfo> YtService::getPlaylistInfo(QString playlistId, QString apiKey) const
{
    std::exception_ptr failure;
    try {
        const json::Value answer = co_await withYoutubeApi<json::Value>(
            apiKey, std::bind_front(&listPlaylists, playlistId));
        const json::Object *item = firstItem(answer.get_object());
        if (!item)
            throw PlainException(QStringLiteral("Playlist not found: ") + playlistId);
        const json::Object *snippet = objectAt(*item, "snippet");
        if (!snippet)
            throw PlainException(QStringLiteral("Playlist snippet is null"));
        YtPlaylistInfo info;
        info.id = playlistId;
        info.title = textAt(snippet, "title");
        info.description = textAt(snippet, "description");
        info.thumbnailUrl = thumbnailOf(snippet, {"high", "medium", "default"});
        const json::Object *details = objectAt(*item, "contentDetails");
        info.videoCount = countAt(details, "itemCount");
        co_return info;
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(QStringLiteral("Error getting playlist info: "), playlistId, failure, apiKey);
    std::rethrow_exception(failure);
}

YtVideoInfo YtService::videoFromResource(const json::Object &video) const
{
    YtVideoInfo info;
    const std::optional<QString> id = textAt(&video, "id");
    if (!id)
        throw json::TypeError("A YouTube video without an id");
    info.id = *id;
    const json::Object *snippet = objectAt(video, "snippet");
    info.title = textAt(snippet, "title");
    info.description = textAt(snippet, "description");
    info.thumbnailUrl = thumbnailOf(snippet, {"high", "medium", "default"});
    info.publishedAt = dateAt(snippet, "publishedAt");
    info.duration = parseDuration(
        textAt(objectAt(video, "contentDetails"), "duration").value_or(QStringLiteral("PT0S")));
    QUrl watch = m_settings.siteAddress;
    watch.setPath(QStringLiteral("/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(QUrl::toPercentEncoding(info.id)));
    watch.setQuery(query);
    info.videoUrl = watch.toString(QUrl::FullyEncoded);
    info.viewCount = countAt(objectAt(video, "statistics"), "viewCount");
    return info;
}

QCoro::Task<YtVideoPage> YtService::playlistVideosPage(QString playlistId, QString apiKey,
                                                       std::optional<QString> pageToken) const
{
    const json::Value answers = co_await withYoutubeApi<json::Value>(
        apiKey, std::bind_front(&playlistVideoAnswers, playlistId, pageToken));
    const json::Object &both = answers.get_object();
    YtVideoPage page;
    const json::Object *videos = objectAt(both, "videos");
    const json::Array *videoList = videos ? arrayAt(*videos, "items") : nullptr;
    if (!videoList || videoList->empty())
        co_return page;
    for (const json::Value &video : *videoList) {
        if (!video.is_object())
            continue;
        const json::Object &resource = video.get_object();
        if (textAt(objectAt(resource, "status"), "privacyStatus") != QStringLiteral("public"))
            continue;
        page.videos.append(videoFromResource(resource));
    }
    page.nextPageToken = textAt(objectAt(both, "items"), "nextPageToken");
    co_return page;
}

QCoro::Task<YtVideoPage> YtService::getPlaylistVideos(QString playlistId, QString apiKey,
                                                      std::optional<QString> pageToken) const
{
    std::exception_ptr failure;
    try {
        co_return co_await playlistVideosPage(playlistId, apiKey, pageToken);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(QStringLiteral("Error getting playlist videos: "), playlistId, failure, apiKey);
    std::rethrow_exception(failure);
}

QCoro::Task<YtChannelInfo> YtService::getChannelInfo(QString channelId, QString apiKey) const
{
    std::exception_ptr failure;
    try {
        const json::Value answer = co_await withYoutubeApi<json::Value>(
            apiKey, std::bind_front(&listChannels, channelDetailsQuery(channelId)));
        const json::Object *item = firstItem(answer.get_object());
        if (!item) {
            const QString message =
                QStringLiteral("Channel not found for channel ID: ") + channelId;
            logWarning(message);
            throw PlainException(message);
        }
        const json::Object *snippet = objectAt(*item, "snippet");
        if (!snippet)
            throw PlainException(QStringLiteral("Snippet is null"));
        const json::Object *statistics = objectAt(*item, "statistics");
        if (!statistics)
            throw PlainException(QStringLiteral("Statistics is null"));
        YtChannelInfo info;
        info.id = channelId;
        info.title = textAt(snippet, "title");
        info.description = textAt(snippet, "description");
        info.thumbnailUrl = thumbnailOf(snippet, {"high"});
        info.publishedAt = dateAt(snippet, "publishedAt");
        info.subscriberCount = countAt(statistics, "subscriberCount");
        co_return info;
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(QStringLiteral("Error getting channel info for channel ID: "), channelId, failure,
               apiKey);
    std::rethrow_exception(failure);
}

QCoro::Task<QString> YtService::getUploadsPlaylistId(QString channelId, QString apiKey) const
{
    std::exception_ptr failure;
    try {
        const json::Value answer = co_await withYoutubeApi<json::Value>(
            apiKey, std::bind_front(&listChannels, uploadsQuery(channelId)));
        const json::Object *item = firstItem(answer.get_object());
        if (!item)
            throw PlainException(QStringLiteral("Channel not found for channel ID: ") + channelId);
        const json::Object *details = objectAt(*item, "contentDetails");
        if (!details)
            throw PlainException(QStringLiteral("Content details is null"));
        const std::optional<QString> uploads =
            textAt(objectAt(*details, "relatedPlaylists"), "uploads");
        if (!uploads)
            throw PlainException(QStringLiteral("Uploads playlist ID is null"));
        co_return *uploads;
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(QStringLiteral("Error getting uploads playlist ID for channel ID: "), channelId,
               failure, apiKey);
    std::rethrow_exception(failure);
}

QCoro::Task<YtVideoPage> YtService::getChannelVideos(QString channelId, QString apiKey,
                                                     std::optional<QString> pageToken) const
{
    std::exception_ptr failure;
    try {
        const QString uploads = co_await getUploadsPlaylistId(channelId, apiKey);
        co_return co_await playlistVideosPage(uploads, apiKey, pageToken);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(QStringLiteral("Error getting channel videos for channel ID: "), channelId, failure,
               apiKey);
    std::rethrow_exception(failure);
}

double YtService::parseDuration(const QString &text)
{
    static const QString number = QStringLiteral("(\\d+(?:[.,]\\d+)?)");
    static const QRegularExpression duration(
        QStringLiteral("^P(?!$)(?:") + number + QStringLiteral("Y)?(?:") + number +
        QStringLiteral("M)?(?:") + number + QStringLiteral("W)?(?:") + number +
        QStringLiteral("D)?(?:T(?=\\d)(?:") + number + QStringLiteral("H)?(?:") + number +
        QStringLiteral("M)?(?:") + number + QStringLiteral("S)?)?$"));
    const QRegularExpressionMatch match = duration.match(text);
    if (!match.hasMatch()) {
        qCWarning(lcYtService).noquote()
            << QStringLiteral("Failed to parse duration: ") + text +
                   QStringLiteral(", error: invalid ISO 8601 duration");
        return 0;
    }
    const auto part = [&match](int group) {
        QString value = match.captured(group);
        value.replace(QLatin1Char(','), QLatin1Char('.'));
        return value.isEmpty() ? 0.0 : value.toDouble();
    };
    return part(5) * 3600 + part(6) * 60 + part(7);
}

} // namespace velmo
