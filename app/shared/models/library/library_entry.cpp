#include "shared/models/library/library_entry.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

const json::EnumCodec<LibraryEntryType> &libraryEntryTypeCodec()
{
    static const json::EnumCodec<LibraryEntryType> codec(
        "LibraryEntryType",
        {
            {LibraryEntryType::folder, "folder", "folder"},
            {LibraryEntryType::transcript, "transcript", "transcript"},
            {LibraryEntryType::contentSource, "contentSource", "content_source"},
        });
    return codec;
}

const json::EnumCodec<LibraryEntryPlatform> &libraryEntryPlatformCodec()
{
    static const json::EnumCodec<LibraryEntryPlatform> codec(
        "LibraryEntryPlatform",
        {
            {LibraryEntryPlatform::youtube, "youtube", "youtube"},
            {LibraryEntryPlatform::bilibili, "bilibili", "bilibili"},
            {LibraryEntryPlatform::applePodcast, "applePodcast", "apple_podcast"},
            {LibraryEntryPlatform::baiduNetdisk, "baiduNetdisk", "baidu_netdisk"},
        });
    return codec;
}

LibraryEntryTranscriptBacking LibraryEntryTranscriptBacking::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LibraryEntryTranscriptBacking");
    LibraryEntryTranscriptBacking backing;
    backing.name = in.optional<QString>("name");
    backing.cover = in.optional<QString>("cover");
    backing.transcriptType = in.optional<QString>("transcriptType");
    backing.status = in.optional<QString>("status");
    backing.error = in.optional<QString>("error");
    backing.duration = in.optional<qint64>("duration");
    backing.completed = in.optional<bool>("completed");
    backing.level = in.optional<QString>("level");
    backing.isAiGenerated = in.valueOr<bool>("isAiGenerated", false);
    backing.platform = in.optional("platform", libraryEntryPlatformCodec());
    backing.contentSourceId = in.optional<qint64>("contentSourceId");
    backing.lastPlayedAt = in.optional<DateTime>("lastPlayedAt");
    backing.transcribedAt = in.optional<DateTime>("transcribedAt");
    backing.totalPlayTime = in.optional<qint64>("totalPlayTime");
    backing.vocabularyReviewTime = in.valueOr<qint64>("vocabularyReviewTime", 0);
    backing.watchWithoutSubtitleTime = in.valueOr<qint64>("watchWithoutSubtitleTime", 0);
    backing.watchWithSubtitleTime = in.valueOr<qint64>("watchWithSubtitleTime", 0);
    backing.sentencePracticeTime = in.valueOr<qint64>("sentencePracticeTime", 0);
    backing.listenTime = in.valueOr<qint64>("listenTime", 0);
    backing.retellingTime = in.valueOr<qint64>("retellingTime", 0);
    backing.kind.text = in.valueOr<QString>("kind", QStringLiteral("transcript"));
    return backing;
}

json::Object LibraryEntryTranscriptBacking::toJson() const
{
    json::ObjectWriter out;
    out.set("name", name)
        .set("cover", cover)
        .set("transcriptType", transcriptType)
        .set("status", status)
        .set("error", error)
        .set("duration", duration)
        .set("completed", completed)
        .set("level", level)
        .set("isAiGenerated", isAiGenerated)
        .set("platform", platform, libraryEntryPlatformCodec())
        .set("contentSourceId", contentSourceId)
        .set("lastPlayedAt", lastPlayedAt)
        .set("transcribedAt", transcribedAt)
        .set("totalPlayTime", totalPlayTime)
        .set("vocabularyReviewTime", vocabularyReviewTime)
        .set("watchWithoutSubtitleTime", watchWithoutSubtitleTime)
        .set("watchWithSubtitleTime", watchWithSubtitleTime)
        .set("sentencePracticeTime", sentencePracticeTime)
        .set("listenTime", listenTime)
        .set("retellingTime", retellingTime)
        .set("kind", kind.text);
    return out.take();
}

QString LibraryEntryTranscriptBacking::toString() const
{
    return RecordText("LibraryEntryBacking.transcript")
        .field("name", name)
        .field("cover", cover)
        .field("transcriptType", transcriptType)
        .field("status", status)
        .field("error", error)
        .field("duration", duration)
        .field("completed", completed)
        .field("level", level)
        .field("isAiGenerated", isAiGenerated)
        .field("platform", platform, libraryEntryPlatformCodec())
        .field("contentSourceId", contentSourceId)
        .field("lastPlayedAt", lastPlayedAt)
        .field("transcribedAt", transcribedAt)
        .field("totalPlayTime", totalPlayTime)
        .field("vocabularyReviewTime", vocabularyReviewTime)
        .field("watchWithoutSubtitleTime", watchWithoutSubtitleTime)
        .field("watchWithSubtitleTime", watchWithSubtitleTime)
        .field("sentencePracticeTime", sentencePracticeTime)
        .field("listenTime", listenTime)
        .field("retellingTime", retellingTime)
        .take();
}

LibraryEntryContentSourceBacking
LibraryEntryContentSourceBacking::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LibraryEntryContentSourceBacking");
    LibraryEntryContentSourceBacking backing;
    backing.name = in.optional<QString>("name");
    backing.coverUrl = in.optional<QString>("coverUrl");
    backing.totalEpisodes = in.optional<qint64>("totalEpisodes");
    backing.lastSeenEpisodeCount = in.optional<qint64>("lastSeenEpisodeCount");
    backing.platform = in.optional("platform", libraryEntryPlatformCodec());
    backing.runningTranscriptIds = in.valueOr<QList<qint64>>("runningTranscriptIds", {});
    backing.lastPlayedAt = in.optional<DateTime>("lastPlayedAt");
    backing.latestTranscriptCreatedAt = in.optional<DateTime>("latestTranscriptCreatedAt");
    backing.latestTranscribedAt = in.optional<DateTime>("latestTranscribedAt");
    backing.kind.text = in.valueOr<QString>("kind", QStringLiteral("content_source"));
    return backing;
}

