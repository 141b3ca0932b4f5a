#include "shared/models/collection.h"

#include "core/utils/record_text.h"
#include "shared/models/transcript/transcript.h"

namespace velmo {

bool Collection::operator==(const Collection &) const = default;
VELMO_RECORD_HASH(Collection)

Collection Collection::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Collection");
    Collection collection;
    collection.id = in.required<qint64>("id");
    collection.name = in.required<QString>("name");
    collection.createdAt = in.required<DateTime>("createdAt");
    collection.updatedAt = in.required<DateTime>("updatedAt");
    collection.isPublic = in.required<bool>("isPublic");
    collection.type = in.optional<QString>("type");
    collection.minAge = in.optional<qint64>("minAge");
    collection.maxAge = in.optional<qint64>("maxAge");
    collection.cover = in.optional<QString>("cover");
    collection.transcripts = in.optional<QList<Transcript>>("transcripts");
    collection.lastPlayedAt = in.optional<DateTime>("lastPlayedAt");
    collection.userSortPreference = in.optional<QString>("userSortPreference");
    collection.libraryEntryId = in.optional<qint64>("libraryEntryId");
    return collection;
}

json::Object Collection::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("name", name)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("isPublic", isPublic)
        .set("type", type)
        .set("minAge", minAge)
        .set("maxAge", maxAge)
        .set("cover", cover)
        .set("transcripts", transcripts)
        .set("lastPlayedAt", lastPlayedAt)
        .set("userSortPreference", userSortPreference)
        .set("libraryEntryId", libraryEntryId);
    return out.take();
}

QString Collection::toString() const
{
    return RecordText("Collection")
        .field("id", id)
        .field("name", name)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("isPublic", isPublic)
        .field("type", type)
        .field("minAge", minAge)
        .field("maxAge", maxAge)
        .field("cover", cover)
        .field("transcripts", transcripts)
        .field("lastPlayedAt", lastPlayedAt)
        .field("userSortPreference", userSortPreference)
        .field("libraryEntryId", libraryEntryId)
        .take();
}

} // namespace velmo
