#include "shared/models/content_source.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

namespace velmo {

const json::EnumCodec<ContentSourceKind> &contentSourceKindCodec()
{
    static const json::EnumCodec<ContentSourceKind> codec(
        "ContentSourceKind", {
                                 {ContentSourceKind::official, "official", "official"},
                                 {ContentSourceKind::userImported, "userImported", "user_imported"},
                             });
    return codec;
}

const json::EnumCodec<ContentEpisodeStatus> &contentEpisodeStatusCodec()
{
    static const json::EnumCodec<ContentEpisodeStatus> codec(
        "ContentEpisodeStatus",
        {
            {ContentEpisodeStatus::available, "available", "available"},
            {ContentEpisodeStatus::unavailable, "unavailable", "unavailable"},
        });
    return codec;
}

// Translations and tags

ContentSourceTranslation ContentSourceTranslation::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentSourceTranslation");
    ContentSourceTranslation translation;
    translation.language = in.required<QString>("language");
    translation.summary = in.optional<QString>("summary");
    return translation;
}

json::Object ContentSourceTranslation::toJson() const
{
    json::ObjectWriter out;
    out.set("language", language).set("summary", summary);
    return out.take();
}

QString ContentSourceTranslation::toString() const
{
    return RecordText("ContentSourceTranslation")
        .field("language", language)
        .field("summary", summary)
        .take();
}

ContentTagTranslation ContentTagTranslation::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentTagTranslation");
    ContentTagTranslation translation;
    translation.language = in.required<QString>("language");
    translation.name = in.required<QString>("name");
    translation.description = in.optional<QString>("description");
    return translation;
}

json::Object ContentTagTranslation::toJson() const
{
    json::ObjectWriter out;
    out.set("language", language).set("name", name).set("description", description);
    return out.take();
}

QString ContentTagTranslation::toString() const
{
    return RecordText("ContentTagTranslation")
        .field("language", language)
        .field("name", name)
        .field("description", description)
        .take();
}

ContentTag ContentTag::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentTag");
    ContentTag tag;
    tag.id = in.required<qint64>("id");
    tag.defaultName = in.required<QString>("defaultName");
    tag.defaultDescription = in.optional<QString>("defaultDescription");
    tag.translations = in.optional<QList<ContentTagTranslation>>("translations");
    return tag;
}

json::Object ContentTag::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("defaultName", defaultName)
        .set("defaultDescription", defaultDescription)
        .set("translations", translations);
    return out.take();
}

QString ContentTag::toString() const
{
    return RecordText("ContentTag")
        .field("id", id)
        .field("defaultName", defaultName)
        .field("defaultDescription", defaultDescription)
        .field("translations", translations)
        .take();
}

ContentEpisodeTranslation ContentEpisodeTranslation::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentEpisodeTranslation");
    ContentEpisodeTranslation translation;
    translation.language = in.required<QString>("language");
    translation.title = in.required<QString>("title");
    translation.description = in.optional<QString>("description");
    translation.summary = in.optional<QString>("summary");
    return translation;
}

json::Object ContentEpisodeTranslation::toJson() const
{
    json::ObjectWriter out;
    out.set("language", language)
        .set("title", title)
        .set("description", description)
        .set("summary", summary);
    return out.take();
}

QString ContentEpisodeTranslation::toString() const
{
    return RecordText("ContentEpisodeTranslation")
        .field("language", language)
        .field("title", title)
        .field("description", description)
        .field("summary", summary)
        .take();
}

// Episodes

bool ContentEpisode::operator==(const ContentEpisode &) const = default;
VELMO_RECORD_HASH(ContentEpisode)

