#include "shared/models/content_source.h"

#include "core/utils/white_space.h"
#include "shared/models/record_text.h"

namespace velmo {

const json::EnumCodec<ContentSourceKind> &contentSourceKindCodec()
{
    static const json::EnumCodec<ContentSourceKind> codec("ContentSourceKind",
                                                          {
                                                              {ContentSourceKind::official, "official", "official"},
                                                              {ContentSourceKind::userImported, "userImported", "user_imported"},
                                                          });
    return codec;
}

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
    source.members = json::SharedObject(in.object());
    return source;
}

json::Object ContentSource::toJson() const
{
    json::Object out = members.object();
    out["id"] = json::toValue(id);
    out["name"] = json::toValue(name);
    out["userId"] = json::toValue(userId);
    out["sourceKind"] = sourceKind ? json::toValue(contentSourceKindCodec().encode(*sourceKind)) : json::Value(nullptr);
    return out;
}

QString ContentSource::toString() const
{
    return RecordText("ContentSource")
        .field("id", id)
        .field("name", name)
        .field("userId", userId)
        .field("sourceKind", sourceKind, contentSourceKindCodec())
        .take();
}

ContentEpisode ContentEpisode::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentEpisode");
    ContentEpisode episode;
    episode.id = in.required<qint64>("id");
    episode.coverUrl = in.optional<QString>("coverUrl");
    episode.audioUrl = in.optional<QString>("audioUrl");
    episode.videoUrl = in.optional<QString>("videoUrl");
    episode.originalAudioUrl = in.optional<QString>("originalAudioUrl");
    episode.originalVideoUrl = in.optional<QString>("originalVideoUrl");
    episode.opusUrl = in.optional<QString>("opusUrl");
    episode.duration = in.optional<double>("duration");
    episode.source = in.optional<ContentSource>("source");
    episode.members = json::SharedObject(in.object());
    return episode;
}

json::Object ContentEpisode::toJson() const
{
    json::Object out = members.object();
    out["id"] = json::toValue(id);
    out["coverUrl"] = json::toValue(coverUrl);
    out["audioUrl"] = json::toValue(audioUrl);
    out["videoUrl"] = json::toValue(videoUrl);
    out["originalAudioUrl"] = json::toValue(originalAudioUrl);
    out["originalVideoUrl"] = json::toValue(originalVideoUrl);
    out["opusUrl"] = json::toValue(opusUrl);
    out["duration"] = json::toValue(duration);
    out["source"] = json::toValue(source);
    return out;
}

QString ContentEpisode::toString() const
{
    return RecordText("ContentEpisode")
        .field("id", id)
        .field("coverUrl", coverUrl)
        .field("audioUrl", audioUrl)
        .field("videoUrl", videoUrl)
        .field("originalAudioUrl", originalAudioUrl)
        .field("originalVideoUrl", originalVideoUrl)
        .field("opusUrl", opusUrl)
        .field("duration", duration)
        .field("source", source)
        .take();
}

} // namespace velmo
