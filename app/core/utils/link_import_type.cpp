#include "core/utils/link_import_type.h"

#include "core/config/constant.h"
#include "core/utils/record_hash.h"
#include "core/utils/url_text.h"

#include <array>
#include <utility>

namespace velmo {
namespace {

constexpr std::array<std::pair<LinkImportType, const char *>, 17> kNames{{
    {LinkImportType::bilibili, "bilibili"},
    {LinkImportType::bilibiliCollectionOrVideo, "bilibiliCollectionOrVideo"},
    {LinkImportType::applePodcast, "applePodcast"},
    {LinkImportType::applePodcastChannel, "applePodcastChannel"},
    {LinkImportType::spotifyShow, "spotifyShow"},
    {LinkImportType::spotifyEpisode, "spotifyEpisode"},
    {LinkImportType::youtubeChannel, "youtubeChannel"},
    {LinkImportType::youtubePlaylist, "youtubePlaylist"},
    {LinkImportType::youtube, "youtube"},
    {LinkImportType::rss, "rss"},
    {LinkImportType::douyinCollection, "douyinCollection"},
    {LinkImportType::douyin, "douyin"},
    {LinkImportType::tiktok, "tiktok"},
    {LinkImportType::xiaohongshu, "xiaohongshu"},
    {LinkImportType::serverMedia, "serverMedia"},
    {LinkImportType::other, "other"},
    {LinkImportType::webArticle, "webArticle"},
}};

} // namespace

VELMO_RECORD_HASH(LinkImportTarget)

QString linkImportTypeName(LinkImportType type)
{
    for (const auto &[value, name] : kNames) {
        if (value == type)
            return QString::fromLatin1(name);
    }
    return QString();
}

std::optional<LinkImportType> linkImportTypeFromName(const QString &name)
{
    for (const auto &[value, text] : kNames) {
        if (name == QLatin1StringView(text))
            return value;
    }
    return std::nullopt;
}

LinkImportType linkImportTypeOfPlatform(const QString &platform)
{
    return linkImportTypeFromName(platform).value_or(LinkImportType::other);
}

QString youtubeWatchUrl(const QString &videoId)
{
    return QStringLiteral("https://") + Constant::youtubeWebHost() + QStringLiteral("/watch?v=") +
           videoId;
}

LinkImportTarget linkImportTargetFromFacts(const QString &url, const LinkPlatformFacts &facts,
                                           LinkImportType fallbackType)
{
    LinkImportTarget target{LinkImportType::other, url};
    if (facts.serverManaged) {
        if (facts.resourceType == QStringLiteral("media"))
            target.type = LinkImportType::serverMedia;
    } else {
        target.type = linkImportTypeOfPlatform(facts.platform);
        if (target.type == LinkImportType::youtube && facts.youtubeVideoId &&
            !facts.youtubeVideoId->isEmpty())
            target.url = youtubeWatchUrl(*facts.youtubeVideoId);
    }
    if (target.type != LinkImportType::other)
        return target;
    if (fallbackType != LinkImportType::webArticle)
        return LinkImportTarget{fallbackType, url};
    if (const std::optional<QString> article = parsePastedHttpUrl(url))
        return LinkImportTarget{LinkImportType::webArticle, *article};
    return target;
}

} // namespace velmo
