#include "shared/models/book/book_word_boundaries.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <QCryptographicHash>
#include <limits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <vector>

namespace velmo {

namespace {

qint64 readWordOffset(const json::ObjectReader &in, std::string_view key)
{
    const json::Value *value = in.find(key);
    // A JSON integer only: 3.0 and 3e0 are numbers with a fraction or an exponent.
    if (!value || !json::isInteger(*value))
        throw json::FormatError("Invalid UTF-16 offset");
    if (value->is_uint64() &&
        value->get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        throw json::FormatError("Invalid UTF-16 offset");
    return value->is_int64() ? value->get_int64() : static_cast<qint64>(value->get_uint64());
}

// Reads a list of objects; anything else fails with `listError` or, for an element,
// `elementError`.
template<typename T>
QList<T> readWordObjectList(const json::Value &value, const char *listError,
                            const char *elementError)
{
    if (!value.is_array())
        throw json::FormatError(listError);
    QList<T> list;
    list.reserve(static_cast<qsizetype>(value.get_array().size()));
    for (const json::Value &element : value.get_array()) {
        if (!element.is_object())
            throw json::FormatError(elementError);
        list.append(T::fromJson(element));
    }
    return list;
}

// White space, punctuation, symbols, format characters and variation selectors.
bool isWordSeparator(UChar32 character)
{
    if (u_isUWhiteSpace(character))
        return true;
    if ((character >= 0xFE00 && character <= 0xFE0F) ||
        (character >= 0xE0100 && character <= 0xE01EF))
        return true;
    return (U_GET_GC_MASK(character) & (U_GC_P_MASK | U_GC_S_MASK | U_GC_CF_MASK)) != 0;
}

bool isLetterOrNumber(UChar32 character)
{
    return (U_GET_GC_MASK(character) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The code points of text[begin, end); both ends lie on character boundaries.
template<typename Test>
bool everyCodePoint(const UChar *text, int32_t begin, int32_t end, Test test)
{
    int32_t offset = begin;
    while (offset < end) {
        UChar32 character;
        U16_NEXT(text, offset, end, character);
        if (!test(character))
            return false;
    }
    return true;
}

bool onlySeparators(const UChar *text, int32_t begin, int32_t end)
{
    return everyCodePoint(text, begin, end, isWordSeparator);
}

bool holdsLetterOrNumber(const UChar *text, int32_t begin, int32_t end)
{
    return !everyCodePoint(text, begin, end,
                           [](UChar32 character) { return !isLetterOrNumber(character); });
}

// The boundaries of the text's extended grapheme clusters, 0 and the length included; empty
// when the segmentation is not available.
std::vector<bool> graphemeBoundaries(const UChar *text, int32_t length)
{
    // One iterator per thread: creating one is costly and an iterator is not shared safely.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            iterator.reset();
            return {};
        }
    }
    UText *utext = utext_openUChars(nullptr, text, length, &status);
    iterator->setText(utext, status);
    utext_close(utext);
    if (U_FAILURE(status))
        return {};

    std::vector<bool> boundaries(static_cast<size_t>(length) + 1, false);
    for (int32_t offset = iterator->first(); offset != icu::BreakIterator::DONE;
         offset = iterator->next())
        boundaries[static_cast<size_t>(offset)] = true;
    return boundaries;
}

} // namespace

BookWordBoundaryRange BookWordBoundaryRange::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookWordBoundaryRange");
    BookWordBoundaryRange range;
    range.start = readWordOffset(in, "start");
    range.end = readWordOffset(in, "end");
    range.kind = in.valueOr<QString>("kind", QStringLiteral("word"));
    return range;
}

json::Object BookWordBoundaryRange::toJson() const
{
    json::ObjectWriter out;
    out.set("start", start).set("end", end).set("kind", kind);
    return out.take();
}

QString BookWordBoundaryRange::toString() const
{
    return RecordText("BookWordBoundaryRange")
        .field("start", start)
        .field("end", end)
        .field("kind", kind)
        .take();
}

BookWordBoundaryBlock BookWordBoundaryBlock::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookWordBoundaryBlock");
    BookWordBoundaryBlock block;
    block.id = in.required<QString>("id");
    block.status = in.required<QString>("status");
    if (const json::Value *ranges = in.find("ranges"))
        block.ranges = readWordObjectList<BookWordBoundaryRange>(*ranges, "Invalid word ranges",
                                                                 "Invalid word range");
    block.reason = in.optional<QString>("reason");
    return block;
}

json::Object BookWordBoundaryBlock::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id).set("status", status).set("ranges", ranges).set("reason", reason);
    return out.take();
}

QString BookWordBoundaryBlock::toString() const
{
    return RecordText("BookWordBoundaryBlock")
        .field("id", id)
        .field("status", status)
        .field("ranges", ranges)
        .field("reason", reason)
        .take();
}

BookWordBoundariesResponse BookWordBoundariesResponse::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BookWordBoundariesResponse");
    BookWordBoundariesResponse response;
    response.language = in.required<QString>("language");
    response.revision = in.required<QString>("revision");
    const json::Value *blocks = in.find("blocks");
    if (!blocks)
        throw json::FormatError("Invalid word boundary blocks");
    response.blocks = readWordObjectList<BookWordBoundaryBlock>(
        *blocks, "Invalid word boundary blocks", "Invalid word boundary block");
    return response;
}

json::Object BookWordBoundariesResponse::toJson() const
{
    json::ObjectWriter out;
    out.set("language", language).set("revision", revision).set("blocks", blocks);
    return out.take();
}

QString BookWordBoundariesResponse::toString() const
{
    return RecordText("BookWordBoundariesResponse")
        .field("language", language)
        .field("revision", revision)
        .field("blocks", blocks)
        .take();
}

bool validBookWordBoundaryRanges(QStringView text, const QList<BookWordBoundaryRange> &ranges)
{
    if (text.size() > std::numeric_limits<int32_t>::max() - 1)
        return false;
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    const std::vector<bool> boundaries = graphemeBoundaries(units, length);
    if (boundaries.empty())
        return false;

    const QString wordKind = QStringLiteral("word");
    qint64 cursor = 0;
    for (const BookWordBoundaryRange &range : ranges) {
        if (range.kind != wordKind)
            return false;
        // Ranges may touch but neither overlap nor go backwards.
        if (range.start < cursor)
            return false;
        if (range.start >= range.end || range.end > length)
            return false;
        const auto start = static_cast<int32_t>(range.start);
        const auto end = static_cast<int32_t>(range.end);
        if (!boundaries[static_cast<size_t>(start)] || !boundaries[static_cast<size_t>(end)])
            return false;
        if (!holdsLetterOrNumber(units, start, end))
            return false;
        if (!onlySeparators(units, static_cast<int32_t>(cursor), start))
            return false;
        cursor = end;
    }
    return onlySeparators(units, static_cast<int32_t>(cursor), length);
}

QString bookWordBoundaryTextHash(QStringView text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

VELMO_RECORD_HASH(BookWordBoundaryRange)
VELMO_RECORD_HASH(BookWordBoundaryBlock)
VELMO_RECORD_HASH(BookWordBoundariesResponse)

} // namespace velmo