json::Object LibraryEntryContentSourceBacking::toJson() const
{
    json::ObjectWriter out;
    out.set("name", name)
        .set("coverUrl", coverUrl)
        .set("totalEpisodes", totalEpisodes)
        .set("lastSeenEpisodeCount", lastSeenEpisodeCount)
        .set("platform", platform, libraryEntryPlatformCodec())
        .set("runningTranscriptIds", runningTranscriptIds)
        .set("lastPlayedAt", lastPlayedAt)
        .set("latestTranscriptCreatedAt", latestTranscriptCreatedAt)
        .set("latestTranscribedAt", latestTranscribedAt)
        .set("kind", kind.text);
    return out.take();
}

QString LibraryEntryContentSourceBacking::toString() const
{
    return RecordText("LibraryEntryBacking.contentSource")
        .field("name", name)
        .field("coverUrl", coverUrl)
        .field("totalEpisodes", totalEpisodes)
        .field("lastSeenEpisodeCount", lastSeenEpisodeCount)
        .field("platform", platform, libraryEntryPlatformCodec())
        .field("runningTranscriptIds", runningTranscriptIds)
        .field("lastPlayedAt", lastPlayedAt)
        .field("latestTranscriptCreatedAt", latestTranscriptCreatedAt)
        .field("latestTranscribedAt", latestTranscribedAt)
        .take();
}

LibraryEntryFolderBacking LibraryEntryFolderBacking::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LibraryEntryFolderBacking");
    LibraryEntryFolderBacking backing;
    backing.cover = in.optional<QString>("cover");
    backing.lastPlayedAt = in.optional<DateTime>("lastPlayedAt");
    backing.latestTranscribedAt = in.optional<DateTime>("latestTranscribedAt");
    backing.kind.text = in.valueOr<QString>("kind", QStringLiteral("folder"));
    return backing;
}

json::Object LibraryEntryFolderBacking::toJson() const
{
    json::ObjectWriter out;
    out.set("cover", cover)
        .set("lastPlayedAt", lastPlayedAt)
        .set("latestTranscribedAt", latestTranscribedAt)
        .set("kind", kind.text);
    return out.take();
}

QString LibraryEntryFolderBacking::toString() const
{
    return RecordText("LibraryEntryBacking.folder")
        .field("cover", cover)
        .field("lastPlayedAt", lastPlayedAt)
        .field("latestTranscribedAt", latestTranscribedAt)
        .take();
}

LibraryEntryBacking LibraryEntryBacking::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LibraryEntryBacking");
    const json::Value *kind = in.find("kind");
    if (kind && kind->is_string()) {
        const boost::json::string_view tag = kind->get_string();
        if (tag == "folder")
            return LibraryEntryFolderBacking::fromJson(value);
        if (tag == "transcript")
            return LibraryEntryTranscriptBacking::fromJson(value);
        if (tag == "content_source")
            return LibraryEntryContentSourceBacking::fromJson(value);
    }
    throw UnionTagError("kind", "LibraryEntryBacking", kind);
}

json::Object LibraryEntryBacking::toJson() const
{
    return std::visit([](const auto &backing) { return backing.toJson(); }, value);
}

QString LibraryEntryBacking::toString() const
{
    return std::visit([](const auto &backing) { return backing.toString(); }, value);
}

std::optional<DateTime> LibraryEntryBacking::lastPlayedAt() const
{
    return std::visit([](const auto &backing) { return backing.lastPlayedAt; }, value);
}

LibraryEntry LibraryEntry::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LibraryEntry");
    LibraryEntry entry;
    entry.id = in.required<qint64>("id");
    entry.type = in.required("type", libraryEntryTypeCodec());
    entry.sortOrder = in.required<qint64>("sortOrder");
    entry.createdAt = in.required<DateTime>("createdAt");
    entry.updatedAt = in.required<DateTime>("updatedAt");
    entry.parentId = in.optional<qint64>("parentId");
    entry.targetId = in.optional<qint64>("targetId");
    entry.name = in.optional<QString>("name");
    entry.backing = in.optional<LibraryEntryBacking>("backing");
    return entry;
}

json::Object LibraryEntry::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("type", type, libraryEntryTypeCodec())
        .set("sortOrder", sortOrder)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("parentId", parentId)
        .set("targetId", targetId)
        .set("name", name)
        .set("backing", backing);
    return out.take();
}

QString LibraryEntry::toString() const
{
    return RecordText("LibraryEntry")
        .field("id", id)
        .field("type", type, libraryEntryTypeCodec())
        .field("sortOrder", sortOrder)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("parentId", parentId)
        .field("targetId", targetId)
        .field("name", name)
        .field("backing", backing)
        .take();
}

VELMO_RECORD_HASH(LibraryEntryTranscriptBacking)
VELMO_RECORD_HASH(LibraryEntryContentSourceBacking)
VELMO_RECORD_HASH(LibraryEntryFolderBacking)
size_t qHash(const LibraryEntryBacking &record, size_t seed) noexcept
{
    return hashValue(record.value, seed);
}
VELMO_RECORD_HASH(LibraryEntry)

} // namespace velmo
