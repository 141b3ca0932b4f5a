// The content language of the transcript on screen and the subtitle font chosen for it.

#include "settings_test_support.h"

namespace velmo::testing {
namespace {

QCoro::Task<FontCatalog> loadCatalogInto(FontCatalog *current, FontCatalog loaded)
{
    *current = loaded;
    co_return loaded;
}

class FontsLanguageTest : public SettingsFixture
{
protected:
    FontsLanguageTest()
    {
        FontDefinition klee;
        klee.id = QStringLiteral("Klee");
        klee.displayName = QStringLiteral("Klee");
        klee.family = QStringLiteral("Klee One");
        klee.weights = {FontWeightFile{400, QStringLiteral("klee-400.ttf")},
                        FontWeightFile{600, QStringLiteral("klee-600.ttf")}};
        withKlee = builtInFontCatalog();
        withKlee.fonts.append(klee);
    }

    LearningConfigEnvironment fontEnvironment()
    {
        LearningConfigEnvironment env = settingsEnvironment();
        FontCatalog *current = &catalog;
        const FontCatalog loaded = withKlee;
        env.fontCatalog = [current] { return *current; };
        env.loadFontCatalog = [current, loaded] { return loadCatalogInto(current, loaded); };
        return env;
    }

    std::unique_ptr<LearningConfigCubit> makeFontHolder()
    {
        auto holder = std::make_unique<LearningConfigCubit>(fontEnvironment());
        EXPECT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));
        return holder;
    }

    FontCatalog catalog = builtInFontCatalog();
    FontCatalog withKlee;
};

struct LanguageCase
{
    const char *given;
    QString code;
    double size;
    bool romaji;
    QString font;
};

TEST_F(FontsLanguageTest, EachLanguageGetsItsOwnDefaults)
{
    const LanguageCase cases[] = {
        {"ja-JP", QStringLiteral("ja"), 16.0, true, QStringLiteral("System")},
        {" th ", QStringLiteral("th"), 18.0, true, QStringLiteral("NotoSansThaiLooped")},
        {"zh_Hant", QStringLiteral("zh"), 18.0, false, QStringLiteral("System")},
    };
    for (const LanguageCase &entry : cases) {
        SCOPED_TRACE(entry.given);
        auto holder = makeFontHolder();
        awaitTask(holder->setContentLanguage(QString::fromLatin1(entry.given)));
        const LearningConfigState &s = holder->state();
        EXPECT_EQ(s.contentLanguage, entry.code);
        EXPECT_EQ(s.wordFontSize, entry.size);
        EXPECT_EQ(s.wordFontWeight, 700);
        EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::focus);
        EXPECT_EQ(s.showRomaji, entry.romaji);
        EXPECT_EQ(s.wordTextFamily, entry.font);
        holder->close();
    }
}

TEST_F(FontsLanguageTest, ASavedSizeIsKeptAndTheSameLanguagePublishesNothing)
{
    store(QStringLiteral("learning_config_word_font_size"), 21.0);
    auto holder = makeFontHolder();
    awaitTask(holder->setContentLanguage(QStringLiteral("ja")));
    EXPECT_EQ(holder->state().wordFontSize, 21.0);
    awaitTask(holder->setContentLanguage(QStringLiteral("en")));
    EXPECT_EQ(holder->state().wordFontSize, 21.0);
    EXPECT_FALSE(holder->state().showRomaji);

    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    QCoro::Task<void> same = holder->setContentLanguage(QStringLiteral("EN-us"));
    EXPECT_TRUE(same.isReady());
    EXPECT_EQ(published.count(), 0);
}

TEST_F(FontsLanguageTest, OnlyTheNewestLanguageIsPublished)
{
    auto holder = std::make_unique<LearningConfigCubit>(fontEnvironment());
    QStringList seen;
    QObject::connect(holder.get(), &CubitBase::stateChanged, holder.get(),
                     [&] { seen.append(holder->state().contentLanguage); });
    // Both wait for the start-up load.
    QCoro::Task<void> first = holder->setContentLanguage(QStringLiteral("ja"));
    QCoro::Task<void> second = holder->setContentLanguage(QStringLiteral("en"));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(holder->state().contentLanguage, QStringLiteral("en"));
    EXPECT_FALSE(seen.contains(QStringLiteral("ja")));
}

TEST_F(FontsLanguageTest, ALanguageSupersededByTheOneInTheRecordChangesNothing)
{
    auto holder = std::make_unique<LearningConfigCubit>(fontEnvironment());
    holder->_emitRuntimeState(holder->state().copyWith({.contentLanguage = QStringLiteral("ja")}));
    QCoro::Task<void> english = holder->setContentLanguage(QStringLiteral("en"));
    awaitTask(holder->setContentLanguage(QStringLiteral("ja")));
    awaitTask(std::move(english));
    EXPECT_EQ(holder->state().contentLanguage, QStringLiteral("ja"));
    EXPECT_EQ(holder->state().wordFontSize, 18.0);
}

TEST_F(FontsLanguageTest, AChosenFontIsRememberedPerLanguageAndComesBackAfterTheCatalog)
{
    catalog = withKlee;
    auto first = makeFontHolder();
    // An unknown font falls back to the platform's.
    first->setWordTextFamily(QStringLiteral("NoSuchFont"));
    EXPECT_EQ(first->state().wordTextFamily, QStringLiteral("System"));
    // No language yet: the general font only.
    first->setWordTextFamily(QStringLiteral("Klee"));
    EXPECT_EQ(first->state().wordTextFamily, QStringLiteral("Klee"));
    EXPECT_EQ(first->state().wordFontWeight, 600);
    EXPECT_TRUE(
        storedAs(QStringLiteral("learning_config_word_text_family"), QStringLiteral("Klee")));
    EXPECT_FALSE(
        preferences->containsKey(QStringLiteral("learning_config_word_text_family_by_language")));
    EXPECT_EQ(first->state().wordTextFamilyValue(catalog), QStringLiteral("Klee One"));

    awaitTask(first->setContentLanguage(QStringLiteral("ja")));
    first->setWordTextFamily(QStringLiteral("Klee"));
    ASSERT_TRUE(waitUntil([&] {
        return preferences->containsKey(
            QStringLiteral("learning_config_word_text_family_by_language"));
    }));
    first->close();

    // A new route before the server's catalog arrived: the fallback first, then the
    // remembered font once the catalog knows it.
    catalog = builtInFontCatalog();
    auto second = makeFontHolder();
    awaitTask(second->setContentLanguage(QStringLiteral("ja-JP")));
    EXPECT_TRUE(
        waitUntil([&] { return second->state().wordTextFamily == QStringLiteral("Klee"); }));
    EXPECT_EQ(second->state().wordFontWeight, 600);
}

} // namespace
} // namespace velmo::testing
