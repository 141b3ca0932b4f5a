#pragma once

// A followed channel, playlist, podcast feed, collection or cloud-drive folder, or an official
// source the service manages (`ContentSource`), with its episodes (`ContentEpisode`), topic tags
// and translations, and the server's answer whether a channel, playlist or feed already exists
// as a source. Read from the server's answers, inside transcripts and from the local stores
// that keep them nested in other records; every key is written, nulls included.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "core/utils/shared_optional.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// Who created a source.
enum class ContentSourceKind { official, userImported };
const json::EnumCodec<ContentSourceKind> &contentSourceKindCodec();

// Whether an episode's media can be played; official sources' pages poll unavailable ones.
enum class ContentEpisodeStatus { available, unavailable };
const json::EnumCodec<ContentEpisodeStatus> &contentEpisodeStatusCodec();

struct ContentSourceTranslation
{
    QString language;
    std::optional<QString> summary;

    bool operator==(const ContentSourceTranslation &) const = default;
    static ContentSourceTranslation fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ContentSourceTranslation &record, size_t seed = 0) noexcept;

struct ContentTagTranslation
{
    QString language;
    QString name;
    std::optional<QString> description;

    bool operator==(const ContentTagTranslation &) const = default;
    static ContentTagTranslation fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ContentTagTranslation &record, size_t seed = 0) noexcept;

// A topic tag of sources; the discovery topics are tags too.
struct ContentTag
{
    qint64 id = 0;
    QString defaultName;
    std::optional<QString> defaultDescription;
    std::optional<QList<ContentTagTranslation>> translations;

    bool operator==(const ContentTag &) const = default;
    static ContentTag fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ContentTag &record, size_t seed = 0) noexcept;

struct ContentEpisodeTranslation
{
    QString language;
    QString title;
    std::optional<QString> description;
    std::optional<QString> summary;

    bool operator==(const ContentEpisodeTranslation &) const = default;
    static ContentEpisodeTranslation fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ContentEpisodeTranslation &record, size_t seed = 0) noexcept;

struct ContentSource;

// One episode with the signed-in user's study of it. The offline store rewrites the keys
// "linkPlatform", "videoUrl" and "originalVideoUrl" of stored episodes from `toJson`.
struct ContentEpisode
{
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    std::optional<QString> coverUrl;
    // May be a server path that begins with "/content-source/".
    std::optional<QString> audioUrl;
    std::optional<QString> videoUrl;
    std::optional<QString> originalAudioUrl;
    std::optional<QString> originalVideoUrl;
    // "youtube", "bilibili", "douyin", "tiktok", "xiaohongshu", "baidu-netdisk" or another name.
    std::optional<QString> linkPlatform;
    std::optional<QString> opusUrl;
    std::optional<DateTime> publishedAt;
    // An unknown name fails the reading.
    std::optional<ContentEpisodeStatus> status;
    // Seconds.
    std::optional<double> duration;
    SharedOptional<ContentSource> source;
    std::optional<qint64> viewCount;
    // The episode's id in its feed; a YouTube episode's video address.
    std::optional<QString> guid;
    std::optional<qint64> userTranscriptId;
    // Study times of the user's transcript, in the units of the transcript statistics.
    std::optional<qint64> userTranscriptTotalPlayTime;
    qint64 userTranscriptVocabularyReviewTime = 0;
    qint64 userTranscriptWatchWithoutSubtitleTime = 0;
    qint64 userTranscriptWatchWithSubtitleTime = 0;
    qint64 userTranscriptSentencePracticeTime = 0;
    qint64 userTranscriptListenTime = 0;
    qint64 userTranscriptRetellingTime = 0;
    std::optional<qint64> baiduNetdiskFsId;
    std::optional<qint64> baiduNetdiskCategory;
    std::optional<QList<ContentEpisodeTranslation>> translations;

    bool operator==(const ContentEpisode &) const;
    static ContentEpisode fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ContentEpisode &record, size_t seed = 0) noexcept;

struct ContentSource
{
    qint64 id = 0;
    QString name;
    // The importing user; null or blank for a source of the system.
    std::optional<QString> userId;
    // A name other than "official" or "user_imported" reads as none.
    std::optional<ContentSourceKind> sourceKind;
    std::optional<QString> description;
    std::optional<QString> coverUrl;
    QString language = QStringLiteral("en");
    // "beginner", "intermediate", "advanced" or another level shown as it is.
    QString difficulty = QStringLiteral("beginner");
    std::optional<QString> youtubeChannelId;
    std::optional<QString> youtubePlaylistId;
    std::optional<QString> baiduNetdiskPath;
    std::optional<QString> bilibiliCollectionId;
    std::optional<QString> bilibiliBvid;
    std::optional<QString> douyinMixId;
    std::optional<DateTime> createdAt;
    // Null until the server first fetched the episodes.
    std::optional<DateTime> lastSyncAt;
    std::optional<QList<ContentTag>> tags;
    std::optional<qint64> minAge;
    std::optional<qint64> maxAge;
    std::optional<QString> uploader;
    qint64 totalEpisodes = 0;
    std::optional<QList<ContentEpisode>> episodes;
    std::optional<ContentEpisode> latestEpisode;
    std::optional<qint64> subscriberCount;
    std::optional<QList<ContentSourceTranslation>> translations;
    // The server's own order name, passed through.
    std::optional<QString> defaultEpisodeSort;
    // "desc", "asc", "name_asc" or "name_desc"; null for the default order.
    std::optional<QString> userSortPreference;
    // Null shows translations.
    std::optional<bool> showTranslation;
    bool hasNewEpisodes = false;
    std::optional<DateTime> newArrivalMarkedAt;

    // No user id, or a blank one: a source of the system from before sources had a kind.
    bool isLegacySystemSource() const;
    // Official by kind; without a kind, a legacy system source.
    bool isOfficialManagedSource() const;

    bool operator==(const ContentSource &) const = default;
    static ContentSource fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ContentSource &record, size_t seed = 0) noexcept;

// Whether a YouTube channel, playlist or podcast feed already exists as a source. A failed check
// is answered as not existing.
struct CheckYoutubeChannelResult
{
    bool exists = false;
    std::optional<ContentSource> source;
    // The user is not yet subscribed to the existing source.
    std::optional<bool> needSubscribe;

    bool operator==(const CheckYoutubeChannelResult &) const = default;
    static CheckYoutubeChannelResult fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CheckYoutubeChannelResult &record, size_t seed = 0) noexcept;

} // namespace velmo
