#include "shared/models/book/book_overview.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

BookOverview BookOverview::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookOverview");
    BookOverview overview;
    overview.transcript = in.required<Transcript>("transcript");
    overview.chapters = in.required<QList<BookChapter>>("chapters");
    overview.book = in.optional<TranscriptBook>("book");
    overview.progress = in.optional<BookProgress>("progress");
    return overview;
}

json::Object BookOverview::toJson() const
{
    json::ObjectWriter out;
    out.set("transcript", transcript)
        .set("chapters", chapters)
        .set("book", book)
        .set("progress", progress);
    return out.take();
}

QString BookOverview::toString() const
{
    return RecordText("BookOverview")
        .field("transcript", transcript)
        .field("chapters", chapters)
        .field("book", book)
        .field("progress", progress)
        .take();
}

VELMO_RECORD_HASH(BookOverview)

} // namespace velmo
