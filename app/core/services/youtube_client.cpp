#include "core/services/youtube_client.h"

#include "core/utils/record_hash.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace velmo {

VELMO_RECORD_HASH(YoutubeClientProfile)
VELMO_RECORD_HASH(YoutubeAudioTrack)
VELMO_RECORD_HASH(YoutubeStreamInfo)
VELMO_RECORD_HASH(YoutubeStreamManifest)
VELMO_RECORD_HASH(YoutubeVideoMetadata)

namespace {

QString textOf(const json::Object &object, std::string_view key)
{
    const auto *value = object.if_contains(key);
    return value && value->is_string() ? json::toQString(value->get_string()) : QString();
}

qint64 numberOf(const json::Object &object, std::string_view key)
{
    const auto *value = object.if_contains(key);
    if (!value)
        return 0;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64())
        return qint64(value->get_uint64());
    if (value->is_double())
        return qint64(value->get_double());
    if (value->is_string())
        return json::toQString(value->get_string()).toLongLong();
    return 0;
}

QList<YoutubeClientProfile> loadProfiles()
{
    QFile file(QStringLiteral(":/velmo/youtube/client_profiles.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The YouTube client profiles are missing from the resources");
    const json::Value data = json::parse(file.readAll());
    QList<YoutubeClientProfile> profiles;
    for (const json::Value &entry : data.as_array()) {
        const json::Object &object = entry.as_object();
        YoutubeClientProfile profile;
        profile.configName = textOf(object, "configName");
        profile.displayName = textOf(object, "displayName");
        profile.clientName = textOf(object, "clientName");
        profile.clientVersion = textOf(object, "clientVersion");
        profile.userAgent = textOf(object, "userAgent");
        for (const auto &field : object) {
            const std::string_view key = field.key();
            if (key != "configName" && key != "displayName" && key != "clientName" &&
                key != "clientVersion" && key != "userAgent")
                profile.extraContext.insert_or_assign(key, field.value());
        }
        profiles.append(std::move(profile));
    }
    return profiles;
}

// "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"" → type "video/mp4" and its codecs.
std::pair<QString, QStringList> splitMimeType(const QString &mimeType)
{
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed();
    static const QRegularExpression codecs(QStringLiteral("codecs=\"([^\"]*)\""));
    QStringList list;
    const QRegularExpressionMatch match = codecs.match(mimeType);
    if (match.hasMatch()) {
        for (const QString &codec : match.captured(1).split(QLatin1Char(',')))
            list.append(codec.trimmed());
    }
    return {type, list};
}

std::optional<YoutubeStreamInfo> streamOf(const json::Object &format, bool adaptive)
{
    const QString address = textOf(format, "url");
    if (address.isEmpty())
        return std::nullopt; // only a cipher: no address to play
    YoutubeStreamInfo stream;
    stream.itag = int(numberOf(format, "itag"));
    stream.url = QUrl(address);
    stream.mimeType = textOf(format, "mimeType");
    const auto [type, codecs] = splitMimeType(stream.mimeType);
    stream.container = type.section(QLatin1Char('/'), 1);
    stream.sizeBytes = numberOf(format, "contentLength");
    stream.bitrate = numberOf(format, "bitrate");
    stream.width = int(numberOf(format, "width"));
    stream.height = int(numberOf(format, "height"));
    stream.qualityLabel = textOf(format, "qualityLabel");
    const bool audioType = type.startsWith(QLatin1String("audio/"));
    if (!adaptive) {
        stream.kind = YoutubeStreamInfo::Kind::muxed;
        stream.videoCodec = codecs.value(0);
        stream.audioCodec = codecs.value(1);
    } else if (audioType) {
        stream.kind = YoutubeStreamInfo::Kind::audioOnly;
        stream.audioCodec = codecs.value(0);
    } else {
        stream.kind = YoutubeStreamInfo::Kind::videoOnly;
        stream.videoCodec = codecs.value(0);
    }
    if (const auto *track = format.if_contains("audioTrack"); track && track->is_object()) {
        const json::Object &object = track->as_object();
        const auto *isDefault = object.if_contains("audioIsDefault");
        stream.audioTrack = YoutubeAudioTrack{
            textOf(object, "id"), isDefault && isDefault->is_bool() && isDefault->get_bool()};
    }
    return stream;
}

} // namespace

const QList<YoutubeClientProfile> &youtubeClientProfiles()
{
    static const QList<YoutubeClientProfile> profiles = loadProfiles();
    return profiles;
}

const YoutubeClientProfile *youtubeClientByConfigName(const QString &configName)
{
    for (const YoutubeClientProfile &profile : youtubeClientProfiles()) {
        if (profile.configName == configName)
            return &profile;
    }
    return nullptr;
}

QString youtubeClientDisplayName(const QString &configName)
{
    const YoutubeClientProfile *profile = youtubeClientByConfigName(configName);
    return profile ? profile->displayName : QStringLiteral("Unknown");
}

