// Which definition a word-book entry shows: the user's own, a dictionary definition in the
// wanted language, the first one as a fallback, or nothing for a regional output variant.

#include "shared/models/user/user_word_definition.h"

#include <gtest/gtest.h>

namespace velmo::user_word_definition_test {
namespace {

UserWord wordWith(std::optional<QString> own,
                  std::optional<QList<VocabularyTranslation>> translations)
{
    UserWord word;
    word.word = QStringLiteral("chat");
    word.definition = std::move(own);
    if (translations) {
        Vocabulary vocabulary;
        vocabulary.translations = std::move(translations);
        word.vocabulary = vocabulary;
    }
    return word;
}

struct DefinitionCase
{
    const char *name;
    std::optional<QString> own;
    const char *locale;
    std::optional<QString> native;
    const char *expected;
};

TEST(UserWordDefinitionTest, OwnThenWantedLanguageThenFirst)
{
    const QList<VocabularyTranslation> translations{
        {QStringLiteral("de"), QStringLiteral("  ")},
        {QStringLiteral("fr"), QStringLiteral(" conversation ")},
        {QStringLiteral("zh-Hant-TW"), QStringLiteral("聊天（繁）")},
        {QStringLiteral("zh"), QStringLiteral("聊天")},
        {QStringLiteral("de-AT"), QStringLiteral("Plaudern")},
    };
    const DefinitionCase cases[] = {
        {"own definition, trimmed", QStringLiteral("  mine "), "en", std::nullopt, "mine"},
        {"blank own definition is skipped", QStringLiteral(" \ufeff"), "zh", std::nullopt, "聊天"},
        {"locale when no native language", std::nullopt, "fr_FR", std::nullopt, "conversation"},
        {"native language before the locale", std::nullopt, "fr", QStringLiteral("zh_CN"), "聊天"},
        {"blank native language counts as none", std::nullopt, "fr", QStringLiteral(" "),
         "conversation"},
        {"traditional variant", std::nullopt, "en", QStringLiteral("zh-TW"), "聊天（繁）"},
        {"German matches the first German with a definition", std::nullopt, "de", std::nullopt,
         "Plaudern"},
        {"no match falls back to the first", std::nullopt, "ja", std::nullopt, "conversation"},
        {"no match for an output variant gives nothing", std::nullopt, "en",
         QStringLiteral("zh-HK"), ""},
    };
    for (const DefinitionCase &c : cases) {
        EXPECT_EQ(resolveUserWordDefinition(wordWith(c.own, translations),
                                            QString::fromUtf8(c.locale), c.native),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(UserWordDefinitionTest, NothingToShow)
{
    EXPECT_EQ(resolveUserWordDefinition(wordWith(std::nullopt, std::nullopt), QStringLiteral("en"),
                                        std::nullopt),
              QString());
    EXPECT_EQ(resolveUserWordDefinition(wordWith(std::nullopt, QList<VocabularyTranslation>{}),
                                        QStringLiteral("en"), std::nullopt),
              QString());
    EXPECT_EQ(
        resolveUserWordDefinition(
            wordWith(QString(), QList<VocabularyTranslation>{{QStringLiteral("en"), QString()}}),
            QStringLiteral("en"), std::nullopt),
        QString());
}

} // namespace
} // namespace velmo::user_word_definition_test
