#include "core/utils/language_code.h"
#include "model_test_support.h"
#include "shared/models/expression_catalog.h"
#include "shared/models/word/expression_highlight.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

// The English texts of the message catalog, under any locale name.
class EnglishMessages : public ExpressionTypeMessages
{
public:
    explicit EnglishMessages(const char *localeName)
        : m_localeName(QString::fromLatin1(localeName))
    {}
    QString localeName() const override { return m_localeName; }
    QString expressionTypePhrasalVerb() const override { return QStringLiteral("Phrasal Verb"); }
    QString expressionTypeCollocation() const override { return QStringLiteral("Collocation"); }
    QString expressionTypeSetPhrase() const override { return QStringLiteral("Set Phrase"); }
    QString expressionTypeOralExpression() const override
    {
        return QStringLiteral("Oral Expression");
    }
    QString expressionTypeChunk() const override { return QStringLiteral("Chunk"); }
    QString expressionTypeGrammarPattern() const override
    {
        return QStringLiteral("Grammar Pattern");
    }
    QString showExpression() const override { return QStringLiteral("Expression"); }

private:
    QString m_localeName;
};

ExpressionHighlight highlight(const char *text, const char *type, double score)
{
    return ExpressionHighlight{QString::fromUtf8(text),   0,     7,
                               QString::fromLatin1(type), score, QStringLiteral("m"),
                               QStringLiteral("w"),       {}};
}

} // namespace

// Every test starts and ends with the built-in catalog in force.
class ExpressionTypes : public ::testing::Test
{
protected:
    void SetUp() override { ExpressionTypeConfig::setCatalog(ExpressionCatalog::builtIn()); }
    void TearDown() override { ExpressionTypeConfig::setCatalog(ExpressionCatalog::builtIn()); }

    static void useCatalog(const char *json)
    {
        ExpressionTypeConfig::setCatalog(readJson<ExpressionCatalog>(json));
    }
};