ContentEpisode ContentEpisode::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentEpisode");
    ContentEpisode episode;
    episode.id = in.required<qint64>("id");
    episode.title = in.required<QString>("title");
    episode.description = in.optional<QString>("description");
    episode.coverUrl = in.optional<QString>("coverUrl");
    episode.audioUrl = in.optional<QString>("audioUrl");
    episode.videoUrl = in.optional<QString>("videoUrl");
    episode.originalAudioUrl = in.optional<QString>("originalAudioUrl");
    episode.originalVideoUrl = in.optional<QString>("originalVideoUrl");
    episode.linkPlatform = in.optional<QString>("linkPlatform");
    episode.opusUrl = in.optional<QString>("opusUrl");
    episode.publishedAt = in.optional<DateTime>("publishedAt");
    episode.status = in.optional("status", contentEpisodeStatusCodec());
    episode.duration = in.optional<double>("duration");
    episode.source = in.optional<ContentSource>("source");
    episode.viewCount = in.optional<qint64>("viewCount");
    episode.guid = in.optional<QString>("guid");
    episode.userTranscriptId = in.optional<qint64>("userTranscriptId");
    episode.userTranscriptTotalPlayTime = in.optional<qint64>("userTranscriptTotalPlayTime");
    episode.userTranscriptVocabularyReviewTime =
        in.valueOr<qint64>("userTranscriptVocabularyReviewTime", 0);
    episode.userTranscriptWatchWithoutSubtitleTime =
        in.valueOr<qint64>("userTranscriptWatchWithoutSubtitleTime", 0);
    episode.userTranscriptWatchWithSubtitleTime =
        in.valueOr<qint64>("userTranscriptWatchWithSubtitleTime", 0);
    episode.userTranscriptSentencePracticeTime =
        in.valueOr<qint64>("userTranscriptSentencePracticeTime", 0);
    episode.userTranscriptListenTime = in.valueOr<qint64>("userTranscriptListenTime", 0);
    episode.userTranscriptRetellingTime = in.valueOr<qint64>("userTranscriptRetellingTime", 0);
    episode.baiduNetdiskFsId = in.optional<qint64>("baiduNetdiskFsId");
    episode.baiduNetdiskCategory = in.optional<qint64>("baiduNetdiskCategory");
    episode.translations = in.optional<QList<ContentEpisodeTranslation>>("translations");
    return episode;
}

json::Object ContentEpisode::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("title", title)
        .set("description", description)
        .set("coverUrl", coverUrl)
        .set("audioUrl", audioUrl)
        .set("videoUrl", videoUrl)
        .set("originalAudioUrl", originalAudioUrl)
        .set("originalVideoUrl", originalVideoUrl)
        .set("linkPlatform", linkPlatform)
        .set("opusUrl", opusUrl)
        .set("publishedAt", publishedAt)
        .set("status", status, contentEpisodeStatusCodec())
        .set("duration", duration)
        .set("source", source)
        .set("viewCount", viewCount)
        .set("guid", guid)
        .set("userTranscriptId", userTranscriptId)
        .set("userTranscriptTotalPlayTime", userTranscriptTotalPlayTime)
        .set("userTranscriptVocabularyReviewTime", userTranscriptVocabularyReviewTime)
        .set("userTranscriptWatchWithoutSubtitleTime", userTranscriptWatchWithoutSubtitleTime)
        .set("userTranscriptWatchWithSubtitleTime", userTranscriptWatchWithSubtitleTime)
        .set("userTranscriptSentencePracticeTime", userTranscriptSentencePracticeTime)
        .set("userTranscriptListenTime", userTranscriptListenTime)
        .set("userTranscriptRetellingTime", userTranscriptRetellingTime)
        .set("baiduNetdiskFsId", baiduNetdiskFsId)
        .set("baiduNetdiskCategory", baiduNetdiskCategory)
        .set("translations", translations);
    return out.take();
}

