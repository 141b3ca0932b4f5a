// Language codes: matching by language part, the named-language tests, translation language codes
// and the first usable code among metadata hints.

#include "core/utils/language_matcher.h"

#include <gtest/gtest.h>

namespace velmo::language_matcher_test {
namespace {

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

struct MatchCase
{
    const char *a;
    const char *b;
    bool matches;
};

class MatchesTest : public ::testing::TestWithParam<MatchCase>
{};

TEST_P(MatchesTest, ComparesCodesOrTheirLanguageParts)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(LanguageMatcher::matches(text(c.a), text(c.b)), c.matches) << c.a << " / " << c.b;
    EXPECT_EQ(LanguageMatcher::matches(text(c.b), text(c.a)), c.matches) << "symmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MatchesTest,
    ::testing::Values(MatchCase{"en", "en", true}, MatchCase{"en", "en-US", true},
                      MatchCase{"zh_Hant", "zh-TW", true},
                      // "_" is looked for first: "zh-Hant_TW" has the part "zh-Hant".
                      MatchCase{"zh-Hant_TW", "zh", false},
                      MatchCase{"zh-Hant_TW", "zh-Hant", false},
                      MatchCase{"zh-Hant_TW", "zh-Hant_HK", true}, MatchCase{"yue", "zh", false},
                      MatchCase{"en", "EN", false}, MatchCase{" en", "en", false},
                      MatchCase{"", "", true}, MatchCase{"", "-x", true},
                      MatchCase{"pt-BR", "pt_PT", true}));

TEST(LanguageMatcherTest, NamedLanguagesLookForAnyMatchingCode)
{
    const QStringList codes{QStringLiteral("fr"), QStringLiteral("ja-JP"),
                            QStringLiteral("zh_Hant_HK"), QStringLiteral("km")};
    EXPECT_TRUE(LanguageMatcher::isJapanese(codes));
    EXPECT_TRUE(LanguageMatcher::isChinese(codes));
    EXPECT_TRUE(LanguageMatcher::isKhmer(codes));
    EXPECT_FALSE(LanguageMatcher::isCantonese(codes));
    EXPECT_FALSE(LanguageMatcher::isEnglish(codes));
    EXPECT_FALSE(LanguageMatcher::isKorean(codes));
    EXPECT_FALSE(LanguageMatcher::isThai(codes));
    EXPECT_FALSE(LanguageMatcher::isSpanish(codes));
    EXPECT_TRUE(LanguageMatcher::isCantonese({QStringLiteral("yue-Hant")}));
    EXPECT_TRUE(LanguageMatcher::isSpanish({QStringLiteral("es-419")}));
    EXPECT_TRUE(LanguageMatcher::isKorean({QStringLiteral("ko")}));
    EXPECT_TRUE(LanguageMatcher::isThai({QStringLiteral("th_TH")}));
    EXPECT_TRUE(LanguageMatcher::isEnglish({QStringLiteral("en-GB")}));
    EXPECT_FALSE(LanguageMatcher::isChinese({}));
}

struct TranslationCase
{
    const char *code;
    const char *translation;
    bool traditional;
};

class TranslationLanguageTest : public ::testing::TestWithParam<TranslationCase>
{};

TEST_P(TranslationLanguageTest, ReducesToTheTranslationLanguage)
{
    const TranslationCase &c = GetParam();
    EXPECT_EQ(LanguageMatcher::translationLanguageCode(text(c.code)), text(c.translation))
        << c.code;
    EXPECT_EQ(LanguageMatcher::isTraditionalChinese(text(c.code)), c.traditional) << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TranslationLanguageTest,
    ::testing::Values(
        TranslationCase{"en-US", "en", false}, TranslationCase{" PT_br ", "pt", false},
        TranslationCase{"zh", "zh", false}, TranslationCase{"zh-CN", "zh", false},
        TranslationCase{"zh-Hans-TW", "zh", false}, TranslationCase{"zh-Hant", "zh-Hant", true},
        TranslationCase{"zh_TW", "zh-Hant-TW", true}, TranslationCase{"ZH-hk", "zh-Hant-HK", true},
        TranslationCase{"zh-Hant-MO", "zh-Hant-HK", true},
        TranslationCase{"zh-Hant-TW", "zh-Hant-TW", true}, TranslationCase{"yue", "yue", false},
        TranslationCase{"yue-Hant-HK", "yue-Hant", false},
        TranslationCase{"yue-Hans-Hant", "yue", false}, TranslationCase{"", "", false},
        TranslationCase{"-", "", false}));

TEST(LanguageMatcherTest, TranslationsMatchByTheirTranslationLanguage)
{
    EXPECT_TRUE(
        LanguageMatcher::translationsMatch(QStringLiteral("zh_TW"), QStringLiteral("zh-Hant-TW")));
    EXPECT_TRUE(LanguageMatcher::translationsMatch(QStringLiteral("en-GB"), QStringLiteral("EN")));
    EXPECT_FALSE(
        LanguageMatcher::translationsMatch(QStringLiteral("zh-TW"), QStringLiteral("zh-HK")));
    EXPECT_FALSE(
        LanguageMatcher::translationsMatch(QStringLiteral("zh"), QStringLiteral("zh-Hant")));
    EXPECT_TRUE(LanguageMatcher::isOutputVariant(QStringLiteral("zh_HK")));
    EXPECT_TRUE(LanguageMatcher::isOutputVariant(QStringLiteral("yue-Hant")));
    EXPECT_FALSE(LanguageMatcher::isOutputVariant(QStringLiteral("en-US")));
}

struct MetadataCase
{
    std::optional<QStringList> tokens;
    std::optional<QString> code;
};

class MetadataLanguageTest : public ::testing::TestWithParam<MetadataCase>
{};

TEST_P(MetadataLanguageTest, TakesTheFirstUsableCode)
{
    EXPECT_EQ(LanguageMatcher::normalizeMetadataLanguage(GetParam().tokens), GetParam().code);
}

MetadataCase metadata(std::initializer_list<const char *> tokens, const char *code)
{
    QStringList list;
    for (const char *token : tokens)
        list.append(QString::fromUtf8(token));
    return MetadataCase{list,
                        code ? std::optional<QString>(QString::fromUtf8(code)) : std::nullopt};
}

INSTANTIATE_TEST_SUITE_P(
    Hints, MetadataLanguageTest,
    ::testing::Values(MetadataCase{std::nullopt, std::nullopt}, metadata({}, nullptr),
                      metadata({" EN-us "}, "en"), metadata({"", "und", "und-Latn", "fr"}, "fr"),
                      metadata({"eng"}, "en"), metadata({"ger"}, "de"), metadata({"deu"}, "de"),
                      metadata({"fre"}, "fr"), metadata({"chi"}, "zh"), metadata({"zho"}, "zh"),
                      metadata({"cmn-Hans"}, "zh"), metadata({"jpn"}, "ja"),
                      metadata({"spa"}, "es"), metadata({"tgl"}, "fil"), metadata({"fil"}, "fil"),
                      metadata({"yue_HK"}, "yue"),
                      // An unknown three-letter code and a longer name are skipped, not guessed.
                      metadata({"xyz", "english", "ko"}, "ko"), metadata({"xyz"}, nullptr),
                      metadata({"q"}, nullptr)));

} // namespace
} // namespace velmo::language_matcher_test
