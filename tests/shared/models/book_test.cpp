#include "model_test_support.h"
#include "shared/models/book.h"
#include "shared/models/book/book_audio.h"
#include "shared/models/book/book_overview.h"
#include "shared/models/book/book_render.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

// The offline copy of a book's overview: the transcript with its book, two chapters and the
// saved position.
const char *const kOverview = R"({
  "transcript": {"id": 9100, "name": "The Little Prince", "type": "epub", "status": "SUCCEEDED",
                 "book": {"id": 77, "transcriptId": 9100, "title": "The Little Prince"}},
  "chapters": [
    {"id": 1, "transcriptId": 9100, "index": 0, "startTime": 0, "endTime": 412.5, "startSentenceId": 1,
     "endSentenceId": 58, "title": "I", "audioUrl": "books/77/ch1.opus", "audioDuration": 412.5,
     "status": "ready", "audioStatus": "done", "audioSubtitleUrl": "books/77/ch1.json",
     "audioGenerationConfig": {"voice": "ana", "speed": 0.9, "chunks": [1, 2]},
     "createdAt": "2025-02-01T00:00:00.000Z", "updatedAt": "2025-02-02T00:00:00.000Z"},
    {"id": 2, "transcriptId": 9100, "index": 1, "startTime": 412.5, "endTime": 900, "startSentenceId": 59,
     "endSentenceId": 120}
  ],
  "book": {"id": 77, "transcriptId": 9100, "title": "The Little Prince", "author": "A. de Saint-Exupéry",
           "publisher": null, "language": "fr", "isbn": "978-0156012195", "publishedAt": "1943",
           "wordCount": 120.7, "estimatedReadingMinutes": 95, "source": "web_article",
           "sourceRef": "https://articles.example.org/prince", "rawMeta": {"missingImages": 3, "site": "example"},
           "coverUrl": "covers/77.jpg", "epubStorageKey": "books/u-1/77.epub",
           "epubDeviceKey": "C:/Users/u/Books/prince.epub", "fileDeviceKey": null, "bookKey": "sha1:abc",
           "createdAt": "2025-02-01T00:00:00.000Z", "updatedAt": null},
  "progress": {"transcriptId": 9100, "bookLocalChapterHref": "text/ch3.xhtml", "bookLocalChapterIndex": 3,
               "bookLocalBlockKey": "b-17", "bookLocalBlockIndex": 17, "bookLocalScrollOffset": 1280.5,
               "bookProgress": 0.31, "lastPlayedAt": "2025-03-01T21:00:00.000Z"}
})";

ChapterBlockStyle plainStyle()
{
    return ChapterBlockStyle{std::nullopt, std::nullopt, std::nullopt, true, 0, 0, false};
}

ChapterTextRenderItem textItem(const char *key, const char *href = "text/ch3.xhtml")
{
    return ChapterTextRenderItem{QString::fromUtf8(key),   QStringLiteral("Hello."),
                                 QStringLiteral("Hello."), QStringLiteral("p"),
                                 QString::fromUtf8(href),  plainStyle()};
}

ChapterImageRenderItem imageItem()
{
    return ChapterImageRenderItem{QStringLiteral("images/rose.png"),
                                  QStringLiteral("text/ch3.xhtml"), std::nullopt,
                                  ChapterImageStyle{}};
}

} // namespace

TEST(Book, OverviewReadsAndWritesBackEqual)
{
    const BookOverview overview = readJson<BookOverview>(kOverview);
    EXPECT_EQ(overview.transcript.book->title, QStringLiteral("The Little Prince"));
    ASSERT_EQ(overview.chapters.size(), 2);
    EXPECT_EQ(overview.chapters[1].endTime, 900.0);
    EXPECT_EQ(overview.book->wordCount, 120);
    EXPECT_EQ(*overview.book->rawMeta->find("missingImages"), json::Value(3));
    EXPECT_EQ(overview.progress->bookLocalBlockKey, QStringLiteral("b-17"));

    const QByteArray written = writtenText(overview);
    const BookOverview again = BookOverview::fromJson(json::parse(written));
    EXPECT_EQ(again, overview);
    EXPECT_EQ(writtenText(again), written);
    EXPECT_TRUE(written.contains(R"("startTime":0.0)"));
    EXPECT_TRUE(written.contains(R"("rawMeta":{"missingImages":3,"site":"example"})"));

    // Metadata compares by content, whatever the order of its keys.
    TranscriptBook reordered = *overview.book;
    reordered.rawMeta =
        json::SharedObject(parseJson(R"({"site":"example","missingImages":3})").as_object());
    EXPECT_EQ(reordered, *overview.book);
    reordered.rawMeta =
        json::SharedObject(parseJson(R"({"site":"example","missingImages":4})").as_object());
    EXPECT_NE(reordered, *overview.book);

    const BookOverview noChapters =
        readJson<BookOverview>(R"({"transcript":{"id":1,"name":"a"},"chapters":[]})");
    EXPECT_TRUE(noChapters.chapters.isEmpty());
    EXPECT_FALSE(noChapters.book || noChapters.progress);
}