QString ContentEpisode::toString() const
{
    return RecordText("ContentEpisode")
        .field("id", id)
        .field("title", title)
        .field("description", description)
        .field("coverUrl", coverUrl)
        .field("audioUrl", audioUrl)
        .field("videoUrl", videoUrl)
        .field("originalAudioUrl", originalAudioUrl)
        .field("originalVideoUrl", originalVideoUrl)
        .field("linkPlatform", linkPlatform)
        .field("opusUrl", opusUrl)
        .field("publishedAt", publishedAt)
        .field("status", status, contentEpisodeStatusCodec())
        .field("duration", duration)
        .field("source", source)
        .field("viewCount", viewCount)
        .field("guid", guid)
        .field("userTranscriptId", userTranscriptId)
        .field("userTranscriptTotalPlayTime", userTranscriptTotalPlayTime)
        .field("userTranscriptVocabularyReviewTime", userTranscriptVocabularyReviewTime)
        .field("userTranscriptWatchWithoutSubtitleTime", userTranscriptWatchWithoutSubtitleTime)
        .field("userTranscriptWatchWithSubtitleTime", userTranscriptWatchWithSubtitleTime)
        .field("userTranscriptSentencePracticeTime", userTranscriptSentencePracticeTime)
        .field("userTranscriptListenTime", userTranscriptListenTime)
        .field("userTranscriptRetellingTime", userTranscriptRetellingTime)
        .field("baiduNetdiskFsId", baiduNetdiskFsId)
        .field("baiduNetdiskCategory", baiduNetdiskCategory)
        .field("translations", translations)
        .take();
}

// Sources

bool ContentSource::isLegacySystemSource() const
{
    return isBlank(userId);
}

bool ContentSource::isOfficialManagedSource() const
{
    if (!sourceKind)
        return isLegacySystemSource();
    return *sourceKind == ContentSourceKind::official;
}

ContentSource ContentSource::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentSource");
    ContentSource source;
    source.id = in.required<qint64>("id");
    source.name = in.required<QString>("name");
    source.userId = in.optional<QString>("userId");
    source.sourceKind = contentSourceKindCodec().tryDecodeValue(in.find("sourceKind"));
    source.description = in.optional<QString>("description");
    source.coverUrl = in.optional<QString>("coverUrl");
    source.language = in.valueOr<QString>("language", QStringLiteral("en"));
    source.difficulty = in.valueOr<QString>("difficulty", QStringLiteral("beginner"));
    source.youtubeChannelId = in.optional<QString>("youtubeChannelId");
    source.youtubePlaylistId = in.optional<QString>("youtubePlaylistId");
    source.baiduNetdiskPath = in.optional<QString>("baiduNetdiskPath");
    source.bilibiliCollectionId = in.optional<QString>("bilibiliCollectionId");
    source.bilibiliBvid = in.optional<QString>("bilibiliBvid");
    source.douyinMixId = in.optional<QString>("douyinMixId");
    source.createdAt = in.optional<DateTime>("createdAt");
    source.lastSyncAt = in.optional<DateTime>("lastSyncAt");
    source.tags = in.optional<QList<ContentTag>>("tags");
    source.minAge = in.optional<qint64>("minAge");
    source.maxAge = in.optional<qint64>("maxAge");
    source.uploader = in.optional<QString>("uploader");
    source.totalEpisodes = in.valueOr<qint64>("totalEpisodes", 0);
    source.episodes = in.optional<QList<ContentEpisode>>("episodes");
    source.latestEpisode = in.optional<ContentEpisode>("latestEpisode");
    source.subscriberCount = in.optional<qint64>("subscriberCount");
    source.translations = in.optional<QList<ContentSourceTranslation>>("translations");
    source.defaultEpisodeSort = in.optional<QString>("defaultEpisodeSort");
    source.userSortPreference = in.optional<QString>("userSortPreference");
    source.showTranslation = in.optional<bool>("showTranslation");
    source.hasNewEpisodes = in.valueOr<bool>("hasNewEpisodes", false);
    source.newArrivalMarkedAt = in.optional<DateTime>("newArrivalMarkedAt");
    return source;
}

