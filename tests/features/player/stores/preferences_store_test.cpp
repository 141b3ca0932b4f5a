#include "features/player/stores/stores_test_support.h"

using namespace velmo;
using namespace velmo::testing;

namespace {

class PreferencesStoreTest : public StoresFixture
{
protected:
    LearningConfigPreferencesStore preferencesStore{storageGetter()};
};

TEST_F(PreferencesStoreTest, FreshInstallationLoadsEveryDefault)
{
    const StoredLearningConfigPreferences expected{
        .showSpeaker = false,
        .showSentenceIndex = false,
        .wordFontSize = 18,
        .hasSavedWordFontSize = false,
        .wordTextFamily = QStringLiteral("System"),
        .wordFontWeight = 700,
        .hasSavedWordFontWeight = false,
        .translateDisplayMode = QStringLiteral("show"),
        .showFurigana = true,
        .showPinyin = true,
        .showRomaji = false,
        .hasSavedShowRomaji = false,
        .showThaiWordSpacing = true,
        .showChunk = true,
        .showPosTag = true,
        .showWordBookMarks = true,
        .markMasteredWords = false,
        .playSpeed = 1,
        .persistentPlaySpeed = std::nullopt,
        .playerProgressBarDisplayMode = QStringLiteral("compact"),
        .sentenceHighlightMode = QStringLiteral("focus"),
        .hasSavedSentenceHighlightMode = false,
        .subtitleHighlightColor = QStringLiteral("theme"),
        .lastCustomSubtitleHighlightColor = std::nullopt,
        .showExpression = true,
        .disabledExpressionTypes = {},
        .showEnglishPhonetic = false,
        .englishPhoneticType = QStringLiteral("us"),
        .wordTapMode = QStringLiteral("standard"),
        .autoPlayWordPronunciation = true,
        .skipHiddenContent = false,
        .hasShownAutoPlayWordPronunciationHint = false,
        .evaluationSlack = 0,
        .evaluationDialect = SpeechEvaluationDialect::unspecified,
        .rememberLoopProgress = true,
        .subtitleDisplayMode = QStringLiteral("show"),
    };
    EXPECT_EQ(preferencesStore.load(), expected);
}

// Every writer reaches its own row: all values saved away from their defaults read back as saved,
// and every presence flag turns on.
TEST_F(PreferencesStoreTest, EverySaveIsLoadedBackIntoItsOwnRow)
{
    LearningConfigPreferencesStore &s = preferencesStore;
    s.saveShowSpeaker(true);
    s.saveShowSentenceIndex(true);
    s.saveWordFontSize(22.5);
    s.saveWordTextFamily(QStringLiteral("noto-serif"));
    s.saveWordFontWeight(500);
    s.saveTranslateDisplayMode(QStringLiteral("clickToShow"));
    s.saveShowFurigana(false);
    s.saveShowPinyin(true);
    s.saveShowRomaji(true);
    s.saveShowThaiWordSpacing(false);
    s.saveShowChunk(false);
    s.saveShowPosTag(false);
    s.saveShowWordBookMarks(false);
    s.saveMarkMasteredWords(true);
    s.savePlaySpeed(1.25);
    s.savePersistentPlaySpeed(0.75);
    s.saveSentenceHighlightMode(QStringLiteral("chunkFocus"));
    s.saveSubtitleHighlightColor(QStringLiteral("#12ab34"));
    s.saveShowEnglishPhonetic(true);
    s.saveEnglishPhoneticType(QStringLiteral("uk"));
    s.saveWordTapMode(QStringLiteral("selection"));
    s.saveAutoPlayWordPronunciation(false);
    s.saveSkipHiddenContent(true);
    s.saveHasShownAutoPlayWordPronunciationHint();
    s.saveEvaluationSlack(0.4);
    s.saveEvaluationDialect(SpeechEvaluationDialect::enBr);
    s.saveRememberLoopProgress(false);
    committed(s.saveSubtitleDisplayMode(QStringLiteral("none")));
    awaitTask(s.saveExpressionVisibility({QStringLiteral("chunk")}, false));

    const StoredLearningConfigPreferences expected{
        .showSpeaker = true,
        .showSentenceIndex = true,
        .wordFontSize = 22.5,
        .hasSavedWordFontSize = true,
        .wordTextFamily = QStringLiteral("noto-serif"),
        .wordFontWeight = 500,
        .hasSavedWordFontWeight = true,
        .translateDisplayMode = QStringLiteral("clickToShow"),
        .showFurigana = false,
        .showPinyin = true,
        .showRomaji = true,
        .hasSavedShowRomaji = true,
        .showThaiWordSpacing = false,
        .showChunk = false,
        .showPosTag = false,
        .showWordBookMarks = false,
        .markMasteredWords = true,
        .playSpeed = 1.25,
        .persistentPlaySpeed = 0.75,
        .playerProgressBarDisplayMode = QStringLiteral("compact"),
        .sentenceHighlightMode = QStringLiteral("chunkFocus"),
        .hasSavedSentenceHighlightMode = true,
        .subtitleHighlightColor = QStringLiteral("#12ab34"),
        .lastCustomSubtitleHighlightColor = QStringLiteral("#12ab34"),
        .showExpression = false,
        .disabledExpressionTypes = {QStringLiteral("chunk")},
        .showEnglishPhonetic = true,
        .englishPhoneticType = QStringLiteral("uk"),
        .wordTapMode = QStringLiteral("selection"),
        .autoPlayWordPronunciation = false,
        .skipHiddenContent = true,
        .hasShownAutoPlayWordPronunciationHint = true,
        .evaluationSlack = 0.4,
        .evaluationDialect = SpeechEvaluationDialect::enBr,
        .rememberLoopProgress = false,
        .subtitleDisplayMode = QStringLiteral("none"),
    };
    EXPECT_EQ(s.load(), expected);

    committed(s.savePersistentPlaySpeed(std::nullopt));
    EXPECT_EQ(s.load().persistentPlaySpeed, std::nullopt);
}

TEST_F(PreferencesStoreTest, OlderKeysCarryOver)
{
    store(QStringLiteral("learning_config_show_furigana"), false);
    store(QStringLiteral("learning_config_show_subtitle"), false);
    store(QStringLiteral("learning_config_expression_types"),
          QStringList{QStringLiteral("collocation"), QStringLiteral("chunk")});
    StoredLearningConfigPreferences loaded = preferencesStore.load();
    EXPECT_FALSE(loaded.showPinyin);
    EXPECT_EQ(loaded.subtitleDisplayMode, QStringLiteral("none"));
    EXPECT_EQ(loaded.disabledExpressionTypes,
              (QStringList{QStringLiteral("phrasal_verb"), QStringLiteral("set_phrase"),
                           QStringLiteral("oral_expression")}));
    EXPECT_TRUE(loaded.showExpression);

    committed(preferencesStore.saveSubtitleDisplayMode(QStringLiteral("show")));
    EXPECT_EQ(preferencesStore.load().subtitleDisplayMode, QStringLiteral("show"));
    // The older switch is only read, never rewritten.
    EXPECT_EQ(preferences->getBool(QStringLiteral("learning_config_show_subtitle")), false);

    store(QStringLiteral("learning_config_expression_types"), QStringList());
    loaded = preferencesStore.load();
    EXPECT_TRUE(loaded.disabledExpressionTypes.isEmpty());
    EXPECT_FALSE(loaded.showExpression);
}

TEST_F(PreferencesStoreTest, OnlyAHashAndSixHexDigitsBecomeTheLastCustomColour)
{
    struct Case
    {
        const char *color;
        std::optional<QString> lastCustom;
    };
    const Case cases[] = {
        {"#aB12fE", QStringLiteral("#aB12fE")}, {"#12345", std::nullopt}, {"amber", std::nullopt}};
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.color);
        committed(preferences->remove(
            QStringLiteral("learning_config_last_custom_subtitle_highlight_color")));
        committed(preferencesStore.saveSubtitleHighlightColor(QString::fromLatin1(entry.color)));
        const StoredLearningConfigPreferences loaded = preferencesStore.load();
        EXPECT_EQ(loaded.subtitleHighlightColor, QString::fromLatin1(entry.color));
        EXPECT_EQ(loaded.lastCustomSubtitleHighlightColor, entry.lastCustom);
    }
}

TEST_F(PreferencesStoreTest, PerLanguageFontIsOneEntryOfTheMap)
{
    const QString key = QStringLiteral("learning_config_word_text_family_by_language");
    committed(preferencesStore.saveWordTextFamilyForLanguage(QString(), QStringLiteral("a")));
    EXPECT_FALSE(preferences->containsKey(key));

    store(key, QStringLiteral("{not json"));
    committed(preferencesStore.saveWordTextFamilyForLanguage(QStringLiteral("ja"),
                                                             QStringLiteral("noto-jp")));
    EXPECT_EQ(preferences->getString(key), QStringLiteral("{\"ja\":\"noto-jp\"}"));

    committed(preferencesStore.saveWordTextFamilyForLanguage(QStringLiteral("th"),
                                                             QStringLiteral("sarabun")));
    EXPECT_EQ(preferencesStore.getWordTextFamilyForLanguage(QStringLiteral("ja")),
              QStringLiteral("noto-jp"));
    EXPECT_EQ(preferencesStore.getWordTextFamilyForLanguage(QStringLiteral("th")),
              QStringLiteral("sarabun"));
    EXPECT_EQ(preferencesStore.getWordTextFamilyForLanguage(QStringLiteral("ko")), std::nullopt);
}

} // namespace
