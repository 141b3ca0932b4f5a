// Word tokens, part-of-speech and word-form labels, German headwords, highlight segments, clock
// texts of durations, the natural name order and random ids.

#include "core/utils/duration_text.h"
#include "core/utils/hex_colour.h"
#include "core/utils/natural_compare.h"
#include "core/utils/uid.h"
#include "core/utils/word_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace velmo::text_utils_test {
namespace {

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

TEST(WordTextTest, MatchTokenDropsOneRunOfPunctuationAtEachEnd)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  Hello, ", "hello"}, {"¿Qué?", "qué"},     {"(rock'n'roll)", "rock'n'roll"},
        {"«Straße»", "straße"}, {"“引号”。", "引号"}, {"...", ""},
        {"— word —", " word "}, {"$100", "$100"},     {"", ""},
        {"don't", "don't"},     {"ÉCOLE!!", "école"},
    };
    for (const auto &[input, token] : cases)
        EXPECT_EQ(normalizeWordBookMatchToken(text(input)), text(token)) << input;
}

TEST(WordTextTest, PunctuationOrNumberIsDigitsOnlyOrPunctuationAndSymbolsOnly)
{
    const std::pair<const char *, bool> cases[] = {
        {"2024", true}, {"。", true}, {"...!?", true}, {"$+€", true},
        {"😀", true},   {"", false},  {"12.5", false}, {"١٢", false},
        {"a1", false},  {" ", false}, {"12\n", false}, {"，a", false},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(isPunctuationOrNumber(text(input)), expected) << input;
}

TEST(WordTextTest, SplitsTextIntoMatchAndNonMatchSegments)
{
    using S = TextSegment;
    EXPECT_EQ(splitTextByMatches(QStringLiteral(" the "), QStringLiteral("The cat saw the THE")),
              (QList<S>{{QStringLiteral("The"), true},
                        {QStringLiteral(" cat saw "), false},
                        {QStringLiteral("the"), true},
                        {QStringLiteral(" "), false},
                        {QStringLiteral("THE"), true}}));
    EXPECT_EQ(splitTextByMatches(QStringLiteral("aa"), QStringLiteral("aaa")),
              (QList<S>{{QStringLiteral("aa"), true}, {QStringLiteral("a"), false}}));
    EXPECT_EQ(splitTextByMatches(QStringLiteral("  "), QStringLiteral("text")),
              (QList<S>{{QStringLiteral("text"), false}}));
    EXPECT_EQ(splitTextByMatches(QStringLiteral("x"), QStringLiteral("text")),
              (QList<S>{{QStringLiteral("te"), false},
                        {QStringLiteral("x"), true},
                        {QStringLiteral("t"), false}}));
    EXPECT_EQ(splitTextByMatches(QStringLiteral("q"), QStringLiteral("none")),
              (QList<S>{{QStringLiteral("none"), false}}));
    EXPECT_TRUE(splitTextByMatches(QStringLiteral("q"), QString()).isEmpty());
}

TEST(WordTextTest, QueriesMatchWholeWordsAtTheirLetterEnds)
{
    using S = TextSegment;
    const auto split = [](const char *text, QStringList queries) {
        return splitTextByQueries(QString::fromUtf8(text), queries);
    };
    EXPECT_EQ(split("Art: start, artist, ART.", {QStringLiteral("art")}),
              (QList<S>{{QStringLiteral("Art"), true},
                        {QStringLiteral(": start, artist, "), false},
                        {QStringLiteral("ART"), true},
                        {QStringLiteral("."), false}}));
    // A query that begins or ends with no letter matches inside words on that side.
    EXPECT_EQ(split("re-do redo", {QStringLiteral("-do")}),
              (QList<S>{{QStringLiteral("re"), false},
                        {QStringLiteral("-do"), true},
                        {QStringLiteral(" redo"), false}}));
    // The longest query wins where two start together; alternates are matched too.
    EXPECT_EQ(split("New York is new",
                    {QStringLiteral("new"), QStringLiteral(" new york "), QStringLiteral("is")}),
              (QList<S>{{QStringLiteral("New York"), true},
                        {QStringLiteral(" "), false},
                        {QStringLiteral("is"), true},
                        {QStringLiteral(" "), false},
                        {QStringLiteral("new"), true}}));
    // Scripts written without spaces have no word ends to respect.
    EXPECT_EQ(split("我看书看书了", {QStringLiteral("看书")}),
              (QList<S>{{QStringLiteral("我"), false},
                        {QStringLiteral("看书"), true},
                        {QStringLiteral("看书"), true},
                        {QStringLiteral("了"), false}}));
    EXPECT_EQ(split("ภาษาไทย", {QStringLiteral("ไทย")}),
              (QList<S>{{QStringLiteral("ภาษา"), false}, {QStringLiteral("ไทย"), true}}));
    EXPECT_EQ(split("text", {QString(), QStringLiteral("  ")}),
              (QList<S>{{QStringLiteral("text"), false}}));
    EXPECT_TRUE(split("", {QStringLiteral("a")}).isEmpty());
}

TEST(WordTextTest, PartOfSpeechBandMetricsFollowTheFontSize)
{
    const std::tuple<double, double, double> cases[] = {
        {16, 1.5, 7},
        {40, 2.4, 8},
        {100, 3, 8},
        {8, 1.5, 4},
        {0, 1.5, 4},
        {-5, 1.5, 4},
        {std::nan(""), 1.5, 6.125},
        {INFINITY, 1.5, 6.125},
    };
    for (const auto &[size, gap, height] : cases) {
        const PosTagBandMetrics metrics = posTagBandMetrics(size);
        EXPECT_DOUBLE_EQ(metrics.gap, gap) << size;
        EXPECT_DOUBLE_EQ(metrics.height, height) << size;
    }
}

TEST(HexColourTest, SixOrEightHexadecimalDigits)
{
    EXPECT_EQ(argbFromHex(QStringLiteral("#1a2B3c")), 0xFF1A2B3Cu);
    EXPECT_EQ(argbFromHex(QStringLiteral("#801A2B3C")), 0x801A2B3Cu);
    EXPECT_EQ(argbFromHex(QStringLiteral("#00000000")), 0u);
    for (const char *bad :
         {"", "#", "1a2b3c", "#1a2b3", "#1a2b3c4", "#1a2b3c4d5", "#1a2b3g", " #1a2b3c"})
        EXPECT_THROW(argbFromHex(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}

QString posLabel(PosTag tag)
{
    switch (tag) {
    case PosTag::noun:
        return QStringLiteral("Noun");
    case PosTag::verb:
        return QStringLiteral("Verb");
    case PosTag::adjective:
        return QStringLiteral("Adjective");
    case PosTag::adverb:
        return QStringLiteral("Adverb");
    case PosTag::other:
        return QStringLiteral("Other");
    case PosTag::particle:
        return QStringLiteral("Particle");
    case PosTag::phrase:
        return QStringLiteral("Phrase");
    }
    return QString();
}

TEST(WordTextTest, PartOfSpeechTagsAreLabelledItemByItem)
{
    const std::pair<std::optional<QString>, const char *> cases[] = {
        {std::nullopt, ""},
        {QStringLiteral("   "), ""},
        {QStringLiteral(" N. "), "Noun"},
        {QStringLiteral("v"), "Verb"},
        {QStringLiteral("ADJECTIVE"), "Adjective"},
        {QStringLiteral("adv."), "Adverb"},
        {QStringLiteral("part."), "Particle"},
        {QStringLiteral("phr"), "Phrase"},
        {QStringLiteral("other"), "Other"},
        {QStringLiteral(" interjection "), "interjection"},
        {QStringLiteral("noun, verb,, pron "), "Noun、Verb、pron"},
        {QStringLiteral(",,"), ""},
    };
    for (const auto &[tag, label] : cases)
        EXPECT_EQ(localizePosTag(tag, posLabel), text(label))
            << tag.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(WordTextTest, WordFormKindsKeepTheKnownOnesInOrder)
{
    const auto label = [](WordFormKind kind) { return QString::number(static_cast<int>(kind)); };
    EXPECT_EQ(localizeWordFormKinds({QStringLiteral(" Past "), QStringLiteral("dual"),
                                     QStringLiteral("THIRD_PERSON"), QStringLiteral("superlative")},
                                    label),
              QStringLiteral("2/1/7"));
    EXPECT_EQ(localizeWordFormKinds({QStringLiteral("lemma"), QStringLiteral("past_participle"),
                                     QStringLiteral("gerund"), QStringLiteral("plural"),
                                     QStringLiteral("comparative")},
                                    label),
              QStringLiteral("0/3/4/5/6"));
    EXPECT_EQ(localizeWordFormKinds({QStringLiteral("dual"), QStringLiteral("")}, label),
              std::nullopt);
    EXPECT_EQ(localizeWordFormKinds({}, label), std::nullopt);
}

TEST(WordTextTest, GermanHeadwordCarriesTheArticleOfTheGender)
{
    const auto headword = [](const char *gender, const char *lemma, const char *word) {
        const auto optional = [](const char *value) {
            return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
        };
        return germanGenderedHeadword(optional(gender), optional(lemma), optional(word));
    };
    EXPECT_EQ(headword("masculine", " Hund ", "Hunde"), QStringLiteral("der Hund"));
    EXPECT_EQ(headword(" F ", nullptr, " Katze "), QStringLiteral("die Katze"));
    EXPECT_EQ(headword("neut.", "  ", "Haus"), QStringLiteral("das Haus"));
    EXPECT_EQ(headword("Neutrum", "Kind", nullptr), QStringLiteral("das Kind"));
    EXPECT_EQ(headword("plural", "Leute", "Leute"), std::nullopt);
    EXPECT_EQ(headword(nullptr, "Hund", "Hund"), std::nullopt);
    EXPECT_EQ(headword("m", " ", " "), std::nullopt);
}

TEST(DurationTextTest, ClockTextOfADuration)
{
    const std::pair<std::chrono::microseconds, const char *> cases[] = {
        {-1us, "00:00"},
        {0s, "00:00"},
        {999ms, "00:00"},
        {65s, "01:05"},
        {59min + 59s + 999ms, "59:59"},
        {1h, "01:00:00"},
        {1h + 2min + 3s, "01:02:03"},
        {25h, "25:00:00"},
        {100h + 1s, "100:00:01"},
    };
    for (const auto &[duration, expected] : cases)
        EXPECT_EQ(toHHMMSS(duration), text(expected)) << duration.count();
}

TEST(DurationTextTest, MinutesRoundUp)
{
    const std::pair<qint64, qint64> cases[] = {{-5, 0}, {0, 0},  {1, 1},    {59, 1},
                                               {60, 1}, {61, 2}, {3600, 60}};
    for (const auto &[seconds, minutes] : cases)
        EXPECT_EQ(minutesRoundedUp(seconds), minutes) << seconds;
}

TEST(NaturalCompareTest, OrdersNamesByTextAndNumberRuns)
{
    // Each name sorts before the next one.
    const char *ordered[] = {"",
                             "2",
                             "10",
                             "a",
                             "A1",
                             "a2",
                             "a2b",
                             "a10",
                             "Lesson 2",
                             "lesson 10",
                             "lesson 10 part 1",
                             "Lesson 10b",
                             "x00000000000000000000099",
                             "x100000000000000000000"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        for (size_t j = i + 1; j < std::size(ordered); ++j) {
            EXPECT_LT(compareAlphaNatural(text(ordered[i]), text(ordered[j])), 0)
                << ordered[i] << " < " << ordered[j];
            EXPECT_GT(compareAlphaNatural(text(ordered[j]), text(ordered[i])), 0)
                << ordered[j] << " > " << ordered[i];
        }
    }
    EXPECT_EQ(compareAlphaNatural(QStringLiteral("file07"), QStringLiteral("file7")), 0);
    EXPECT_EQ(compareAlphaNatural(QStringLiteral("same"), QStringLiteral("same")), 0);
    EXPECT_LT(compareAlphaNatural(QStringLiteral("Apple"), QStringLiteral("apple")), 0);
}

TEST(UidTest, SixteenUrlSafeCharactersThatDoNotRepeat)
{
    static const QRegularExpression urlSafe(QStringLiteral("\\A[A-Za-z0-9_-]{16}\\z"));
    QSet<QString> seen;
    QSet<QChar> characters;
    for (int i = 0; i < 2000; ++i) {
        const QString id = Uid::get();
        ASSERT_TRUE(urlSafe.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
        for (QChar character : id)
            characters.insert(character);
    }
    EXPECT_EQ(seen.size(), 2000);
    // 32,000 draws from 64 characters reach every one of them.
    EXPECT_EQ(characters.size(), 64);
}

} // namespace
} // namespace velmo::text_utils_test