json::Object ContentSource::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("name", name)
        .set("userId", userId)
        .set("sourceKind", sourceKind, contentSourceKindCodec())
        .set("description", description)
        .set("coverUrl", coverUrl)
        .set("language", language)
        .set("difficulty", difficulty)
        .set("youtubeChannelId", youtubeChannelId)
        .set("youtubePlaylistId", youtubePlaylistId)
        .set("baiduNetdiskPath", baiduNetdiskPath)
        .set("bilibiliCollectionId", bilibiliCollectionId)
        .set("bilibiliBvid", bilibiliBvid)
        .set("douyinMixId", douyinMixId)
        .set("createdAt", createdAt)
        .set("lastSyncAt", lastSyncAt)
        .set("tags", tags)
        .set("minAge", minAge)
        .set("maxAge", maxAge)
        .set("uploader", uploader)
        .set("totalEpisodes", totalEpisodes)
        .set("episodes", episodes)
        .set("latestEpisode", latestEpisode)
        .set("subscriberCount", subscriberCount)
        .set("translations", translations)
        .set("defaultEpisodeSort", defaultEpisodeSort)
        .set("userSortPreference", userSortPreference)
        .set("showTranslation", showTranslation)
        .set("hasNewEpisodes", hasNewEpisodes)
        .set("newArrivalMarkedAt", newArrivalMarkedAt);
    return out.take();
}

QString ContentSource::toString() const
{
    return RecordText("ContentSource")
        .field("id", id)
        .field("name", name)
        .field("userId", userId)
        .field("sourceKind", sourceKind, contentSourceKindCodec())
        .field("description", description)
        .field("coverUrl", coverUrl)
        .field("language", language)
        .field("difficulty", difficulty)
        .field("youtubeChannelId", youtubeChannelId)
        .field("youtubePlaylistId", youtubePlaylistId)
        .field("baiduNetdiskPath", baiduNetdiskPath)
        .field("bilibiliCollectionId", bilibiliCollectionId)
        .field("bilibiliBvid", bilibiliBvid)
        .field("douyinMixId", douyinMixId)
        .field("createdAt", createdAt)
        .field("lastSyncAt", lastSyncAt)
        .field("tags", tags)
        .field("minAge", minAge)
        .field("maxAge", maxAge)
        .field("uploader", uploader)
        .field("totalEpisodes", totalEpisodes)
        .field("episodes", episodes)
        .field("latestEpisode", latestEpisode)
        .field("subscriberCount", subscriberCount)
        .field("translations", translations)
        .field("defaultEpisodeSort", defaultEpisodeSort)
        .field("userSortPreference", userSortPreference)
        .field("showTranslation", showTranslation)
        .field("hasNewEpisodes", hasNewEpisodes)
        .field("newArrivalMarkedAt", newArrivalMarkedAt)
        .take();
}

CheckYoutubeChannelResult CheckYoutubeChannelResult::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CheckYoutubeChannelResult");
    CheckYoutubeChannelResult result;
    result.exists = in.required<bool>("exists");
    result.source = in.optional<ContentSource>("source");
    result.needSubscribe = in.optional<bool>("needSubscribe");
    return result;
}

json::Object CheckYoutubeChannelResult::toJson() const
{
    json::ObjectWriter out;
    out.set("exists", exists).set("source", source).set("needSubscribe", needSubscribe);
    return out.take();
}

QString CheckYoutubeChannelResult::toString() const
{
    return RecordText("CheckYoutubeChannelResult")
        .field("exists", exists)
        .field("source", source)
        .field("needSubscribe", needSubscribe)
        .take();
}

VELMO_RECORD_HASH(ContentSourceTranslation)
VELMO_RECORD_HASH(ContentTagTranslation)
VELMO_RECORD_HASH(ContentTag)
VELMO_RECORD_HASH(ContentEpisodeTranslation)
VELMO_RECORD_HASH(ContentSource)
VELMO_RECORD_HASH(CheckYoutubeChannelResult)

} // namespace velmo
