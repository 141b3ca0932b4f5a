#pragma once

// Where the words of a book block's text lie, as the server answers a word-boundary request for
// a chapter's blocks, and the check that a block's ranges fit its text before they are used or
// stored. Offsets count UTF-16 code units.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace velmo {

// One word of a block's text. `start` and `end` must be JSON integers: a missing value, a
// fraction or an exponent ("3.0", "3e0") throws json::FormatError "Invalid UTF-16 offset".
struct BookWordBoundaryRange
{
    qint64 start = 0;
    // Just past the word's last code unit.
    qint64 end = 0;
    // Only "word" ranges are valid.
    QString kind = QStringLiteral("word");

    bool operator==(const BookWordBoundaryRange &) const = default;
    static BookWordBoundaryRange fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookWordBoundaryRange &record, size_t seed = 0) noexcept;

// The answer for one block. A "ranges" that is not a list throws json::FormatError "Invalid
// word ranges", an element that is not an object "Invalid word range"; missing or null reads as
// no ranges.
struct BookWordBoundaryBlock
{
    // The id the block's text was sent under.
    QString id;
    // "ready" when `ranges` holds the block's words.
    QString status;
    // In text order.
    QList<BookWordBoundaryRange> ranges;
    // Why the block is not ready.
    std::optional<QString> reason;

    bool operator==(const BookWordBoundaryBlock &) const = default;
    static BookWordBoundaryBlock fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookWordBoundaryBlock &record, size_t seed = 0) noexcept;

// The answer to one request. A "blocks" that is missing, null or not a list throws
// json::FormatError "Invalid word boundary blocks", an element that is not an object "Invalid
// word boundary block".
struct BookWordBoundariesResponse
{
    QString language;
    // The revision of the server's segmentation ("ja-word-boundaries-v1").
    QString revision;
    // One per block of the request.
    QList<BookWordBoundaryBlock> blocks;

    bool operator==(const BookWordBoundariesResponse &) const = default;
    static BookWordBoundariesResponse fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookWordBoundariesResponse &record, size_t seed = 0) noexcept;

// Whether the ranges, in the given order, are exactly the words of `text`: each a "word" range
// that starts at or after the previous one's end, begins and ends on user-perceived character
// boundaries and holds a letter or number, with only separators (white space, punctuation,
// symbols, format characters, variation selectors) between, before and after them. Never
// filters, reorders or repairs ranges. Linear in the text and the ranges.
bool validBookWordBoundaryRanges(QStringView text, const QList<BookWordBoundaryRange> &ranges);

// The SHA-256 of the text's UTF-8 bytes (not trimmed, folded or normalised) as 64 lower-case
// hexadecimal digits: the key of a block's ranges in memory and on disk.
QString bookWordBoundaryTextHash(QStringView text);

} // namespace velmo
