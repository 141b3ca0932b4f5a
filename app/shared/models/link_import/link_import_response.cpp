#include "shared/models/link_import/link_import_response.h"

#include "core/logging/redaction.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

#include <QSet>
#include <QUrl>

#include "core/utils/record_hash.h"
#include <algorithm>

namespace velmo {

namespace {

constexpr qsizetype kMaxPlaybackHeaders = 32;
constexpr qsizetype kMaxHeaderNameLength = 64;
constexpr qsizetype kMaxHeaderValueLength = 4096;
constexpr qsizetype kMaxHeadersLength = 16384;

bool isBlockedPlaybackHeader(const QString &lowerName)
{
    static const QStringList blocked = {
        QStringLiteral("authorization"),       QStringLiteral("connection"),
        QStringLiteral("content-length"),      QStringLiteral("host"),
        QStringLiteral("proxy-authorization"), QStringLiteral("range"),
        QStringLiteral("set-cookie"),          QStringLiteral("transfer-encoding"),
    };
    return blocked.contains(lowerName);
}

// Headers sorted by lower-cased name (stable), one "name:value" per line.
QString canonicalHeaderText(const std::optional<StringMap> &headers)
{
    if (!headers)
        return QString();
    QList<std::pair<QString, QString>> lines;
    lines.reserve(headers->size());
    for (const auto &[name, value] : *headers)
        lines.append({trimWhiteSpace(name).toLower(), trimWhiteSpace(value)});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QString text;
    for (const auto &[name, value] : lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += name + QLatin1Char(':') + value;
    }
    return text;
}

QList<PlaybackCandidate> validCandidates(const QList<PlaybackCandidate> &candidates,
                                         const QString &purpose)
{
    QList<PlaybackCandidate> kept;
    QSet<QString> seen;
    for (const PlaybackCandidate &candidate : candidates) {
        if (candidate.purpose != purpose)
            continue;
        const QUrl url(trimWhiteSpace(candidate.url));
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
            continue;
        const std::optional<StringMap> headers = safePlaybackHeaders(candidate.headers);
        if (headers && scheme != QStringLiteral("https")) {
            // Cookies travel over TLS only.
            const bool carriesCookie =
                std::any_of(headers->begin(), headers->end(), [](const auto &header) {
                    return trimWhiteSpace(header.first).toLower() == QStringLiteral("cookie");
                });
            if (carriesCookie)
                continue;
        }
        const QString key = candidate.url + QLatin1Char('\n') + canonicalHeaderText(headers);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        PlaybackCandidate copy = candidate;
        copy.headers = headers;
        kept.append(std::move(copy));
    }
    return kept;
}

QList<PlaybackCandidate> legacyCandidates(const QStringList &urls, const QString &purpose,
                                          const std::optional<StringMap> &headers)
{
    QList<PlaybackCandidate> candidates;
    candidates.reserve(urls.size());
    for (const QString &url : urls)
        candidates.append({url, purpose, headers, std::nullopt});
    return validCandidates(candidates, purpose);
}

std::optional<StringMap> maskedHeaders(const std::optional<StringMap> &headers)
{
    if (!headers)
        return std::nullopt;
    StringMap masked;
    for (const auto &[name, value] : *headers)
        masked.insert(name, isSensitiveName(name) ? redactedValue() : value);
    return masked;
}

} // namespace

std::optional<StringMap> safePlaybackHeaders(const std::optional<StringMap> &headers)
{
    if (!headers || headers->isEmpty())
        return std::nullopt;
    StringMap safe;
    qsizetype total = 0;
    for (const auto &[rawName, rawValue] : *headers) {
        if (safe.size() >= kMaxPlaybackHeaders)
            break;
        const QString name = trimWhiteSpace(rawName);
        const QString value = trimWhiteSpace(rawValue);
        if (name.isEmpty() || name.size() > kMaxHeaderNameLength)
            continue;
        if (value.isEmpty() || value.size() > kMaxHeaderValueLength)
            continue;
        if (!isHeaderSafe(name) || !isHeaderSafe(value))
            continue;
        if (isBlockedPlaybackHeader(name.toLower()))
            continue;
        total += name.size() + value.size();
        if (total > kMaxHeadersLength)
            break;
        safe.insert(name, value);
    }
    if (safe.isEmpty())
        return std::nullopt;
    return safe;
}

PlaybackCandidate PlaybackCandidate::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PlaybackCandidate");
    PlaybackCandidate candidate;
    candidate.url = in.required<QString>("url");
    candidate.purpose = in.valueOr<QString>("purpose", playbackPurpose());
    candidate.headers = in.optional<StringMap>("headers");
    candidate.expiresAt = in.optional<QString>("expiresAt");
    return candidate;
}

json::Object PlaybackCandidate::toJson() const
{
    json::ObjectWriter out;
    out.set("url", url).set("purpose", purpose).set("headers", headers).set("expiresAt", expiresAt);
    return out.take();
}

