#include "features/player/stores/stores_test_support.h"

using namespace velmo;
using namespace velmo::testing;

namespace {

FontDefinition cdnFont(const QString &id, QList<qint64> weights)
{
    FontDefinition font;
    font.id = id;
    font.family = id + QStringLiteral(" Family");
    for (const qint64 weight : weights)
        font.weights.append({weight, QStringLiteral("%1/%2 W%3.woff2").arg(id, id).arg(weight)});
    return font;
}

FontCatalog catalogWith(QList<FontDefinition> fonts)
{
    FontCatalog catalog = builtInFontCatalog();
    catalog.version = 4;
    catalog.baseUrl = QStringLiteral("https://fonts.example/v4");
    catalog.fonts.append(fonts);
    return catalog;
}

class FontServiceTest : public StoresFixture
{
protected:
    QCoro::Task<FontCatalog> loadCatalog()
    {
        inMemory = serverCatalog;
        co_return FontCatalog(serverCatalog);
    }

    std::optional<QString> stored(const char *key) const
    {
        if (const std::optional<PreferenceValue> value =
                preferences->value(QString::fromLatin1(key))) {
            if (const QString *text = std::get_if<QString>(&*value))
                return *text;
            if (const qint64 *number = std::get_if<qint64>(&*value))
                return QString::number(*number);
        }
        return std::nullopt;
    }

