#include "shared/models/content/search_result.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"

namespace velmo {

SearchResultItem SearchResultItem::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SearchResultItem");
    SearchResultItem item;
    item.type = in.required<QString>("type");
    item.data = in.required<json::SharedObject>("data");
    return item;
}

json::Object SearchResultItem::toJson() const
{
    json::ObjectWriter out;
    out.set("type", type).set("data", data);
    return out.take();
}

QString SearchResultItem::toString() const
{
    return RecordText("SearchResultItem").field("type", type).field("data", data).take();
}

SearchResponse SearchResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SearchResponse");
    SearchResponse response;
    response.results = in.required<QList<SearchResultItem>>("results");
    response.totalContentSources = in.required<qint64>("totalContentSources");
    response.totalTranscripts = in.required<qint64>("totalTranscripts");
    return response;
}

json::Object SearchResponse::toJson() const
{
    json::ObjectWriter out;
    out.set("results", results)
        .set("totalContentSources", totalContentSources)
        .set("totalTranscripts", totalTranscripts);
    return out.take();
}

QString SearchResponse::toString() const
{
    return RecordText("SearchResponse")
        .field("results", results)
        .field("totalContentSources", totalContentSources)
        .field("totalTranscripts", totalTranscripts)
        .take();
}

VELMO_RECORD_HASH(SearchResultItem)
VELMO_RECORD_HASH(SearchResponse)

} // namespace velmo