TEST(Book, ProgressAndVoiceWriteEveryKey)
{
    const BookProgress progress = readJson<BookProgress>(R"({"transcriptId":9100})");
    const json::Object written = progress.toJson();
    EXPECT_EQ(written.size(), 11u);
    int nulls = 0;
    for (const auto &member : written)
        nulls += member.value().is_null() ? 1 : 0;
    EXPECT_EQ(nulls, 10);

    const BookVoice voice = readJson<BookVoice>(
        R"({"voiceId":"fr-ana","gender":"female","label":"Ana","labelZh":"安娜","language":"fr","isPreferred":true})");
    EXPECT_FALSE(voice.traits.has_value());
    EXPECT_TRUE(voice.toJson().at("traits").is_null());
    const BookVoice withTraits = readJson<BookVoice>(
        R"({"voiceId":"fr-ana","gender":"female","label":"Ana","labelZh":"安娜","language":"fr","isPreferred":false,"sampleAudio":"s.mp3","traits":["warm","calm"]})");
    EXPECT_EQ(withTraits.traits, (QStringList{QStringLiteral("warm"), QStringLiteral("calm")}));
    EXPECT_EQ(BookVoice::fromJson(json::Value(withTraits.toJson())), withTraits);
    EXPECT_EQ(readJson<TranscriptBook>(R"({"id":1,"transcriptId":2,"title":""})").title, QString());
}

TEST(Book, BadInputs)
{
    expectEachFails({
        {"book without title", reading<TranscriptBook>(R"({"id":1,"transcriptId":2})"),
         Failure::type},
        {"word count as text",
         reading<TranscriptBook>(R"({"id":1,"transcriptId":2,"title":"a","wordCount":"120"})"),
         Failure::type},
        {"raw metadata a list",
         reading<TranscriptBook>(R"({"id":1,"transcriptId":2,"title":"a","rawMeta":[]})"),
         Failure::type},
        {"book date a number",
         reading<TranscriptBook>(R"({"id":1,"transcriptId":2,"title":"a","createdAt":20250101})"),
         Failure::type},
        {"book date not ISO 8601",
         reading<TranscriptBook>(R"({"id":1,"transcriptId":2,"title":"a","updatedAt":"soon"})"),
         Failure::format},
        {"book of a transcript without title",
         reading<Transcript>(R"({"id":1,"name":"a","book":{"id":1,"transcriptId":1}})"),
         Failure::type},
        {"overview without chapters",
         reading<BookOverview>(R"({"transcript":{"id":1,"name":"a"}})"), Failure::type},
        {"overview without transcript", reading<BookOverview>(R"({"chapters":[]})"), Failure::type},
        {"overview chapter not an object",
         reading<BookOverview>(R"({"transcript":{"id":1,"name":"a"},"chapters":[1]})"),
         Failure::type},
        {"chapter without end sentence",
         reading<BookOverview>(
             R"({"transcript":{"id":1,"name":"a"},"chapters":[{"id":1,"transcriptId":1,"index":0,"startTime":0,"endTime":1,"startSentenceId":1}]})"),
         Failure::type},
        {"progress without transcript id", reading<BookProgress>(R"({"bookProgress":0.5})"),
         Failure::type},
        {"voice without isPreferred",
         reading<BookVoice>(
             R"({"voiceId":"v","gender":"f","label":"a","labelZh":"b","language":"fr"})"),
         Failure::type},
        {"voice traits not texts",
         reading<BookVoice>(
             R"({"voiceId":"v","gender":"f","label":"a","labelZh":"b","language":"fr","isPreferred":true,"traits":[1]})"),
         Failure::type},
    });
}

TEST(ChapterRender, TranslationKeyOfWholeChaptersAndSections)
{
    ChapterRenderDocument document{QStringLiteral("sha1:abc"),
                                   QStringLiteral("text/ch3.xhtml"),
                                   {textItem("b-1")},
                                   {},
                                   {},
                                   QString(),
                                   0,
                                   {}};
    EXPECT_EQ(document.translationChapterKey(), QStringLiteral("text/ch3.xhtml"));
    document.sourceItemOffset = 42;
    EXPECT_EQ(document.translationChapterKey(),
              QStringLiteral("text/ch3.xhtml::reader-section:42"));
}

