#pragma once

// An EPUB chapter as the reader draws it: the readable blocks (`EpubBlock`), the instrumented
// HTML with its blocks (`BaseChapterRenderModel`) and the ordered things to draw
// (`ChapterRenderDocument` with its `ChapterRenderItem`s), with the styles read from the
// markup; where a looked-up word stands (`BookWordContext`). In memory only, no JSON form.

#include "core/json/json_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace velmo {

enum class ChapterBlockTextAlign { left, center, right, justify };
const json::EnumCodec<ChapterBlockTextAlign> &chapterBlockTextAlignCodec();

enum class ChapterListKind { ordered, unordered };
const json::EnumCodec<ChapterListKind> &chapterListKindCodec();

// A text block's layout as read from its markup.
struct ChapterBlockStyle
{
    // Null when the markup sets none.
    std::optional<ChapterBlockTextAlign> textAlign;
    // The list holding the block's nearest list item; null outside list items.
    std::optional<ChapterListKind> listKind;
    // The item's number in an ordered list (start number plus position); null otherwise.
    std::optional<qint64> listOrdinal;
    // True outside list items; inside one, only for its first readable block.
    bool listMarkerVisible = true;
    // Enclosing lists, ordered or unordered.
    qint64 listDepth = 0;
    qint64 blockquoteDepth = 0;
    bool preserveWhitespace = false;

    bool operator==(const ChapterBlockStyle &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterBlockStyle &record, size_t seed = 0) noexcept;

// An image's size and alignment from its attributes and inline style. Percentages are
// fractions of the available width (a CSS percentage divided by 100).
struct ChapterImageStyle
{
    std::optional<double> widthPx;
    std::optional<double> heightPx;
    std::optional<double> widthPercent;
    std::optional<double> maxWidthPx;
    std::optional<double> maxWidthPercent;
    std::optional<ChapterBlockTextAlign> align;

    bool operator==(const ChapterImageStyle &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterImageStyle &record, size_t seed = 0) noexcept;

// One readable text block of a chapter; its key is also the element's "data-block-key".
struct EpubBlock
{
    QString blockKey;
    // Without ruby annotations, white space normalised for layout.
    QString text;
    QString chapterHref;
    // Among the chapter's readable blocks, from 0.
    qint64 blockIndex = 0;
    // Short hash of `text`.
    QString textHash;

    bool operator==(const EpubBlock &) const = default;
    QString toString() const;
};

size_t qHash(const EpubBlock &record, size_t seed = 0) noexcept;

// A text selection inside one block, at its offset in the block's text counted with all
// white space removed.
struct EpubBlockSelection
{
    EpubBlock block;
    qint64 nonWhitespaceOffset = 0;

    bool operator==(const EpubBlockSelection &) const = default;
};

size_t qHash(const EpubBlockSelection &record, size_t seed = 0) noexcept;

// A readable text block.
struct ChapterTextRenderItem
{
    // `blockByKey` of the document holds its block.
    QString blockKey;
    QString plainText;
    // The element's inner HTML, for inline formatting.
    QString inlineHtml;
    // Lower case; "p" when the element has none.
    QString tagName;
    QString chapterHref;
    ChapterBlockStyle blockStyle;

    bool operator==(const ChapterTextRenderItem &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterTextRenderItem &record, size_t seed = 0) noexcept;

// Markup drawn as HTML: a complex element (table, figure, aside, footnote) or a bare text run
// at the top of the body, escaped.
struct ChapterHtmlRenderItem
{
    QString html;
    QString chapterHref;

    bool operator==(const ChapterHtmlRenderItem &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterHtmlRenderItem &record, size_t seed = 0) noexcept;

struct ChapterImageRenderItem
{
    // Never empty.
    QString src;
    QString chapterHref;
    std::optional<QString> alt;
    ChapterImageStyle imageStyle;

    bool operator==(const ChapterImageRenderItem &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterImageRenderItem &record, size_t seed = 0) noexcept;

// Handlers for `ChapterRenderItem::maybeMap`; any may be left empty.
template<typename Result>
struct ChapterRenderItemHandlers
{
    std::function<Result(const ChapterTextRenderItem &)> textBlock = {};
    std::function<Result(const ChapterHtmlRenderItem &)> htmlBlock = {};
    std::function<Result(const ChapterImageRenderItem &)> imageBlock = {};
};

// One thing to draw: a text block, an HTML block or an image. Items of different kinds are
// never equal.
struct ChapterRenderItem
{
    std::variant<ChapterTextRenderItem, ChapterHtmlRenderItem, ChapterImageRenderItem> value;

