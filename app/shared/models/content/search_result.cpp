#include "shared/models/content/search_result.h"

#include "core/utils/record_text.h"

#include <QHashFunctions>
#include <limits>

namespace velmo {

namespace {

// A hash of a JSON value that agrees with its equality: object members are combined without
// regard to their order, integers of either sign kind by their value.
size_t searchJsonHash(const json::Value &value, size_t seed);

size_t searchJsonObjectHash(const json::Object &object, size_t seed)
{
    size_t sum = 0;
    for (const auto &member : object) {
        const boost::json::string_view key = member.key();
        const size_t keyHash =
            ::qHash(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), seed);
        sum += searchJsonHash(member.value(), keyHash);
    }
    return ::qHash(static_cast<quint64>(sum), seed ^ 0x7b7du);
}

size_t searchJsonHash(const json::Value &value, size_t seed)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return ::qHash(0x6e756c6cu, seed);
    case boost::json::kind::bool_:
        return ::qHash(value.get_bool(), seed);
    case boost::json::kind::int64:
        return ::qHash(static_cast<qint64>(value.get_int64()), seed);
    case boost::json::kind::uint64: {
        const std::uint64_t number = value.get_uint64();
        return number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
                   ? ::qHash(static_cast<qint64>(number), seed)
                   : ::qHash(static_cast<quint64>(number), seed);
    }
    case boost::json::kind::double_:
        return ::qHash(value.get_double(), seed);
    case boost::json::kind::string: {
        const boost::json::string &text = value.get_string();
        return ::qHash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), seed);
    }
    case boost::json::kind::array: {
        size_t hash = seed ^ 0x5b5du;
        for (const json::Value &element : value.get_array())
            hash = searchJsonHash(element, hash * 31 + 1);
        return hash;
    }
    case boost::json::kind::object:
        return searchJsonObjectHash(value.get_object(), seed);
    }
    return seed;
}

} // namespace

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

size_t qHash(const SearchResultItem &item, size_t seed)
{
    return searchJsonObjectHash(item.data.object(), ::qHash(item.type, seed));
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

} // namespace velmo
