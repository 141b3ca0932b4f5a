#include "shared/models/collection.h"

#include "shared/models/record_text.h"

namespace velmo {

Collection Collection::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Collection");
    Collection collection;
    collection.name = in.required<QString>("name");
    collection.members = json::SharedObject(in.object());
    return collection;
}

json::Object Collection::toJson() const
{
    json::Object out = members.object();
    out["name"] = json::toValue(name);
    return out;
}

QString Collection::toString() const
{
    return RecordText("Collection").field("name", name).take();
}

} // namespace velmo
