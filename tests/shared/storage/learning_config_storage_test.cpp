#include "shared/storage/learning_config_storage.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <qcoro/qcorofuture.h>

using namespace velmo;
using velmo::testing::awaitTask;

class LearningConfigStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences =
            PreferencesStore::open(QDir(m_dir.path()).filePath(QStringLiteral("preferences.json")));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_preferences;
};

TEST_F(LearningConfigStorageTest, FreshInstallationGivesEveryDefault)
{
    const LearningConfigStorage storage(*m_preferences);
    EXPECT_EQ(storage.getPlaySpeed(), 1.0);
    EXPECT_EQ(storage.getPersistentPlaySpeed(), std::nullopt);
    EXPECT_EQ(storage.getVolume(), 1.0);
    EXPECT_EQ(storage.getTtsSlowRate(), 0.8);
    EXPECT_EQ(storage.getDefaultPlayLoopMode(), std::nullopt);
    EXPECT_EQ(storage.getDefaultSingleSentenceLoopTargetCount(), std::nullopt);
    EXPECT_EQ(storage.getSingleSentenceLoopIntervalSeconds(), 0);
    EXPECT_EQ(storage.getDefaultFullLoopTargetCount(), std::nullopt);
    EXPECT_TRUE(storage.getRememberLoopProgress());
    EXPECT_FALSE(storage.getHasShownLoopModeHint());
    EXPECT_EQ(storage.getSubtitleDisplayMode(), QStringLiteral("show"));
    EXPECT_EQ(storage.getTranslateDisplayMode(), QStringLiteral("show"));
    EXPECT_FALSE(storage.getShowSpeaker());
    EXPECT_FALSE(storage.getShowSentenceIndex());
    EXPECT_EQ(storage.getPlayerProgressBarDisplayMode(), QStringLiteral("compact"));
    EXPECT_EQ(storage.getSentenceHighlightMode(), QStringLiteral("focus"));
    EXPECT_FALSE(storage.hasSavedSentenceHighlightMode());
    EXPECT_EQ(storage.getSubtitleHighlightColor(), QStringLiteral("theme"));
    EXPECT_EQ(storage.getLastCustomSubtitleHighlightColor(), std::nullopt);
    EXPECT_EQ(storage.getHiddenSubtitleBlurSigma(), 3.0);
    EXPECT_EQ(storage.getSubtitleMaskOpacity(), 0.9);
    EXPECT_FALSE(storage.getSkipHiddenContent());
    EXPECT_EQ(storage.getWordFontSize(), 18.0);
    EXPECT_EQ(storage.getWordFontWeight(), 700);
    EXPECT_EQ(storage.getWordTextFamily(), QStringLiteral("System"));
    EXPECT_TRUE(storage.getWordTextFamilyByLanguage().isEmpty());
    EXPECT_TRUE(storage.getShowFurigana());
    EXPECT_TRUE(storage.getShowPinyin());
    EXPECT_FALSE(storage.getShowRomaji());
    EXPECT_TRUE(storage.getShowThaiWordSpacing());
    EXPECT_TRUE(storage.getShowChunk());
    EXPECT_TRUE(storage.getShowPosTag());
    EXPECT_TRUE(storage.getShowWordBookMarks());
    EXPECT_FALSE(storage.getMarkMasteredWords());
    EXPECT_FALSE(storage.getShowEnglishPhonetic());
    EXPECT_EQ(storage.getEnglishPhoneticType(), QStringLiteral("us"));
    EXPECT_EQ(storage.getWordTapMode(), QStringLiteral("standard"));
    EXPECT_TRUE(storage.getAutoPlayWordPronunciation());
    EXPECT_FALSE(storage.getHasShownAutoPlayWordPronunciationHint());
    EXPECT_EQ(storage.getExpressionVisibility(), std::pair(QStringList(), true));
    EXPECT_EQ(storage.getEvaluationSlack(), 0.0);
    EXPECT_EQ(storage.getEvaluationDialect(), SpeechEvaluationDialect::unspecified);
    EXPECT_EQ(storage.getGenerateContentSpeakerIntervalSeconds(), std::nullopt);
    EXPECT_EQ(storage.getGenerateContentSentenceIntervalSeconds(), std::nullopt);
}

