#include "model_test_support.h"
#include "shared/models/book/book_word_boundaries.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

using Ranges = QList<BookWordBoundaryRange>;

BookWordBoundaryRange word(qint64 start, qint64 end)
{
    return {start, end, QStringLiteral("word")};
}

} // namespace

TEST(BookWordBoundaries, RangesMustCoverEveryWordOnCharacterBoundaries)
{
    const struct
    {
        const char *name;
        QString text;
        Ranges ranges;
        bool valid;
    } cases[] = {
        {"empty text", QString(), {}, true},
        {"letters without ranges", QStringLiteral("abc"), {}, false},
        {"only separators", QStringLiteral(", ."), {}, true},
        {"two words", QStringLiteral("hello world"), {word(0, 5), word(6, 11)}, true},
        {"touching words", QStringLiteral("日本語です"), {word(0, 3), word(3, 5)}, true},
        {"backwards", QStringLiteral("hello world"), {word(6, 11), word(0, 5)}, false},
        {"overlapping by one unit",
         QStringLiteral("hello world x"),
         {word(0, 5), word(6, 11), word(10, 13)},
         false},
        {"another kind", QStringLiteral("hello"), {{0, 5, QStringLiteral("name")}}, false},
        {"punctuation alone",
         QStringLiteral("hi, you"),
         {word(0, 2), word(2, 3), word(4, 7)},
         false},
        {"word with its comma", QStringLiteral("hi, you"), {word(0, 3), word(4, 7)}, true},
        {"digit in a gap", QStringLiteral("ab 1 cd"), {word(0, 2), word(5, 7)}, false},
        {"letter in a gap", QStringLiteral("ab x cd"), {word(0, 2), word(5, 7)}, false},
        {"combining mark in a gap",
         QStringLiteral("ab \u0301 cd"),
         {word(0, 2), word(5, 7)},
         false},
        {"word left at the end", QStringLiteral("ab cd"), {word(0, 2)}, false},
        {"inside a character", QStringLiteral("e\u0301"), {word(0, 1)}, false},
        {"whole character", QStringLiteral("e\u0301"), {word(0, 2)}, true},
        {"split conjoining jamo", QStringLiteral("\u1100\u1161"), {word(0, 1), word(1, 2)}, false},
        {"whole syllable of jamo", QStringLiteral("\u1100\u1161"), {word(0, 2)}, true},
        {"after an emoji of two units", QStringLiteral("\U0001F600 word"), {word(3, 7)}, true},
        {"one unit into the emoji", QStringLiteral("\U0001F600 word"), {word(1, 7)}, false},
        {"end at the length", QStringLiteral("word"), {word(0, 4)}, true},
        {"end past the length", QStringLiteral("word"), {word(0, 5)}, false},
        {"empty range", QStringLiteral("a b"), {word(0, 1), word(2, 2), word(2, 3)}, false},
        {"negative start", QStringLiteral("ab"), {word(-1, 2)}, false},
        {"soft hyphen between words", QStringLiteral("co\u00ADop"), {word(0, 2), word(3, 5)}, true},
        {"variation selector and symbols",
         QStringLiteral("\u2764\uFE0F ok \u00A9"),
         {word(3, 5)},
         true},
        {"ending between a letter and its joiner",
         QStringLiteral("a\u200D b"),
         {word(0, 1), word(3, 4)},
         false},
        {"ending after the joiner", QStringLiteral("a\u200D b"), {word(0, 2), word(3, 4)}, true},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(validBookWordBoundaryRanges(entry.text, entry.ranges), entry.valid) << entry.name;
}

TEST(BookWordBoundaries, AnswerReadsAndWritesBackEqual)
{
    const char *const answer = R"({"language":"ja","revision":"ja-word-boundaries-v1","blocks":[
        {"id":"b-1","status":"ready","ranges":[{"start":0,"end":3,"kind":"word"},{"start":3,"end":5}],"reason":null},
        {"id":"b-2","status":"unsupported","ranges":null,"reason":"too long"}]})";
    const BookWordBoundariesResponse response = readJson<BookWordBoundariesResponse>(answer);
    ASSERT_EQ(response.blocks.size(), 2);
    EXPECT_EQ(response.blocks[0].ranges, (Ranges{word(0, 3), word(3, 5)}));
    EXPECT_TRUE(
        validBookWordBoundaryRanges(QStringLiteral("日本語です"), response.blocks[0].ranges));
    EXPECT_TRUE(response.blocks[1].ranges.isEmpty());
    EXPECT_EQ(BookWordBoundariesResponse::fromJson(json::Value(response.toJson())), response);
    EXPECT_EQ(writtenText(response.blocks[1]),
              QByteArray(R"({"id":"b-2","status":"unsupported","ranges":[],"reason":"too long"})"));

    // The stored form of one range.
    EXPECT_EQ(writtenText(word(3, 5)), QByteArray(R"({"start":3,"end":5,"kind":"word"})"));
    EXPECT_EQ(readJson<BookWordBoundaryRange>(R"({"start":3,"end":5})"), word(3, 5));
}

