#pragma once

// Public channel and playlist data from the YouTube Data API v3, for importing a channel or a
// playlist as a content source: the API key from the application server, links turned into
// channel and playlist ids, the details of a channel or playlist, and their videos page by page.
//
// Every Data API request goes through a new client of the YouTube proxy factory, wrapped in a
// client that adds the API key as the query value "key"; both are closed when the operation
// ends, whatever its outcome. The key never reaches a log line or an error text: every address
// and failure text that leaves the service has the key's value masked.
//
//     YtService yt(config, factory, clock);
//     const QString key = co_await yt.fetchApiKey();
//     const QString channel = co_await yt.extractChannelIdFromUrl(link, key);
//     YtVideoPage page = co_await yt.getChannelVideos(channel, key, std::nullopt);

#include "core/api_client/web_http_client.h"
#include "core/time/clock.h"
#include "shared/models/youtube/yt.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmo {

class ConfigRepository;
class YoutubeProxyHttpClientFactory;

// The key's value masked in a text: wherever the value itself stands, and in every "key=" query
// value of an address.
QString redactYoutubeApiKey(const QString &text, const QString &apiKey);

// An error answer of the Data API: the HTTP status and the answer's `error.code` and
// `error.message`, all in the text ("YouTube Data API error: HTTP 403, code 403: <message>").
class YoutubeDataApiException : public std::exception
{
public:
    YoutubeDataApiException(int statusCode, std::optional<qint64> code, QString message);
    int statusCode() const { return m_statusCode; }
    const std::optional<qint64> &code() const { return m_code; }
    const QString &message() const { return m_message; }
    QString toString() const { return QString::fromUtf8(m_what); }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_statusCode;
    std::optional<qint64> m_code;
    QString m_message;
    QByteArray m_what;
};

// A client that adds the API key to every request it passes on, and masks the key in the
// failures it passes back. It does not own the client under it.
class YoutubeApiKeyHttpClient
{
public:
    YoutubeApiKeyHttpClient(WebHttpClient &client, QString apiKey);

    // Throws the underlying client's WebHttpException with the key masked; once closed, a
    // cancellation failure.
    QCoro::Task<WebResponse> send(WebRequest request);
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

private:
    WebHttpClient &m_client;
    QString m_apiKey;
    bool m_closed = false;
};

// The Data API's list requests under a service address. A list parameter carries each value as
// its own repetition of the key.
class YoutubeDataApiClient
{
public:
    using Parameters = QList<std::pair<QString, QString>>;

    YoutubeDataApiClient(YoutubeApiKeyHttpClient &http, QUrl serviceAddress);

    // GET of `path` under the service address, answered as a JSON object. Statuses 200 to 399
    // are answers; any other throws YoutubeDataApiException.
    QCoro::Task<json::Object> get(QString path, Parameters parameters);

private:
    YoutubeApiKeyHttpClient &m_http;
    QUrl m_serviceAddress;
};

// One page of videos: the public videos in the order of the videos answer, and the token of the
// next page (none on the last page).
struct YtVideoPage
{
    QList<YtVideoInfo> videos;
    std::optional<QString> nextPageToken;
};

struct YtServiceSettings
{
    // The Data API's service address; the request paths ("youtube/v3/...") lie under it.
    QUrl dataApiAddress = QUrl(QStringLiteral("https://www.googleapis.com/"));
    // The YouTube site: watch-page addresses are made on it.
    QUrl siteAddress = QUrl(QStringLiteral("https://www.youtube.com"));
    // The site's domain name as it appears in pasted links.
    QString siteDomain = QStringLiteral("youtube.com");
};

class YtService
{
public:
    // Makes the HTTP client of one operation; the caller keeps a share only to watch it.
    using HttpClientMaker = std::function<std::shared_ptr<WebHttpClient>()>;

    // `config` asks the server for the key; `factory` makes the Data API clients (the user's
    // YouTube proxy applies, 30 s to connect) on `clock`. All must outlive the service.
    YtService(const ConfigRepository &config, const YoutubeProxyHttpClientFactory &factory,
              Clock &clock, YtServiceSettings settings = {});
    // The same with the clients made by `makeClient`.
    YtService(const ConfigRepository &config, HttpClientMaker makeClient,
              YtServiceSettings settings = {});

    const YtServiceSettings &settings() const { return m_settings; }

    // The server's Data API key. Throws "YouTube API Key not configured" when it has none or
    // the server call failed.
    QCoro::Task<QString> fetchApiKey() const;

    // The playlist id of a link or bare id, "" when there is none. Never throws.
    QString extractPlaylistIdFromUrl(const QString &url) const;
    // The channel id of an id, a channel link, a handle link or an "@handle" (a Data API request
    // for a handle); any other text unchanged.
    QCoro::Task<QString> extractChannelIdFromUrl(QString url, QString apiKey) const;
    QCoro::Task<QString> getChannelIdByHandle(QString handle, QString apiKey) const;

    QCoro::Task<YtPlaylistInfo> getPlaylistInfo(QString playlistId, QString apiKey) const;
    QCoro::Task<YtVideoPage> getPlaylistVideos(QString playlistId, QString apiKey,
                                               std::optional<QString> pageToken) const;
    QCoro::Task<YtChannelInfo> getChannelInfo(QString channelId, QString apiKey) const;
    QCoro::Task<QString> getUploadsPlaylistId(QString channelId, QString apiKey) const;
    QCoro::Task<YtVideoPage> getChannelVideos(QString channelId, QString apiKey,
                                              std::optional<QString> pageToken) const;

    // Hours, minutes and seconds of an ISO 8601 duration ("PT1H2M3S" is 3723); years, months,
    // weeks and days do not count. 0, with a log line, for text that is not such a duration.
    static double parseDuration(const QString &text);

private:
    // Runs `work` on a Data API client made for it, closing the key client and then the HTTP
    // client afterwards, whatever the outcome.
    template<typename T>
    QCoro::Task<T> withYoutubeApi(QString apiKey,
                                  std::function<QCoro::Task<T>(YoutubeDataApiClient &)> work) const;
    QCoro::Task<YtVideoPage> playlistVideosPage(QString playlistId, QString apiKey,
                                                std::optional<QString> pageToken) const;
    YtVideoInfo videoFromResource(const json::Object &video) const;

    const ConfigRepository &m_config;
    HttpClientMaker m_makeClient;
    YtServiceSettings m_settings;
};

} // namespace velmo