TEST_F(LearningConfigStorageTest, ValuesOfAnotherKindReadAsTheDefault)
{
    m_preferences->setString(QStringLiteral("learning_config_play_speed"), QStringLiteral("fast"));
    m_preferences->setInt(QStringLiteral("learning_config_show_furigana"), 0);
    m_preferences->setBool(QStringLiteral("learning_config_subtitle_display_mode"), false);
    m_preferences->setString(QStringLiteral("learning_config_evaluation_dialect"),
                             QStringLiteral("enAu"));
    m_preferences->setDouble(QStringLiteral("learning_config_word_font_weight"), 500.5);
    m_preferences->setInt(QStringLiteral("learning_config_volume"),
                          0); // a whole number stands for the real
    const LearningConfigStorage storage(*m_preferences);
    EXPECT_EQ(storage.getPlaySpeed(), 1.0);
    EXPECT_TRUE(storage.getShowFurigana());
    EXPECT_EQ(storage.getSubtitleDisplayMode(), QStringLiteral("show"));
    EXPECT_EQ(storage.getEvaluationDialect(), SpeechEvaluationDialect::unspecified);
    EXPECT_EQ(storage.getWordFontWeight(), 700);
    EXPECT_TRUE(storage.hasSavedWordFontWeight());
    EXPECT_EQ(storage.getVolume(), 0.0);
}

TEST_F(LearningConfigStorageTest, ClampsAndRoundTrips)
{
    LearningConfigStorage storage(*m_preferences);
    storage.saveSubtitleMaskOpacity(0.05);
    EXPECT_EQ(storage.getSubtitleMaskOpacity(), 0.2);
    storage.saveHiddenSubtitleBlurSigma(12.0);
    EXPECT_EQ(storage.getHiddenSubtitleBlurSigma(), 8.0);
    storage.saveHiddenSubtitleBlurSigma(-1.0);
    EXPECT_EQ(storage.getHiddenSubtitleBlurSigma(), 0.0);

    storage.savePersistentPlaySpeed(1.25);
    storage.saveDefaultPlayLoopMode(QStringLiteral("singleSentence"));
    storage.saveDefaultFullLoopTargetCount(3);
    storage.saveEvaluationDialect(SpeechEvaluationDialect::enBr);
    storage.saveHasShownLoopModeHint();
    EXPECT_EQ(storage.getPersistentPlaySpeed(), 1.25);
    EXPECT_EQ(storage.getDefaultPlayLoopMode(), QStringLiteral("singleSentence"));
    EXPECT_EQ(storage.getDefaultFullLoopTargetCount(), 3);
    EXPECT_EQ(m_preferences->getString(QStringLiteral("learning_config_evaluation_dialect")),
              QStringLiteral("enBr"));
    EXPECT_TRUE(storage.getHasShownLoopModeHint());

    // Saving nothing removes the key.
    storage.savePersistentPlaySpeed(std::nullopt);
    storage.saveDefaultPlayLoopMode(std::nullopt);
    awaitTask([](QFuture<void> f) -> QCoro::Task<void> {
        co_await f;
    }(storage.saveDefaultFullLoopTargetCount(std::nullopt)));
    EXPECT_FALSE(
        m_preferences->containsKey(QStringLiteral("learning_config_persistent_play_speed")));
    EXPECT_FALSE(
        m_preferences->containsKey(QStringLiteral("learning_config_default_play_loop_mode")));
    EXPECT_FALSE(m_preferences->containsKey(
        QStringLiteral("learning_config_default_full_loop_target_count")));
}

