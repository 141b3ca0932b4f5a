#include "shared/models/book.h"

#include "shared/models/record_text.h"

namespace velmo {

TranscriptBook TranscriptBook::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptBook");
    TranscriptBook book;
    book.source = in.optional<QString>("source");
    book.members = json::SharedObject(in.object());
    return book;
}

json::Object TranscriptBook::toJson() const
{
    json::Object out = members.object();
    out["source"] = json::toValue(source);
    return out;
}

QString TranscriptBook::toString() const
{
    return RecordText("TranscriptBook").field("source", source).take();
}

} // namespace velmo
