#include "shared/models/library/content_source_group_item.h"

namespace velmo {

ContentSourceGroupItem ContentSourceGroupItem::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ContentSourceGroupItem");
    ContentSourceGroupItem item;
    item.transcripts = in.required<QList<Transcript>>("transcripts");
    if (const json::Value *source = in.find("contentSource"))
        item.contentSource = ContentSource::fromJson(*source);
    return item;
}

} // namespace velmo