QStringList defaultVideoPreferredClients()
{
    return {QStringLiteral("androidVr"), QStringLiteral("ios"),
            QStringLiteral("android"),   QStringLiteral("androidMusic"),
            QStringLiteral("mweb"),      QStringLiteral("safari"),
            QStringLiteral("tv"),        QStringLiteral("mediaConnect")};
}

QStringList defaultAudioPreferredClients()
{
    return QStringList{QStringLiteral("visionos")} + defaultVideoPreferredClients();
}

QStringList resolveYoutubeClients(const QStringList &names)
{
    QStringList resolved;
    for (const QString &name : names) {
        if (youtubeClientByConfigName(name) && !resolved.contains(name))
            resolved.append(name);
    }
    return resolved;
}

QStringList videoPreferredClients(const std::optional<QStringList> &configured)
{
    const QStringList known = resolveYoutubeClients(configured.value_or(QStringList()));
    if (known.isEmpty())
        return defaultVideoPreferredClients();
    QStringList ordered;
    const QStringList defaults = defaultVideoPreferredClients();
    for (const QString &name : defaults) {
        if (known.contains(name))
            ordered.append(name);
    }
    for (const QString &name : known) {
        if (!defaults.contains(name))
            ordered.append(name);
    }
    return ordered;
}

QStringList audioPreferredClients(const std::optional<QStringList> &configured)
{
    const QStringList known = resolveYoutubeClients(configured.value_or(QStringList()));
    return known.isEmpty() ? defaultAudioPreferredClients() : known;
}

QStringList offlineVideoPreferredClients(const std::optional<QStringList> &configured)
{
    QStringList list{QStringLiteral("visionos")};
    for (const QString &name : videoPreferredClients(configured)) {
        if (name != QLatin1String("visionos"))
            list.append(name);
    }
    return list;
}

QList<YoutubeStreamInfo> YoutubeStreamManifest::ofKind(YoutubeStreamInfo::Kind kind) const
{
    QList<YoutubeStreamInfo> matching;
    for (const YoutubeStreamInfo &stream : streams) {
        if (stream.kind == kind)
            matching.append(stream);
    }
    return matching;
}

YoutubeStreamManifest parseYoutubePlayerResponse(const json::Value &answer, const QString &videoId)
{
    if (!answer.is_object())
        throw YoutubeExplodeException(QStringLiteral("The player answer for video '") + videoId +
                                      QStringLiteral("' is not an object."));
    const json::Object &root = answer.as_object();
    const auto *playability = root.if_contains("playabilityStatus");
    const json::Object status =
        playability && playability->is_object() ? playability->as_object() : json::Object();
    const QString state = textOf(status, "status");
    const QString reason = textOf(status, "reason");
    if (state == QLatin1String("ERROR"))
        throw VideoUnavailableException(QStringLiteral("Video '") + videoId +
                                        QStringLiteral("' is unavailable. Reason: ") + reason);
    if (status.contains("errorScreen") && QString::fromUtf8(json::toText(status.at("errorScreen")))
                                              .contains(QLatin1String("ypcOffer")))
        throw VideoRequiresPurchaseException(QStringLiteral("Video '") + videoId +
                                             QStringLiteral("' requires purchase."));
    if (!state.isEmpty() && state != QLatin1String("OK"))
        throw VideoUnplayableException(QStringLiteral("Video '") + videoId +
                                       QStringLiteral("' is unplayable. Reason: ") + reason);
    YoutubeStreamManifest manifest;
    const auto *streaming = root.if_contains("streamingData");
    if (!streaming || !streaming->is_object())
        return manifest;
    const json::Object &data = streaming->as_object();
    for (const auto &[key, adaptive] : {std::pair{"formats", false}, {"adaptiveFormats", true}}) {
        const auto *list = data.if_contains(key);
        if (!list || !list->is_array())
            continue;
        for (const json::Value &format : list->as_array()) {
            if (!format.is_object())
                continue;
            if (std::optional<YoutubeStreamInfo> stream = streamOf(format.as_object(), adaptive))
                manifest.streams.append(std::move(*stream));
        }
    }
    const QString hls = textOf(data, "hlsManifestUrl");
    if (!hls.isEmpty()) {
        YoutubeStreamInfo stream;
        stream.kind = YoutubeStreamInfo::Kind::hlsMuxed;
        stream.url = QUrl(hls);
        stream.container = QStringLiteral("m3u8");
        stream.mimeType = QStringLiteral("application/x-mpegURL");
        manifest.streams.append(std::move(stream));
    }
    return manifest;
}

YoutubeClient::YoutubeClient(YoutubeRejectingHttpClient &http, QUrl playerEndpoint)
    : m_http(http)
    , m_playerEndpoint(std::move(playerEndpoint))
{}