TEST_F(LearningConfigStorageTest, CarriesOverOlderKeys)
{
    LearningConfigStorage storage(*m_preferences);
    m_preferences->setBool(QStringLiteral("learning_config_show_subtitle"), false);
    EXPECT_EQ(storage.getSubtitleDisplayMode(), QStringLiteral("none"));
    m_preferences->setBool(QStringLiteral("learning_config_show_subtitle"), true);
    EXPECT_EQ(storage.getSubtitleDisplayMode(), QStringLiteral("show"));
    storage.saveSubtitleDisplayMode(QStringLiteral("clickToShow"));
    EXPECT_EQ(storage.getSubtitleDisplayMode(), QStringLiteral("clickToShow"));
    EXPECT_EQ(m_preferences->getBool(QStringLiteral("learning_config_show_subtitle")), true);

    storage.saveShowFurigana(false);
    EXPECT_FALSE(storage.getShowPinyin());
    storage.saveShowPinyin(true);
    EXPECT_TRUE(storage.getShowPinyin());
    EXPECT_FALSE(storage.getShowFurigana());

    m_preferences->setStringList(QStringLiteral("learning_config_expression_types"),
                                 {QStringLiteral("collocation"), QStringLiteral("chunk")});
    EXPECT_EQ(storage.getExpressionVisibility(),
              std::pair(QStringList{QStringLiteral("phrasal_verb"), QStringLiteral("set_phrase"),
                                    QStringLiteral("oral_expression")},
                        true));
    m_preferences->setStringList(QStringLiteral("learning_config_expression_types"), {});
    EXPECT_EQ(storage.getExpressionVisibility(), std::pair(QStringList(), false));
    EXPECT_FALSE(
        m_preferences->containsKey(QStringLiteral("learning_config_disabled_expression_types")));

    awaitTask(storage.saveExpressionVisibility({QStringLiteral("chunk")}, false));
    EXPECT_EQ(storage.getExpressionVisibility(),
              std::pair(QStringList{QStringLiteral("chunk")}, false));
    EXPECT_EQ(m_preferences->getStringList(QStringLiteral("learning_config_expression_types")),
              QStringList());
}

TEST_F(LearningConfigStorageTest, HighlightColourKeepsTheLastCustomColour)
{
    LearningConfigStorage storage(*m_preferences);
    storage.saveSubtitleHighlightColor(QStringLiteral("#1A2B3C"));
    storage.saveSubtitleHighlightColor(QStringLiteral("theme"));
    EXPECT_EQ(storage.getSubtitleHighlightColor(), QStringLiteral("theme"));
    EXPECT_EQ(storage.getLastCustomSubtitleHighlightColor(), QStringLiteral("#1A2B3C"));
    for (const char *notCustom : {"#12345", "#1a2b3c4", " #1a2b3c", "amber"}) {
        storage.saveSubtitleHighlightColor(QLatin1String(notCustom));
        EXPECT_EQ(storage.getSubtitleHighlightColor(), QLatin1String(notCustom));
        EXPECT_EQ(storage.getLastCustomSubtitleHighlightColor(), QStringLiteral("#1A2B3C"))
            << notCustom;
    }
    storage.saveSubtitleHighlightColor(QStringLiteral("#1a2b3c"));
    EXPECT_EQ(storage.getLastCustomSubtitleHighlightColor(), QStringLiteral("#1a2b3c"));
}

TEST_F(LearningConfigStorageTest, PerLanguageFontMap)
{
    LearningConfigStorage storage(*m_preferences);
    const QString key = QStringLiteral("learning_config_word_text_family_by_language");
    for (const char *damaged : {"[\"ja\"]", "not json", "", "\"text\""}) {
        m_preferences->setString(key, QLatin1String(damaged));
        EXPECT_TRUE(storage.getWordTextFamilyByLanguage().isEmpty()) << damaged;
    }
    m_preferences->setString(key, QStringLiteral(R"({"ja":"Noto Serif JP","ko":3})"));
    const QMap<QString, QString> mixed = storage.getWordTextFamilyByLanguage();
    EXPECT_EQ(mixed.value(QStringLiteral("ko")), QStringLiteral("3"));

    storage.saveWordTextFamilyForLanguage(QStringLiteral("zh"), QStringLiteral("Kai"));
    storage.saveWordTextFamilyForLanguage(QStringLiteral("ja"), QStringLiteral("Mincho"));
    storage.saveWordTextFamilyForLanguage(QString(), QStringLiteral("Ignored"));
    const QMap<QString, QString> families = storage.getWordTextFamilyByLanguage();
    EXPECT_EQ(families.size(), 3);
    EXPECT_EQ(families.value(QStringLiteral("zh")), QStringLiteral("Kai"));
    EXPECT_EQ(families.value(QStringLiteral("ja")), QStringLiteral("Mincho"));
}