QString PlaybackCandidate::toString() const
{
    return RecordText("PlaybackCandidate")
        .field("url", url)
        .field("purpose", purpose)
        .field("headers", maskedHeaders(headers))
        .field("expiresAt", expiresAt)
        .take();
}

PlaybackDescriptor PlaybackDescriptor::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PlaybackDescriptor");
    PlaybackDescriptor descriptor;
    descriptor.version = in.valueOr<qint64>("version", 1);
    descriptor.policyVersion = in.valueOr<qint64>("policyVersion", 1);
    descriptor.refreshable = in.valueOr<bool>("refreshable", false);
    descriptor.candidates = in.valueOr<QList<PlaybackCandidate>>("candidates", {});
    return descriptor;
}

json::Object PlaybackDescriptor::toJson() const
{
    json::ObjectWriter out;
    out.set("version", version)
        .set("policyVersion", policyVersion)
        .set("refreshable", refreshable)
        .set("candidates", candidates);
    return out.take();
}

QString PlaybackDescriptor::toString() const
{
    return RecordText("PlaybackDescriptor")
        .field("version", version)
        .field("policyVersion", policyVersion)
        .field("refreshable", refreshable)
        .field("candidates", candidates)
        .take();
}

QList<PlaybackCandidate> LinkImportResponse::playbackCandidates() const
{
    const QString purpose = PlaybackCandidate::playbackPurpose();
    if (playback && playback->version == 1) {
        QList<PlaybackCandidate> candidates = validCandidates(playback->candidates, purpose);
        if (!candidates.isEmpty())
            return candidates;
    }
    return legacyCandidates(QStringList{mediaUrl} + backupUrls, purpose, mediaHeaders);
}

QList<PlaybackCandidate> LinkImportResponse::transcriptionCandidates() const
{
    const QString purpose = PlaybackCandidate::transcriptionPurpose();
    if (playback && playback->version == 1) {
        QList<PlaybackCandidate> candidates = validCandidates(playback->candidates, purpose);
        if (!candidates.isEmpty())
            return candidates;
    }
    QStringList urls;
    if (lowMediaUrl)
        urls.append(*lowMediaUrl);
    urls.append(mediaUrl);
    return legacyCandidates(urls, purpose, mediaHeaders);
}

bool LinkImportResponse::isPlaybackRefreshable() const
{
    if (playback && playback->version == 1)
        return playback->refreshable;
    if (serverManaged)
        return true;
    static const QStringList refreshablePlatforms = {
        QStringLiteral("bilibili"), QStringLiteral("douyin"), QStringLiteral("tiktok"),
        QStringLiteral("xiaohongshu")};
    return refreshablePlatforms.contains(trimWhiteSpace(platform).toLower());
}

LinkImportResponse LinkImportResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LinkImportResponse");
    LinkImportResponse response;
    response.platform = in.required<QString>("platform");
    response.sourceUrl = in.required<QString>("sourceUrl");
    response.mediaUrl = in.required<QString>("mediaUrl");
    response.title = in.required<QString>("title");
    response.mediaType = in.required<QString>("mediaType");
    response.serverManaged = in.valueOr<bool>("serverManaged", false);
    response.pageIndex = in.optional<qint64>("pageIndex");
    response.cover = in.optional<QString>("cover");
    response.lowMediaUrl = in.optional<QString>("lowMediaUrl");
    response.description = in.optional<QString>("description");
    response.duration = in.optional<double>("duration");
    response.videoId = in.optional<QString>("videoId");
    response.backupUrls = in.valueOr<QStringList>("backupUrls", {});
    response.mediaHeaders = in.optional<StringMap>("mediaHeaders");
    response.playback = in.optional<PlaybackDescriptor>("playback");
    return response;
}

json::Object LinkImportResponse::toJson() const
{
    json::ObjectWriter out;
    out.set("platform", platform)
        .set("sourceUrl", sourceUrl)
        .set("mediaUrl", mediaUrl)
        .set("title", title)
        .set("mediaType", mediaType)
        .set("serverManaged", serverManaged)
        .set("pageIndex", pageIndex)
        .set("cover", cover)
        .set("lowMediaUrl", lowMediaUrl)
        .set("description", description)
        .set("duration", duration)
        .set("videoId", videoId);
    return out.take();
}

QString LinkImportResponse::toString() const
{
    return RecordText("LinkImportResponse")
        .field("platform", platform)
        .field("sourceUrl", sourceUrl)
        .field("mediaUrl", mediaUrl)
        .field("title", title)
        .field("mediaType", mediaType)
        .field("serverManaged", serverManaged)
        .field("pageIndex", pageIndex)
        .field("cover", cover)
        .field("lowMediaUrl", lowMediaUrl)
        .field("description", description)
        .field("duration", duration)
        .field("videoId", videoId)
        .field("backupUrls", backupUrls)
        .field("mediaHeaders", maskedHeaders(mediaHeaders))
        .field("playback", playback)
        .take();
}

VELMO_RECORD_HASH(PlaybackCandidate)
VELMO_RECORD_HASH(PlaybackDescriptor)
VELMO_RECORD_HASH(LinkImportResponse)

} // namespace velmo
