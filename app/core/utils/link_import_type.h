#pragma once

// The kinds of links the import recognises and how the server's answer about a link becomes the
// kind and address the import goes on with.

#include <QString>

#include <optional>

namespace velmo {

// In declaration order; each kind's name is its value's name ("bilibiliCollectionOrVideo").
enum class LinkImportType {
    bilibili,
    bilibiliCollectionOrVideo,
    applePodcast,
    applePodcastChannel,
    spotifyShow,
    spotifyEpisode,
    youtubeChannel,
    youtubePlaylist,
    youtube,
    rss,
    douyinCollection,
    douyin,
    tiktok,
    xiaohongshu,
    serverMedia,
    other,
    webArticle,
};

QString linkImportTypeName(LinkImportType type);
// The kind whose name equals the text exactly, or none.
std::optional<LinkImportType> linkImportTypeFromName(const QString &name);
// The kind of a platform name as the server answers it: the kind of that exact name, else other.
LinkImportType linkImportTypeOfPlatform(const QString &platform);

struct LinkImportTarget
{
    LinkImportType type = LinkImportType::other;
    QString url;

    bool operator==(const LinkImportTarget &) const = default;
};

size_t qHash(const LinkImportTarget &record, size_t seed = 0) noexcept;

// What the server says about a link.
struct LinkPlatformFacts
{
    // "" when the server names none (also for an answer without data).
    QString platform;
    std::optional<QString> resourceType;
    bool serverManaged = false;
    std::optional<QString> youtubeVideoId;
};

// The canonical watch address of a YouTube video id, on Constant::youtubeWebHost().
QString youtubeWatchUrl(const QString &videoId);

// The target of a link from the server's facts: a server-managed link is serverMedia when its
// resource type is "media", else other; otherwise the platform's kind, a YouTube link with a video
// id going to the canonical watch address of that id. A link still of kind other takes
// `fallbackType` unless that is webArticle; with the webArticle fallback a pasted http(s) address
// (parsePastedHttpUrl) makes it webArticle with the cleaned address, else it stays other.
LinkImportTarget
linkImportTargetFromFacts(const QString &url, const LinkPlatformFacts &facts,
                          LinkImportType fallbackType = LinkImportType::webArticle);

} // namespace velmo