TEST(ChapterRender, MapCallsTheHandlerOfTheItemsKind)
{
    const QList<ChapterRenderItem> items{
        textItem("b-1"), ChapterHtmlRenderItem{QStringLiteral("<table/>"), QStringLiteral("c")},
        imageItem()};
    QStringList called;
    for (const ChapterRenderItem &item : items) {
        called += item.map(
            [](const ChapterTextRenderItem &text) -> QString {
                return QStringLiteral("text ") + text.blockKey;
            },
            [](const ChapterHtmlRenderItem &html) -> QString {
                return QStringLiteral("html ") + html.html;
            },
            [](const ChapterImageRenderItem &image) -> QString {
                return QStringLiteral("image ") + image.src;
            });
    }
    EXPECT_EQ(called, (QStringList{QStringLiteral("text b-1"), QStringLiteral("html <table/>"),
                                   QStringLiteral("image images/rose.png")}));

    QList<int> results;
    for (const ChapterRenderItem &item : items)
        results += item.maybeMap<int>(
            {.textBlock = [](const ChapterTextRenderItem &) { return 1; }}, [] { return 0; });
    EXPECT_EQ(results, (QList<int>{1, 0, 0}));
}

TEST(ChapterRender, EqualityAndTextForms)
{
    // Items of different kinds never compare equal, even with equal chapter references.
    EXPECT_NE(
        ChapterRenderItem(textItem("b-1", "c")),
        ChapterRenderItem(ChapterHtmlRenderItem{QStringLiteral("Hello."), QStringLiteral("c")}));
    ChapterTextRenderItem numbered = textItem("b-1");
    numbered.blockStyle.listKind = ChapterListKind::ordered;
    numbered.blockStyle.listOrdinal = 3;
    ChapterTextRenderItem renumbered = numbered;
    renumbered.blockStyle.listOrdinal = 4;
    EXPECT_NE(ChapterRenderItem(numbered), ChapterRenderItem(renumbered));

    const EpubBlock block{QStringLiteral("b-1"), QStringLiteral("Hello."),
                          QStringLiteral("text/ch3.xhtml"), 0, QStringLiteral("9f86")};
    const EpubBlock second{QStringLiteral("b-2"), QStringLiteral("World."),
                           QStringLiteral("text/ch3.xhtml"), 1, QStringLiteral("7c21")};
    ChapterRenderDocument document{QStringLiteral("sha1:abc"),
                                   QStringLiteral("text/ch3.xhtml"),
                                   {textItem("b-1"), imageItem()},
                                   {block, second},
                                   {},
                                   QStringLiteral("<p data-block-key=\"b-1\">Hello.</p>"),
                                   0,
                                   {}};
    document.blockByKey.insert(block.blockKey, block);
    document.blockByKey.insert(second.blockKey, second);
    document.itemIndexByAnchor.insert(QStringLiteral("text/ch3.xhtml"), 0);
    document.itemIndexByAnchor.insert(QStringLiteral("b-1"), 0);
    document.itemIndexByAnchor.insert(QStringLiteral("#rose"), 1);

    ChapterRenderDocument sameEntries = document;
    sameEntries.itemIndexByAnchor.clear();
    sameEntries.itemIndexByAnchor.insert(QStringLiteral("#rose"), 1);
    sameEntries.itemIndexByAnchor.insert(QStringLiteral("b-1"), 0);
    sameEntries.itemIndexByAnchor.insert(QStringLiteral("text/ch3.xhtml"), 0);
    EXPECT_EQ(sameEntries, document);

    ChapterRenderDocument section = document;
    section.sourceItemOffset = 7;
    EXPECT_NE(section, document);
    ChapterRenderDocument reordered = document;
    reordered.items = {document.items[1], document.items[0]};
    EXPECT_NE(reordered, document);

    EXPECT_EQ(plainStyle().toString(),
              QStringLiteral("ChapterBlockStyle(textAlign: null, listKind: null, listOrdinal: "
                             "null, listMarkerVisible: true, "
                             "listDepth: 0, blockquoteDepth: 0, preserveWhitespace: false)"));
    ChapterImageStyle centered;
    centered.align = ChapterBlockTextAlign::center;
    EXPECT_TRUE(
        ChapterRenderItem(ChapterImageRenderItem{QStringLiteral("a.png"), QStringLiteral("c"),
                                                 std::nullopt, centered})
            .toString()
            .startsWith(QStringLiteral(
                "ChapterRenderItem.imageBlock(src: a.png, chapterHref: c, alt: null, imageStyle: "
                "ChapterImageStyle(widthPx: null")));
    EXPECT_TRUE(document.toString().contains(
        QStringLiteral("itemIndexByAnchor: {#rose: 1, b-1: 0, text/ch3.xhtml: 0}")));

    // The word detail replaces the word and keeps where it stood, an unplaced word included.
    const BookWordContext unplaced{QStringLiteral("rose"),    QString(), QString(), QString(), -1,
                                   QStringLiteral("the rose")};
    BookWordContext lookedUp = unplaced;
    lookedUp.word = QStringLiteral("Rose");
    EXPECT_EQ(lookedUp.blockIndex, -1);
    EXPECT_TRUE(lookedUp.blockKey.isEmpty() && lookedUp.bookKey.isEmpty());
    EXPECT_NE(lookedUp, unplaced);
}