TEST(LanguageCode, PartBeforeTheFirstUnderscoreElseHyphen)
{
    const struct
    {
        const char *language;
        const char *code;
    } cases[] = {
        {"en-US", "en"}, {"zh_Hant-TW", "zh"}, {"zh-Hant_TW", "zh-Hant"},
        {"fr", "fr"},    {" EN-us", " EN"},    {"", ""},
        {"_x", ""},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(extractLanguageCode(QString::fromLatin1(entry.language)),
                  QString::fromLatin1(entry.code))
            << entry.language;
}

TEST_F(ExpressionTypes, LanguagesAndStylesOfTheCatalog)
{
    const ExpressionCatalog catalog = ExpressionCatalog::builtIn();
    const struct
    {
        const char *language;
        std::optional<QString> code;
    } cases[] = {
        {"ko-KR", QStringLiteral("ko")},
        {" EN ", QStringLiteral("en")},
        {"en_GB", QStringLiteral("en")},
        {"EN-us", QStringLiteral("en")},
        {"ja", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &entry : cases) {
        const std::optional<ExpressionCatalogLanguage> language =
            catalog.languageFor(QString::fromLatin1(entry.language));
        EXPECT_EQ(language ? std::optional<QString>(language->code) : std::nullopt, entry.code)
            << entry.language;
    }
    EXPECT_EQ(catalog.languageFor(QStringLiteral("ko"))->types.first(),
              QStringLiteral("grammar_pattern"));

    // A catalog code is taken as it stands.
    const ExpressionCatalog server = readJson<ExpressionCatalog>(
        R"({"version":3,"languages":[{"code":"pt-BR","types":["chunk"]},{"code":"DE"}]})");
    EXPECT_EQ(server.languageFor(QStringLiteral("pt"))->code, QStringLiteral("pt-BR"));
    EXPECT_FALSE(server.languageFor(QStringLiteral("de")).has_value());
    EXPECT_TRUE(server.languages.at(1).types.isEmpty());

    EXPECT_EQ(catalog.styleOf(QStringLiteral("chunk"))->color, QStringLiteral("#EC4899"));
    EXPECT_FALSE(catalog.styleOf(QStringLiteral("Chunk")).has_value());
    EXPECT_EQ(catalog.types.size(), 6);
}

TEST_F(ExpressionTypes, CatalogJsonForm)
{
    const QByteArray text =
        R"({"version":2,"languages":[{"code":"en","types":["idiom","chunk"]}],)"
        R"("types":[{"id":"idiom","color":"#123ABC","labels":{"en":"Idiom","zh":"习语"}},{"id":"chunk","color":"#EC4899","labels":{}}]})";
    const ExpressionCatalog catalog = ExpressionCatalog::fromJson(json::parse(text));
    EXPECT_EQ(writtenText(catalog), text);
    EXPECT_EQ(catalog.types.at(0).labels.value(QStringLiteral("zh")), QStringLiteral("习语"));
    EXPECT_EQ(readJson<ExpressionCatalog>(R"({"version":1})"), (ExpressionCatalog{1, {}, {}}));
    EXPECT_EQ(readJson<ExpressionTypeStyle>(R"({"id":"x","color":"#000000","labels":null})").labels,
              StringMap());

    expectEachFails({
        {"no version", reading<ExpressionCatalog>(R"({"languages":[]})"), Failure::type},
        {"language without code",
         reading<ExpressionCatalog>(R"({"version":1,"languages":[{"types":[]}]})"), Failure::type},
        {"style without colour",
         reading<ExpressionCatalog>(R"({"version":1,"types":[{"id":"x"}]})"), Failure::type},
        {"label not text",
         reading<ExpressionCatalog>(
             R"({"version":1,"types":[{"id":"x","color":"#000000","labels":{"en":1}}]})"),
         Failure::type},
        {"type id not text",
         reading<ExpressionCatalog>(R"({"version":1,"languages":[{"code":"en","types":[3]}]})"),
         Failure::type},
    });
}

TEST_F(ExpressionTypes, ColourFromTheCatalogInForce)
{
    EXPECT_EQ(ExpressionTypeConfig::colorOf(QStringLiteral("chunk")),
              QColor(0xEC, 0x48, 0x99, 0xFF));
    EXPECT_EQ(ExpressionTypeConfig::colorOf(QStringLiteral("idiom")),
              QColor(0x6B, 0x72, 0x80, 0xFF));

    useCatalog(
        R"({"version":2,"types":[{"id":"short","color":"#ABC"},{"id":"bare","color":"EC4899A"},)"
        R"({"id":"letters","color":"#GG0000"},{"id":"signed","color":"#+12345"},{"id":"long","color":"#1234567"},)"
        R"({"id":"lower","color":"#0ea5e9"},{"id":"idiom","color":"#ec4899"}]})");
    for (const char *id : {"short", "bare", "letters", "signed", "long"})
        EXPECT_EQ(ExpressionTypeConfig::colorOf(QString::fromLatin1(id)),
                  ExpressionTypeConfig::fallbackColor())
            << id;
    EXPECT_EQ(ExpressionTypeConfig::colorOf(QStringLiteral("lower")), QColor(0x0E, 0xA5, 0xE9));
    EXPECT_EQ(ExpressionTypeConfig::colorOf(QStringLiteral("idiom")).alpha(), 255);
    // Types the new catalog does not list lose their colour.
    EXPECT_EQ(ExpressionTypeConfig::colorOf(QStringLiteral("chunk")),
              ExpressionTypeConfig::fallbackColor());
}

TEST_F(ExpressionTypes, LabelsInOrderOfPreference)
{
    useCatalog(
        R"({"version":2,"types":[)"
        R"({"id":"collocation","color":"#0EA5E9","labels":{"zh":"搭配"}},)"
        R"({"id":"set_phrase","color":"#F59E0B","labels":{"zh_CN":"固定短语","zh":"短语","en":"Fixed"}},)"
        R"({"id":"chunk","color":"#EC4899","labels":{"en":"Lexical chunk","de":"Block"}},)"
        R"({"id":"idiom","color":"#123456","labels":{"en":"Idiom"}},)"
        R"({"id":"bare","color":"#123456"}]})");
    const struct
    {
        const char *typeId;
        const char *locale;
        const char *label;
    } cases[] = {
        {"collocation", "zh_CN", "搭配"},      // under the language part
        {"collocation", "zh_Hant_TW", "搭配"}, // the part before the first "_"
        {"collocation", "en", "Collocation"},  // the built-in message
        {"set_phrase", "zh_CN", "固定短语"},   // the exact locale name first
        {"set_phrase", "de", "Set Phrase"},    // a built-in message before the English label
        {"chunk", "de", "Block"},              // a catalog label before the built-in message
        {"idiom", "ja", "Idiom"},              // not built in: the English label
        {"idiom", "zh_CN", "Idiom"},
        {"bare", "en", "Expression"},     // no label at all
        {"unlisted", "en", "Expression"}, // no style
        {"phrasal_verb", "zh_CN",
         "Phrasal Verb"}, // built-in labels stay with a catalog that drops the type
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(std::string(entry.typeId) + " " + entry.locale);
        EXPECT_EQ(ExpressionTypeConfig::labelOf(QString::fromLatin1(entry.typeId),
                                                EnglishMessages(entry.locale)),
                  QString::fromUtf8(entry.label));
    }
    ExpressionTypeConfig::setCatalog(ExpressionCatalog::builtIn());
    EXPECT_EQ(
        ExpressionTypeConfig::labelOf(QStringLiteral("collocation"), EnglishMessages("zh_CN")),
        QStringLiteral("Collocation"));
}

TEST(ExpressionHighlight, JsonFormAndBadInput)
{
    const QByteArray text =
        R"({"text":"run out of","start":4,"end":14,"type":"phrasal_verb","score":0.87,)"
        R"("contextMeaning":"have none left","whyUseful":"very common","patterns":["run out of + n."]})";
    const ExpressionHighlight read = ExpressionHighlight::fromJson(json::parse(text));
    EXPECT_EQ(writtenText(read), text);
    const ExpressionHighlight bare = readJson<ExpressionHighlight>(
        R"({"text":"a","start":0.0,"end":1,"type":"chunk","score":1,"contextMeaning":"","whyUseful":"","patterns":null})");
    EXPECT_TRUE(bare.patterns.isEmpty());
    EXPECT_EQ(bare.toJson().at("score"), json::Value(1.0));

    expectEachFails({
        {"no reason",
         reading<ExpressionHighlight>(
             R"({"text":"a","start":0,"end":1,"type":"t","score":1,"contextMeaning":""})"),
         Failure::type, "whyUseful"},
        {"score as text",
         reading<ExpressionHighlight>(
             R"({"text":"a","start":0,"end":1,"type":"t","score":"1","contextMeaning":"","whyUseful":""})"),
         Failure::type},
        {"pattern not text",
         reading<ExpressionHighlight>(
             R"({"text":"a","start":0,"end":1,"type":"t","score":1,"contextMeaning":"","whyUseful":"","patterns":[1]})"),
         Failure::type},
    });
}

TEST(ExpressionHighlight, OneTypePerExpressionText)
{
    ExpressionHighlightMap input;
    input.insert(9, {highlight("Run out", "phrasal_verb", 0.4), highlight("   ", "chunk", 0.99),
                     highlight("so far", "chunk", 0.5)});
    input.insert(
        2, {highlight("run out ", "collocation", 0.9), highlight("So far", "set_phrase", 0.5)});
    input.insert(5, {highlight("\t", "oral_expression", 0.1)});
    input.insert(7, {});
    const ExpressionHighlightMap before = input;

    const ExpressionHighlightMap unified = unifyExpressionHighlightTypes(input);
    EXPECT_EQ(input, before);

    // Sentence order and highlight order stay; the higher score wins, the first seen on a tie.
    QList<qint64> order;
    for (const auto &[sentenceId, highlights] : unified)
        order.append(sentenceId);
    EXPECT_EQ(order, (QList<qint64>{9, 2, 5, 7}));

    ExpressionHighlightMap expected;
    expected.insert(9, {highlight("Run out", "collocation", 0.4), highlight("   ", "chunk", 0.99),
                        highlight("so far", "chunk", 0.5)});
    expected.insert(2,
                    {highlight("run out ", "collocation", 0.9), highlight("So far", "chunk", 0.5)});
    expected.insert(5, {highlight("\t", "oral_expression", 0.1)});
    expected.insert(7, {});
    EXPECT_EQ(unified, expected);

    // Blank texts take no part: their high score decides nothing.
    ExpressionHighlightMap blank;
    blank.insert(1, {highlight(" ", "grammar_pattern", 1.0), highlight("x", "chunk", 0.1)});
    blank.insert(2, {highlight("X", "collocation", 0.1)});
    EXPECT_EQ(unifyExpressionHighlightTypes(blank).value(2).at(0).type, QStringLiteral("chunk"));
    EXPECT_EQ(unifyExpressionHighlightTypes(blank).value(1).at(0).type,
              QStringLiteral("grammar_pattern"));

    EXPECT_TRUE(unifyExpressionHighlightTypes(ExpressionHighlightMap()).isEmpty());
}

TEST(ExpressionHighlight, MapKeepsInsertionOrderAndComparesAsAMap)
{
    ExpressionHighlightMap first;
    first.insert(3, {highlight("a", "chunk", 1)});
    first.insert(1, {highlight("b", "chunk", 1)});
    first.insert(3, {highlight("c", "chunk", 1)});
    EXPECT_EQ(first.size(), 2);
    EXPECT_EQ(first.entries().at(0).first, 3);
    EXPECT_EQ(first.value(3).at(0).text, QStringLiteral("c"));
    EXPECT_TRUE(first.value(4).isEmpty());

    ExpressionHighlightMap second;
    second.insert(1, {highlight("b", "chunk", 1)});
    second.insert(3, {highlight("c", "chunk", 1)});
    EXPECT_EQ(first, second);
    second.insert(1, {highlight("b", "collocation", 1)});
    EXPECT_NE(first, second);
}
