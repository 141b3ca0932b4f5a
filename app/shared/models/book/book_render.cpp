#include "shared/models/book/book_render.h"

#include "core/utils/record_text.h"

#include "core/utils/record_hash.h"
#include <algorithm>

namespace velmo {

namespace {

// "{a: 1, b: 2}" with the keys sorted, so equal maps print alike.
template<typename T>
QString renderMapText(const QHash<QString, T> &map)
{
    QStringList keys = map.keys();
    std::sort(keys.begin(), keys.end());
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            text += QLatin1String(", ");
        text += keys.at(i) + QLatin1String(": ");
        appendDebug(text, map.value(keys.at(i)));
    }
    return text + QLatin1Char('}');
}

} // namespace

const json::EnumCodec<ChapterBlockTextAlign> &chapterBlockTextAlignCodec()
{
    static const json::EnumCodec<ChapterBlockTextAlign> codec(
        "ChapterBlockTextAlign", {
                                     {ChapterBlockTextAlign::left, "left", "left"},
                                     {ChapterBlockTextAlign::center, "center", "center"},
                                     {ChapterBlockTextAlign::right, "right", "right"},
                                     {ChapterBlockTextAlign::justify, "justify", "justify"},
                                 });
    return codec;
}

const json::EnumCodec<ChapterListKind> &chapterListKindCodec()
{
    static const json::EnumCodec<ChapterListKind> codec(
        "ChapterListKind", {
                               {ChapterListKind::ordered, "ordered", "ordered"},
                               {ChapterListKind::unordered, "unordered", "unordered"},
                           });
    return codec;
}

QString ChapterBlockStyle::toString() const
{
    return RecordText("ChapterBlockStyle")
        .field("textAlign", textAlign, chapterBlockTextAlignCodec())
        .field("listKind", listKind, chapterListKindCodec())
        .field("listOrdinal", listOrdinal)
        .field("listMarkerVisible", listMarkerVisible)
        .field("listDepth", listDepth)
        .field("blockquoteDepth", blockquoteDepth)
        .field("preserveWhitespace", preserveWhitespace)
        .take();
}

QString ChapterImageStyle::toString() const
{
    return RecordText("ChapterImageStyle")
        .field("widthPx", widthPx)
        .field("heightPx", heightPx)
        .field("widthPercent", widthPercent)
        .field("maxWidthPx", maxWidthPx)
        .field("maxWidthPercent", maxWidthPercent)
        .field("align", align, chapterBlockTextAlignCodec())
        .take();
}

QString EpubBlock::toString() const
{
    return RecordText("EpubBlock")
        .field("blockKey", blockKey)
        .field("text", text)
        .field("chapterHref", chapterHref)
        .field("blockIndex", blockIndex)
        .field("textHash", textHash)
        .take();
}

QString ChapterTextRenderItem::toString() const
{
    return RecordText("ChapterRenderItem.textBlock")
        .field("blockKey", blockKey)
        .field("plainText", plainText)
        .field("inlineHtml", inlineHtml)
        .field("tagName", tagName)
        .field("chapterHref", chapterHref)
        .field("blockStyle", blockStyle)
        .take();
}

QString ChapterHtmlRenderItem::toString() const
{
    return RecordText("ChapterRenderItem.htmlBlock")
        .field("html", html)
        .field("chapterHref", chapterHref)
        .take();
}

QString ChapterImageRenderItem::toString() const
{
    return RecordText("ChapterRenderItem.imageBlock")
        .field("src", src)
        .field("chapterHref", chapterHref)
        .field("alt", alt)
        .field("imageStyle", imageStyle)
        .take();
}

QString ChapterRenderItem::toString() const
{
    return std::visit([](const auto &item) { return item.toString(); }, value);
}

QString ChapterRenderDocument::translationChapterKey() const
{
    if (sourceItemOffset == 0)
        return chapterHref;
    return chapterHref + QLatin1String("::reader-section:") + QString::number(sourceItemOffset);
}

QString ChapterRenderDocument::toString() const
{
    return RecordText("ChapterRenderDocument")
        .field("bookKey", bookKey)
        .field("chapterHref", chapterHref)
        .field("items", items)
        .field("blocks", blocks)
        .field("blockByKey", renderMapText(blockByKey))
        .field("fallbackHtml", fallbackHtml)
        .field("sourceItemOffset", sourceItemOffset)
        .field("itemIndexByAnchor", renderMapText(itemIndexByAnchor))
        .take();
}

QString BaseChapterRenderModel::toString() const
{
    return RecordText("BaseChapterRenderModel")
        .field("bookKey", bookKey)
        .field("chapterHref", chapterHref)
        .field("baseHtml", baseHtml)
        .field("blocks", blocks)
        .field("blockByKey", renderMapText(blockByKey))
        .take();
}

QString BookWordContext::toString() const
{
    return RecordText("BookWordContext")
        .field("word", word)
        .field("bookKey", bookKey)
        .field("chapterHref", chapterHref)
        .field("blockKey", blockKey)
        .field("blockIndex", blockIndex)
        .field("blockText", blockText)
        .take();
}

VELMO_RECORD_HASH(ChapterBlockStyle)
VELMO_RECORD_HASH(ChapterImageStyle)
VELMO_RECORD_HASH(EpubBlock)
VELMO_RECORD_HASH(EpubBlockSelection)
VELMO_RECORD_HASH(ChapterTextRenderItem)
VELMO_RECORD_HASH(ChapterHtmlRenderItem)
VELMO_RECORD_HASH(ChapterImageRenderItem)
size_t qHash(const ChapterRenderItem &record, size_t seed) noexcept
{
    return hashValue(record.value, seed);
}
VELMO_RECORD_HASH(ChapterRenderDocument)
VELMO_RECORD_HASH(BaseChapterRenderModel)
VELMO_RECORD_HASH(BookWordContext)

} // namespace velmo