json::Object YoutubeClient::playerRequestBody(const QString &videoId,
                                              const YoutubeClientProfile &profile)
{
    json::Object client = profile.extraContext;
    client.insert_or_assign("clientName", profile.clientName.toStdString());
    client.insert_or_assign("clientVersion", profile.clientVersion.toStdString());
    client.insert_or_assign("userAgent", profile.userAgent.toStdString());
    client.insert_or_assign("hl", "en");
    client.insert_or_assign("gl", "US");
    client.insert_or_assign("utcOffsetMinutes", 0);
    json::Object context;
    context.insert_or_assign("client", std::move(client));
    json::Object body;
    body.insert_or_assign("context", std::move(context));
    body.insert_or_assign("videoId", videoId.toStdString());
    body.insert_or_assign("contentCheckOk", true);
    body.insert_or_assign("racyCheckOk", true);
    return body;
}

QCoro::Task<YoutubeStreamManifest> YoutubeClient::getManifest(const QString &videoId,
                                                              const YoutubeClientProfile &profile)
{
    WebRequest request(m_playerEndpoint, "POST");
    request.headers.set("User-Agent", profile.userAgent.toUtf8());
    request.body = RequestBody::fromJson(playerRequestBody(videoId, profile));
    const QUrl address = m_playerEndpoint;
    const WebResponse response = co_await m_http.send(std::move(request));
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw FatalFailureException(
            QStringLiteral("Failed to perform an HTTP request to YouTube.\nRequest: POST ") +
                address.toString() + QStringLiteral("\nResponse: (") +
                QString::number(response.statusCode) + QStringLiteral(")"),
            response.statusCode);
    }
    json::Value answer;
    try {
        answer = response.json();
    } catch (const std::exception &) {
        throw YoutubeExplodeException(QStringLiteral("The player answer for video '") + videoId +
                                      QStringLiteral("' is not JSON."));
    }
    co_return parseYoutubePlayerResponse(answer, videoId);
}

namespace {

// The JSON object that follows `marker` in a page: from its first "{" to the matching "}",
// braces inside strings ignored. Empty when there is none.
QByteArray embeddedObject(const QByteArray &page, QByteArrayView marker)
{
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype begin = page.indexOf('{', at + marker.size());
    if (begin < 0)
        return {};
    int depth = 0;
    bool inString = false;
    for (qsizetype i = begin; i < page.size(); ++i) {
        const char c = page.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return page.mid(begin, i - begin + 1);
    }
    return {};
}

} // namespace

YoutubeVideoMetadata parseYoutubeWatchPage(const QByteArray &page, const QString &videoId)
{
    const QByteArray embedded = embeddedObject(page, "ytInitialPlayerResponse");
    json::Value answer;
    try {
        answer = json::parse(embedded);
    } catch (const std::exception &) {
    }
    const json::Object *details = nullptr;
    if (answer.is_object()) {
        if (const auto *value = answer.as_object().if_contains("videoDetails");
            value && value->is_object())
            details = &value->as_object();
    }
    if (!details) {
        throw VideoUnavailableException(QStringLiteral("Video '") + videoId +
                                        QStringLiteral("' is not available."));
    }
    YoutubeVideoMetadata metadata;
    metadata.id = textOf(*details, "videoId");
    if (metadata.id.isEmpty())
        metadata.id = videoId;
    metadata.title = textOf(*details, "title");
    metadata.author = textOf(*details, "author");
    metadata.channelId = textOf(*details, "channelId");
    metadata.description = textOf(*details, "shortDescription");
    if (details->contains("lengthSeconds"))
        metadata.durationSeconds = numberOf(*details, "lengthSeconds");
    metadata.viewCount = numberOf(*details, "viewCount");
    if (const auto *keywords = details->if_contains("keywords"); keywords && keywords->is_array()) {
        for (const json::Value &keyword : keywords->as_array()) {
            if (keyword.is_string())
                metadata.keywords.append(json::toQString(keyword.get_string()));
        }
    }
    return metadata;
}

QCoro::Task<YoutubeVideoMetadata> YoutubeClient::getVideoMetadata(const QString &videoId)
{
    const QString id = videoId;
    QUrl address = m_playerEndpoint.resolved(QUrl(QStringLiteral("/watch")));
    address.setQuery(QStringLiteral("v=") + id +
                     QStringLiteral("&bpctr=9999999999&has_verified=1"));
    WebRequest request(address);
    request.headers.set("Accept-Language", "en-US,en;q=0.9");
    const WebResponse response = co_await m_http.send(std::move(request));
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw FatalFailureException(
            QStringLiteral("Failed to perform an HTTP request to YouTube.\nRequest: GET ") +
                address.toString() + QStringLiteral("\nResponse: (") +
                QString::number(response.statusCode) + QStringLiteral(")"),
            response.statusCode);
    }
    co_return parseYoutubeWatchPage(response.body, id);
}

} // namespace velmo
