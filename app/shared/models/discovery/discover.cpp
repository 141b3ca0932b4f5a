#include "shared/models/discovery/discover.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <QHashFunctions>

namespace velmo {

DiscoverBrowseShelf DiscoverBrowseShelf::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "DiscoverBrowseShelf");
    DiscoverBrowseShelf shelf;
    shelf.topic = in.required<ContentTag>("topic");
    shelf.sources = in.valueOr<QList<ContentSource>>("sources", {});
    return shelf;
}

json::Object DiscoverBrowseShelf::toJson() const
{
    json::ObjectWriter out;
    out.set("topic", topic).set("sources", sources);
    return out.take();
}

QString DiscoverBrowseShelf::toString() const
{
    return RecordText("DiscoverBrowseShelf").field("topic", topic).field("sources", sources).take();
}

DiscoverBrowse DiscoverBrowse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "DiscoverBrowse");
    DiscoverBrowse browse;
    browse.topics = in.valueOr<QList<ContentTag>>("topics", {});
    browse.shelves = in.valueOr<QList<DiscoverBrowseShelf>>("shelves", {});
    browse.failedTopics = in.valueOr<QList<ContentTag>>("failedTopics", {});
    browse.newArrivals = in.valueOr<QList<ContentSource>>("newArrivals", {});
    browse.newArrivalsError = in.optional<QString>("newArrivalsError");
    browse.flatSources = in.valueOr<QList<ContentSource>>("flatSources", {});
    return browse;
}

json::Object DiscoverBrowse::toJson() const
{
    json::ObjectWriter out;
    out.set("topics", topics)
        .set("shelves", shelves)
        .set("failedTopics", failedTopics)
        .set("newArrivals", newArrivals)
        .set("newArrivalsError", newArrivalsError)
        .set("flatSources", flatSources);
    return out.take();
}

QString DiscoverBrowse::toString() const
{
    return RecordText("DiscoverBrowse")
        .field("topics", topics)
        .field("shelves", shelves)
        .field("failedTopics", failedTopics)
        .field("newArrivals", newArrivals)
        .field("newArrivalsError", newArrivalsError)
        .field("flatSources", flatSources)
        .take();
}

Category Category::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Category");
    Category category;
    category.code = in.required<QString>("code");
    category.translations = in.required<StringMap>("translations");
    return category;
}

json::Object Category::toJson() const
{
    json::ObjectWriter out;
    out.set("code", code).set("translations", translations);
    return out.take();
}

QString Category::toString() const
{
    return RecordText("Category").field("code", code).field("translations", translations).take();
}

VELMO_RECORD_HASH(DiscoverBrowseShelf)
VELMO_RECORD_HASH(DiscoverBrowse)
VELMO_RECORD_HASH(Category)

} // namespace velmo
