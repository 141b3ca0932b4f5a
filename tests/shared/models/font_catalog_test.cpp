// The font catalog records: their JSON forms with the defaults of missing members, and the
// look-ups, orders and weight addresses the font settings and the font loader use.

#include "core/config/constant.h"
#include "core/json/json.h"
#include "core/utils/language_matcher.h"
#include "shared/models/font/font_catalog.h"

#include <gtest/gtest.h>

namespace velmo::font_catalog_test {
namespace {

json::Value parse(const char *text)
{
    return json::parse(QByteArrayView(text));
}

FontDefinition font(const char *id, qint64 order, QStringList recommendedFor = {})
{
    FontDefinition definition;
    definition.id = QString::fromLatin1(id);
    definition.displayName = definition.id;
    definition.family = definition.id + QStringLiteral(" Family");
    definition.order = order;
    definition.recommendedFor = recommendedFor;
    return definition;
}

QStringList ids(const QList<FontDefinition> &fonts)
{
    QStringList result;
    for (const FontDefinition &definition : fonts)
        result.append(definition.id);
    return result;
}

TEST(FontCatalogTest, MissingAndNullMembersTakeTheirDefaults)
{
    const FontCatalog catalog = FontCatalog::fromJson(parse(
        R"({"version": null, "fonts": [{"id": "noto", "displayName": "Noto", "source": null, "order": 2.9,
            "weights": [{"weight": 700.6, "fileName": "b.ttf"}, {"weight": 400}]}]})"));
    EXPECT_EQ(catalog.version, 1);
    EXPECT_EQ(catalog.baseUrl, Constant::fontCdnBaseUrl());
    ASSERT_EQ(catalog.fonts.size(), 1);
    const FontDefinition &noto = catalog.fonts.first();
    EXPECT_EQ(noto.source, QStringLiteral("cdn"));
    EXPECT_FALSE(noto.isSystem());
    EXPECT_EQ(noto.family, QString());
    EXPECT_EQ(noto.order, 2);
    EXPECT_EQ(noto.weights,
              (QList<FontWeightFile>{{700, QStringLiteral("b.ttf")}, {400, std::nullopt}}));
    EXPECT_TRUE(noto.languages.isEmpty());
    EXPECT_EQ(noto.tag, std::nullopt);

    EXPECT_EQ(FontCatalog::fromJson(
                  parse(R"({"version": 3.7, "baseUrl": "https://f.example", "fonts": null})")),
              (FontCatalog{3, QStringLiteral("https://f.example"), {}}));
    EXPECT_THROW(FontDefinition::fromJson(parse(R"({"id": "x"})")), json::TypeError);
    EXPECT_THROW(FontWeightFile::fromJson(parse(R"({"fileName": "a.ttf"})")), json::TypeError);
}

TEST(FontCatalogTest, WritesEveryKeyAndReadsItBack)
{
    FontDefinition system = font("system", 0, {QStringLiteral("*")});
    system.source = FontDefinition::systemSource();
    FontDefinition kai = font("kai", 1, {QStringLiteral("zh_Hant")});
    kai.weights = {{400, QStringLiteral("Kai Regular.ttf")}};
    kai.languages = {QStringLiteral("zh"), QStringLiteral("ja")};
    kai.tag = QStringLiteral("New");
    const FontCatalog catalog{4, QStringLiteral("https://fonts.example/v4"), {system, kai}};

    const json::Object written = catalog.fonts.first().toJson();
    QStringList keys;
    for (const auto &member : written)
        keys.append(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("id"), QStringLiteral("displayName"),
                                 QStringLiteral("source"), QStringLiteral("family"),
                                 QStringLiteral("weights"), QStringLiteral("languages"),
                                 QStringLiteral("recommendedFor"), QStringLiteral("order"),
                                 QStringLiteral("tag")}));
    EXPECT_TRUE(written.at("tag").is_null());
    EXPECT_EQ(FontCatalog::fromJson(json::Value(catalog.toJson())), catalog);
}

TEST(FontCatalogTest, LooksFontsUpAndOrdersThemForALanguage)
{
    FontDefinition first = font("a", 3, {QStringLiteral("ja")});
    FontDefinition second = font("b", 1);
    FontDefinition third = font("c", 2, {QStringLiteral(" JA-jp ")});
    FontDefinition fourth = font("d", 1, {QStringLiteral("zh")});
    FontDefinition duplicate = font("a", 0);
    duplicate.family = second.family;
    const FontCatalog catalog{1, QString(), {first, second, third, fourth, duplicate}};

    EXPECT_EQ(catalog.byId(QStringLiteral("a")), first);
    EXPECT_EQ(catalog.byId(QStringLiteral("z")), std::nullopt);
    EXPECT_EQ(catalog.byFamily(second.family), second);
    EXPECT_EQ(catalog.byFamily(QString()), std::nullopt);
    EXPECT_EQ(ids(catalog.sortedFor(QString())),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"),
                           QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(ids(catalog.sortedFor(QStringLiteral("ja_JP"))),
              (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_TRUE(third.isRecommendedFor(QStringLiteral("ja")));
    EXPECT_TRUE(fourth.isRecommendedFor(QStringLiteral("zh-x")));
    EXPECT_FALSE(fourth.isRecommendedFor(QStringLiteral("yue")));
}

TEST(FontCatalogTest, WeightsAndTheirAddresses)
{
    FontDefinition definition = font("f", 0);
    definition.weights = {{700, QStringLiteral("F Bold (v2).ttf")},
                          {300, QString()},
                          {400, QStringLiteral("字体/regular#1.ttf")},
                          {100, std::nullopt}};
    EXPECT_EQ(definition.weightValues(), (QList<qint64>{100, 300, 400, 700}));
    EXPECT_EQ(definition.weightUrls(QStringLiteral("https://cdn.example/fonts")),
              (QList<FontWeightUrl>{
                  {QStringLiteral("https://cdn.example/fonts/F%20Bold%20(v2).ttf"), 700},
                  {QStringLiteral("https://cdn.example/fonts/%E5%AD%97%E4%BD%93%2Fregular%231.ttf"),
                   400}}));

    const FontCatalog catalog{1, QString(), {definition, font("empty", 0)}};
    EXPECT_EQ(supportedFontWeights(catalog, QStringLiteral("f")),
              (QList<qint64>{100, 300, 400, 700}));
    const QList<qint64> all{100, 200, 300, 400, 500, 600, 700, 800, 900};
    EXPECT_EQ(supportedFontWeights(catalog, QStringLiteral("empty")), all);
    EXPECT_EQ(supportedFontWeights(catalog, QStringLiteral("missing")), all);
}

TEST(FontCatalogTest, FontLanguageCodeIsTheLowerCasedLanguagePart)
{
    EXPECT_EQ(normalizeFontLanguageCode(QStringLiteral(" zh_Hant_TW ")), QStringLiteral("zh"));
    EXPECT_EQ(normalizeFontLanguageCode(QStringLiteral("EN-us")), QStringLiteral("en"));
    EXPECT_EQ(normalizeFontLanguageCode(QStringLiteral("yue")), QStringLiteral("yue"));
    EXPECT_EQ(normalizeFontLanguageCode(QStringLiteral("-x")), QString());
    EXPECT_EQ(normalizeFontLanguageCode(QString()), QString());
}

} // namespace
} // namespace velmo::font_catalog_test
