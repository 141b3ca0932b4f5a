#include "shared/models/link_import/link_info.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

LinkInfo LinkInfo::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LinkInfo");
    LinkInfo info;
    info.platform = in.valueOr<QString>("platform", QString());
    info.resourceType = in.optional<QString>("resourceType");
    const json::Value *serverManaged = in.find("serverManaged");
    info.serverManaged = serverManaged && serverManaged->is_bool() && serverManaged->get_bool();
    info.youtubeVideoId = in.optional<QString>("youtubeVideoId");
    return info;
}

json::Object LinkInfo::toJson() const
{
    json::ObjectWriter out;
    out.set("platform", platform)
        .set("resourceType", resourceType)
        .set("serverManaged", serverManaged)
        .set("youtubeVideoId", youtubeVideoId);
    return out.take();
}

QString LinkInfo::toString() const
{
    return RecordText("LinkInfo")
        .field("platform", platform)
        .field("resourceType", resourceType)
        .field("serverManaged", serverManaged)
        .field("youtubeVideoId", youtubeVideoId)
        .take();
}

VELMO_RECORD_HASH(LinkInfo)

} // namespace velmo