TEST_F(LearningConfigStorageTest, PerTranscriptRecords)
{
    LearningConfigStorage storage(*m_preferences);
    storage.saveTranscriptLoopSnapshot(12, QStringLiteral("{\"a\":1}"));
    storage.saveTranscriptLoopSnapshot(7, QStringLiteral("damaged"));
    m_preferences->setString(QStringLiteral("learning_config_transcript_loop_snapshot_abc"),
                             QStringLiteral("{}"));
    storage.saveTranscriptDisplayOverride(12, QStringLiteral("{\"subtitleDisplayMode\":\"none\"}"));

    EXPECT_EQ(storage.getTranscriptLoopSnapshot(7), QStringLiteral("damaged"));
    QList<qint64> ids = storage.getAllTranscriptIdsWithSnapshots();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{7, 12}));

    storage.clearTranscriptLoopSnapshot(7);
    EXPECT_EQ(storage.getTranscriptLoopSnapshot(7), std::nullopt);
    awaitTask(storage.clearAllTranscriptLoopSnapshots());
    EXPECT_FALSE(
        m_preferences->containsKey(QStringLiteral("learning_config_transcript_loop_snapshot_abc")));
    EXPECT_TRUE(storage.getAllTranscriptIdsWithSnapshots().isEmpty());
    EXPECT_EQ(storage.getTranscriptDisplayOverride(12),
              QStringLiteral("{\"subtitleDisplayMode\":\"none\"}"));
    awaitTask(storage.clearAllTranscriptDisplayOverrides());
    EXPECT_EQ(storage.getTranscriptDisplayOverride(12), std::nullopt);
}

TEST_F(LearningConfigStorageTest, FullscreenSubtitlePositions)
{
    LearningConfigStorage storage(*m_preferences);
    const FullscreenSubtitleScope signedOut{QStringLiteral("desktop-landscape"), 42, std::nullopt};
    const FullscreenSubtitleScope signedIn{QStringLiteral("desktop-landscape"), 42,
                                           QStringLiteral("a b/c@d")};
    EXPECT_EQ(LearningConfigStorage::subtitlePositionKey(signedOut),
              QStringLiteral("fullscreen_subtitle_position_v2_local_42_desktop-landscape"));
    EXPECT_EQ(LearningConfigStorage::subtitlePositionKey(signedIn),
              QStringLiteral("fullscreen_subtitle_position_v2_a%20b%2Fc%40d_42_desktop-landscape"));

    storage.saveScopedFullscreenSubtitlePosition(signedIn, {0.25, -0.5, true});
    EXPECT_EQ(storage.getScopedFullscreenSubtitlePosition(signedIn),
              (FullscreenSubtitlePosition{0.25, -0.5, true}));
    EXPECT_EQ(storage.getScopedFullscreenSubtitlePosition(signedOut), std::nullopt);

    const QString scopedKey = LearningConfigStorage::subtitlePositionKey(signedOut);
    const std::pair<const char *, std::optional<FullscreenSubtitlePosition>> scopedCases[] = {
        {R"({"x":3,"y":-0.5})", FullscreenSubtitlePosition{1.0, -0.5, false}},
        {R"({"x":0.1,"y":0.2,"pendingSync":"yes"})", std::nullopt},
        {R"({"x":"0.1","y":0.2})", std::nullopt},
        {R"({"x":1e999,"y":0})", std::nullopt},
        {R"([0.1,0.2])", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const auto &[stored, expected] : scopedCases) {
        m_preferences->setString(scopedKey, QLatin1String(stored));
        EXPECT_EQ(storage.getScopedFullscreenSubtitlePosition(signedOut), expected) << stored;
    }

    const QString legacyKey = QStringLiteral("transcript_fullscreen_subtitle_position_42");
    const std::pair<const char *, std::optional<std::pair<double, double>>> legacyCases[] = {
        {"[0.5, 3]", std::pair(0.5, 1.0)}, {"[-2, 0]", std::pair(-1.0, 0.0)},
        {"[0.5]", std::nullopt},           {R"({"x":0.5})", std::nullopt},
        {"[0.5, \"1\"]", std::nullopt},    {"[0.5, 0.1, 0.2]", std::nullopt},
    };
    for (const auto &[stored, expected] : legacyCases) {
        m_preferences->setString(legacyKey, QLatin1String(stored));
        EXPECT_EQ(storage.getFullscreenSubtitlePosition(42), expected) << stored;
    }
    storage.clearLegacyFullscreenSubtitlePosition(42);
    EXPECT_FALSE(m_preferences->containsKey(legacyKey));
}