    ChapterRenderItem(ChapterTextRenderItem item)
        : value(std::move(item))
    {}
    ChapterRenderItem(ChapterHtmlRenderItem item)
        : value(std::move(item))
    {}
    ChapterRenderItem(ChapterImageRenderItem item)
        : value(std::move(item))
    {}

    // Calls the handler of the item's kind and returns its result.
    template<typename TextBlock, typename HtmlBlock, typename ImageBlock,
             typename Result = std::common_type_t<
                 std::invoke_result_t<TextBlock, const ChapterTextRenderItem &>,
                 std::invoke_result_t<HtmlBlock, const ChapterHtmlRenderItem &>,
                 std::invoke_result_t<ImageBlock, const ChapterImageRenderItem &>>>
    Result map(TextBlock &&textBlock, HtmlBlock &&htmlBlock, ImageBlock &&imageBlock) const
    {
        if (const auto *text = std::get_if<ChapterTextRenderItem>(&value))
            return textBlock(*text);
        if (const auto *html = std::get_if<ChapterHtmlRenderItem>(&value))
            return htmlBlock(*html);
        return imageBlock(std::get<ChapterImageRenderItem>(value));
    }

    // Calls the handler of the item's kind when one was given, else `orElse`:
    //     item.maybeMap<bool>({.textBlock = [](const ChapterTextRenderItem &) { return true; }},
    //                         [] { return false; });
    template<typename Result>
    Result maybeMap(const ChapterRenderItemHandlers<Result> &handlers,
                    const std::function<Result()> &orElse) const
    {
        if (const auto *text = std::get_if<ChapterTextRenderItem>(&value);
            text && handlers.textBlock)
            return handlers.textBlock(*text);
        if (const auto *html = std::get_if<ChapterHtmlRenderItem>(&value);
            html && handlers.htmlBlock)
            return handlers.htmlBlock(*html);
        if (const auto *image = std::get_if<ChapterImageRenderItem>(&value);
            image && handlers.imageBlock)
            return handlers.imageBlock(*image);
        return orElse();
    }

    bool operator==(const ChapterRenderItem &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterRenderItem &record, size_t seed = 0) noexcept;

// A chapter, a section of one, or several chapters joined, ready to draw.
struct ChapterRenderDocument
{
    QString bookKey;
    // For joined chapters, the first one's.
    QString chapterHref;
    // In reading order.
    QList<ChapterRenderItem> items;
    QList<EpubBlock> blocks;
    QHash<QString, EpubBlock> blockByKey;
    // The instrumented HTML of the body; joined chapters one after the other.
    QString fallbackHtml;
    // Index of this document's first item among the whole chapter's items: 0 unless a section.
    qint64 sourceItemOffset = 0;
    // Index in `items` where each anchor begins: the chapter reference, "#" with an element's
    // id or name, and the block keys.
    QHash<QString, qint64> itemIndexByAnchor;

    // The key block translations are kept under: the chapter reference, and for a section
    // "<href>::reader-section:<offset>".
    QString translationChapterKey() const;

    bool operator==(const ChapterRenderDocument &) const = default;
    QString toString() const;
};

size_t qHash(const ChapterRenderDocument &record, size_t seed = 0) noexcept;

// A chapter's instrumented HTML (block keys set, image sources absolute) with its blocks.
struct BaseChapterRenderModel
{
    QString bookKey;
    QString chapterHref;
    QString baseHtml;
    QList<EpubBlock> blocks;
    QHash<QString, EpubBlock> blockByKey;

    bool operator==(const BaseChapterRenderModel &) const = default;
    QString toString() const;
};

size_t qHash(const BaseChapterRenderModel &record, size_t seed = 0) noexcept;

// Where a looked-up word stands in a book. Without a chapter the keys are empty; without a
// matching block the block key is empty, the index -1 and the block text the selection itself.
struct BookWordContext
{
    QString word;
    QString bookKey;
    QString chapterHref;
    QString blockKey;
    qint64 blockIndex = -1;
    QString blockText;

    bool operator==(const BookWordContext &) const = default;
    QString toString() const;
};

size_t qHash(const BookWordContext &record, size_t seed = 0) noexcept;

} // namespace velmo