TEST(BookWordBoundaries, BadInputs)
{
    const char *const offset = "Invalid UTF-16 offset";
    expectEachFails({
        {"start written as 3.0", reading<BookWordBoundaryRange>(R"({"start":3.0,"end":5})"),
         Failure::format, offset},
        {"end with an exponent", reading<BookWordBoundaryRange>(R"({"start":3,"end":5e0})"),
         Failure::format, offset},
        {"start as text", reading<BookWordBoundaryRange>(R"({"start":"3","end":5})"),
         Failure::format, offset},
        {"end missing", reading<BookWordBoundaryRange>(R"({"start":3})"), Failure::format, offset},
        {"start null", reading<BookWordBoundaryRange>(R"({"start":null,"end":5})"), Failure::format,
         offset},
        {"start past 64 bits",
         reading<BookWordBoundaryRange>(R"({"start":18446744073709551615,"end":5})"),
         Failure::format, offset},
        {"kind a number", reading<BookWordBoundaryRange>(R"({"start":3,"end":5,"kind":1})"),
         Failure::type},
        {"answer without blocks",
         reading<BookWordBoundariesResponse>(R"({"language":"ja","revision":"r"})"),
         Failure::format, "Invalid word boundary blocks"},
        {"blocks an object",
         reading<BookWordBoundariesResponse>(R"({"language":"ja","revision":"r","blocks":{}})"),
         Failure::format, "Invalid word boundary blocks"},
        {"block not an object",
         reading<BookWordBoundariesResponse>(
             R"({"language":"ja","revision":"r","blocks":["b-1"]})"),
         Failure::format, "Invalid word boundary block"},
        {"ranges an object",
         reading<BookWordBoundaryBlock>(R"({"id":"b","status":"ready","ranges":{}})"),
         Failure::format, "Invalid word ranges"},
        {"range not an object",
         reading<BookWordBoundaryBlock>(R"({"id":"b","status":"ready","ranges":[[0,3]]})"),
         Failure::format, "Invalid word range"},
        {"bad range fails the answer",
         reading<BookWordBoundariesResponse>(
             R"({"language":"ja","revision":"r","blocks":[{"id":"b","status":"ready","ranges":[{"start":0,"end":1.5}]}]})"),
         Failure::format, offset},
        {"block without status", reading<BookWordBoundaryBlock>(R"({"id":"b"})"), Failure::type},
        {"answer without revision",
         reading<BookWordBoundariesResponse>(R"({"language":"ja","blocks":[]})"), Failure::type},
    });
}

TEST(BookWordBoundaries, TextHashIsTheSha256OfTheUtf8Text)
{
    EXPECT_EQ(bookWordBoundaryTextHash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(bookWordBoundaryTextHash(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));

    const QString precomposed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    const QString hash = bookWordBoundaryTextHash(precomposed);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch())
        << hash.toStdString();
    EXPECT_EQ(bookWordBoundaryTextHash(QStringLiteral("caf\u00E9")), hash);
    EXPECT_NE(bookWordBoundaryTextHash(decomposed), hash);
    EXPECT_NE(bookWordBoundaryTextHash(QStringLiteral(" abc")),
              bookWordBoundaryTextHash(QStringLiteral("abc")));
}