    FontCatalog inMemory = catalogWith({cdnFont(QStringLiteral("serif"), {400})});
    FontCatalog serverCatalog = inMemory;
    RecordingRuntimeFonts runtimeFonts;
    LearningConfigPreferencesStore preferencesStore{storageGetter()};
    LearningConfigFontService fonts{preferencesStore, [this] { return inMemory; },
                                    [this] { return loadCatalog(); }, runtimeFonts};
};

TEST(FontWeightTest, NearestOfferedWeightTheLowerOnATie)
{
    const FontCatalog catalog = catalogWith(
        {cdnFont(QStringLiteral("a"), {300, 600}), cdnFont(QStringLiteral("b"), {500, 400})});
    struct Case
    {
        const char *font;
        int requested;
        int shown;
    };
    const Case cases[] = {{"a", 700, 600},    {"a", 400, 300},    {"a", 450, 300},
                          {"a", 600, 600},    {"b", 450, 400},    {"b", 900, 500},
                          {"gone", 650, 600}, {"gone", 950, 900}, {"System", 120, 100}};
    for (const Case &entry : cases) {
        EXPECT_EQ(LearningConfigFontService::nearestSupportedWeight(
                      catalog, QString::fromLatin1(entry.font), entry.requested),
                  entry.shown)
            << entry.font << ' ' << entry.requested;
    }
}

TEST(FontLanguageTest, ContentLanguageIsReducedToItsBaseCode)
{
    EXPECT_EQ(LearningConfigFontService::normalizeContentLanguage(QStringLiteral("zh_Hant_TW")),
              QStringLiteral("zh"));
    EXPECT_EQ(LearningConfigFontService::normalizeContentLanguage(QStringLiteral(" PT-br ")),
              QStringLiteral("pt"));
    EXPECT_EQ(LearningConfigFontService::normalizeContentLanguage(std::nullopt), QString());
}

TEST_F(FontServiceTest, StoredChoiceIsShownAsTheCatalogAllows)
{
    EXPECT_EQ(awaitTask(fonts.resolveLoadedFont(QStringLiteral("gone"), 650)),
              (ResolvedWordFont{QStringLiteral("System"), 600}));
    EXPECT_TRUE(preferences->keys().isEmpty()) << "an unlisted choice stays as stored";
    EXPECT_TRUE(runtimeFonts.loads.isEmpty()) << "the platform font is never downloaded";

    EXPECT_EQ(awaitTask(fonts.resolveLoadedFont(QStringLiteral("serif"), 700)),
              (ResolvedWordFont{QStringLiteral("serif"), 400}));
    EXPECT_EQ(stored("learning_config_word_font_weight"), QStringLiteral("400"));
    ASSERT_EQ(runtimeFonts.loads.size(), 1);
    EXPECT_EQ(runtimeFonts.loads[0].family, QStringLiteral("serif Family"));
    EXPECT_EQ(runtimeFonts.loads[0].version, 4);
    EXPECT_EQ(runtimeFonts.loads[0].files,
              (QList<FontWeightUrl>{
                  {QStringLiteral("https://fonts.example/v4/serif/serif%20W400.woff2"), 400}}));
}

TEST_F(FontServiceTest, ContentLanguageFallsBackUntilItsRememberedFontIsListed)
{
    EXPECT_EQ(fonts.resolveContentLanguageFont(700, QStringLiteral("th")),
              (ResolvedContentLanguageFont{QStringLiteral("NotoSansThaiLooped"), 700}));
    EXPECT_EQ(fonts.resolveContentLanguageFont(700, QStringLiteral("ja")),
              (ResolvedContentLanguageFont{QStringLiteral("System"), 700}));

    committed(preferencesStore.saveWordTextFamilyForLanguage(QStringLiteral("ja"),
                                                             QStringLiteral("mincho")));
    EXPECT_EQ(
        fonts.resolveContentLanguageFont(700, QStringLiteral("ja")),
        (ResolvedContentLanguageFont{QStringLiteral("System"), 700, QStringLiteral("mincho")}));
    EXPECT_TRUE(
        preferences->containsKey(QStringLiteral("learning_config_word_text_family_by_language")));
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("learning_config_word_text_family")))
        << "nothing is stored";

    serverCatalog = catalogWith({cdnFont(QStringLiteral("mincho"), {300, 500})});
    int shownWeight = 400;
    EXPECT_EQ(awaitTask(fonts.reapplyRememberedFontAfterCatalog(
                  [&] { return shownWeight; }, QStringLiteral("ja"), QStringLiteral("mincho"))),
              (ResolvedWordFont{QStringLiteral("mincho"), 300}));
    EXPECT_EQ(runtimeFonts.loads.constLast().family, QStringLiteral("mincho Family"));
    EXPECT_EQ(fonts.resolveContentLanguageFont(700, QStringLiteral("ja")),
              (ResolvedContentLanguageFont{QStringLiteral("mincho"), 500}));

    // The user picked another font for the language meanwhile, or the font is still unlisted.
    committed(preferencesStore.saveWordTextFamilyForLanguage(QStringLiteral("ja"),
                                                             QStringLiteral("System")));
    EXPECT_EQ(awaitTask(fonts.reapplyRememberedFontAfterCatalog(
                  [&] { return shownWeight; }, QStringLiteral("ja"), QStringLiteral("mincho"))),
              std::nullopt);
    EXPECT_EQ(awaitTask(fonts.reapplyRememberedFontAfterCatalog(
                  [&] { return shownWeight; }, QStringLiteral("ja"), QStringLiteral("gothic"))),
              std::nullopt);
}

TEST_F(FontServiceTest, ChoosingAFontStoresItGloballyAndForTheLanguage)
{
    EXPECT_EQ(fonts.selectWordTextFamily(QString(), 700, QStringLiteral("serif")),
              (ResolvedWordFont{QStringLiteral("serif"), 400}));
    ASSERT_TRUE(waitUntil([&] { return stored("learning_config_word_font_weight").has_value(); }));
    EXPECT_EQ(stored("learning_config_word_text_family"), QStringLiteral("serif"));
    EXPECT_EQ(stored("learning_config_word_font_weight"), QStringLiteral("400"));
    EXPECT_FALSE(
        preferences->containsKey(QStringLiteral("learning_config_word_text_family_by_language")));

    EXPECT_EQ(fonts.selectWordTextFamily(QStringLiteral("ja"), 400, QStringLiteral("gone")),
              (ResolvedWordFont{QStringLiteral("System"), 400}));
    EXPECT_EQ(stored("learning_config_word_text_family"), QStringLiteral("System"));
    EXPECT_EQ(preferencesStore.getWordTextFamilyForLanguage(QStringLiteral("ja")),
              QStringLiteral("System"));
}

} // namespace
