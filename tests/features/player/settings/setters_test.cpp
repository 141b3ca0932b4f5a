// The display and study settings of the holder: each publishes first, then writes its
// preference; the synced ones schedule the upload of the learning defaults.

#include "settings_test_support.h"

namespace velmo::testing {
namespace {

class SettersTest : public SettingsFixture
{};

struct ToggleCase
{
    const char *name;
    void (LearningConfigCubit::*toggle)();
    const char *key;
    bool LearningConfigState::*field;
};

TEST_F(SettersTest, EveryToggleTwiceRestoresItsValueAndTheStoredKey)
{
    const ToggleCase cases[] = {
        {"sentence index", &LearningConfigCubit::toggleShowSentenceIndex,
         "learning_config_show_sentence_index", &LearningConfigState::showSentenceIndex},
        {"speaker", &LearningConfigCubit::toggleShowSpeaker, "learning_config_show_speaker",
         &LearningConfigState::showSpeaker},
        {"English phonetic", &LearningConfigCubit::toggleShowEnglishPhonetic,
         "learning_config_show_english_phonetic", &LearningConfigState::showEnglishPhonetic},
        {"furigana", &LearningConfigCubit::toggleShowFurigana, "learning_config_show_furigana",
         &LearningConfigState::showFurigana},
        {"pinyin", &LearningConfigCubit::toggleShowPinyin, "learning_config_show_pinyin",
         &LearningConfigState::showPinyin},
        {"romaji", &LearningConfigCubit::toggleShowRomaji, "learning_config_show_romaji",
         &LearningConfigState::showRomaji},
        {"Thai word spacing", &LearningConfigCubit::toggleShowThaiWordSpacing,
         "learning_config_show_thai_word_spacing", &LearningConfigState::showThaiWordSpacing},
        {"chunk", &LearningConfigCubit::toggleShowChunk, "learning_config_show_chunk",
         &LearningConfigState::showChunk},
        {"part of speech", &LearningConfigCubit::toggleShowPosTag, "learning_config_show_pos_tag",
         &LearningConfigState::showPosTag},
    };
    auto holder = makeHolder();
    for (const ToggleCase &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString key = QString::fromLatin1(entry.key);
        const bool initial = holder->state().*entry.field;
        QSignalSpy published(holder.get(), &CubitBase::stateChanged);
        (holder.get()->*entry.toggle)();
        EXPECT_EQ(holder->state().*entry.field, !initial);
        EXPECT_TRUE(storedAs(key, !initial));
        (holder.get()->*entry.toggle)();
        EXPECT_EQ(holder->state().*entry.field, initial);
        EXPECT_EQ(published.count(), 2);
        EXPECT_TRUE(storedAs(key, initial));
    }
    // The word tap mode toggles the same way and is stored by name.
    holder->toggleWordTapMode();
    EXPECT_EQ(holder->state().wordTapMode, WordTapMode::selection);
    EXPECT_TRUE(
        storedAs(QStringLiteral("learning_config_word_tap_mode"), QStringLiteral("selection")));
    holder->toggleWordTapMode();
    EXPECT_TRUE(
        storedAs(QStringLiteral("learning_config_word_tap_mode"), QStringLiteral("standard")));
}

TEST_F(SettersTest, EqualValuesPublishNothingAndOnlyTheUnguardedOnesWriteAgain)
{
    auto holder = makeHolder();
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    // Guarded: nothing is written.
    holder->setAutoPlayWordPronunciation(true);
    holder->setSkipHiddenContent(false);
    holder->setEvaluationDialect(SpeechEvaluationDialect::unspecified);
    // Unguarded: written again.
    holder->setEnglishPhoneticType(EnglishPhoneticType::us);
    holder->setEvaluationSlack(0);
    holder->setWordFontSize(18);
    EXPECT_EQ(published.count(), 0);
    EXPECT_TRUE(
        storedAs(QStringLiteral("learning_config_english_phonetic_type"), QStringLiteral("us")));
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_evaluation_slack"), 0.0));
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_word_font_size"), 18.0));
    for (const char *key :
         {"learning_config_auto_play_word_pronunciation", "learning_config_skip_hidden_content",
          "learning_config_evaluation_dialect"}) {
        EXPECT_FALSE(preferences->containsKey(QString::fromLatin1(key))) << key;
    }
}

TEST_F(SettersTest, SlackIsClampedAndOtherValuesAreStoredUnchecked)
{
    auto holder = makeHolder();
    holder->setEvaluationSlack(2.5);
    EXPECT_EQ(holder->state().evaluationSlack, 1.0);
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_evaluation_slack"), 1.0));
    holder->setEvaluationSlack(-3);
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_evaluation_slack"), -1.0));
    holder->setWordFontSize(96);
    holder->setWordFontWeight(950);
    holder->setPlaySpeed(7.5);
    holder->setEvaluationDialect(SpeechEvaluationDialect::enBr);
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_word_font_size"), 96.0));
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_word_font_weight"), qint64(950)));
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_play_speed"), 7.5));
    EXPECT_TRUE(
        storedAs(QStringLiteral("learning_config_evaluation_dialect"), QStringLiteral("enBr")));
    EXPECT_EQ(holder->state().wordFontWeight, 950);
}

TEST_F(SettersTest, SyncedSettingsUploadOnceWithOnlyTheValuesTheServerLacks)
{
    auto holder = makeHolder();
    signInWithDeviceDefaults(*holder);
    // Off and on again within the delay: the server already holds true.
    holder->setAutoPlayWordPronunciation(false);
    holder->setAutoPlayWordPronunciation(true);
    holder->setSkipHiddenContent(true);
    ASSERT_TRUE(storedAs(QStringLiteral("learning_config_skip_hidden_content"), true));
    const std::optional<json::Object> sent = uploadAfterDelay();
    ASSERT_TRUE(sent);
    EXPECT_EQ(jsonText(*sent), QStringLiteral(R"({"skipHiddenContent":true})"));
    EXPECT_EQ(user.saves.constLast().policy, SavePolicy::localUntilSynced);

    // Colour and highlight mode schedule at once and travel with their partners.
    holder->setSubtitleHighlightColor(SubtitleHighlightColor::fromName(QStringLiteral("#12AB34")));
    holder->setSentenceHighlightMode(SentenceHighlightMode::chunkFocus);
    const std::optional<json::Object> second = uploadAfterDelay();
    ASSERT_TRUE(second);
    EXPECT_EQ(jsonText(*second),
              QStringLiteral(
                  R"({"sentenceHighlightMode":"focus","japaneseChunkFocus":true,)"
                  R"("subtitleHighlightColor":"theme","subtitleHighlightCustomColor":"#12AB34"})"));
}

TEST_F(SettersTest, AFailedWriteSchedulesNoUploadAndIsReported)
{
    std::unique_ptr<PreferencesStore> unsaved = PreferencesStore::unsaved(
        QDir(folder.path()).filePath(QStringLiteral("other.json")), QStringLiteral("disk full"));
    LearningConfigEnvironment env = settingsEnvironment();
    env.preferences = unsaved.get();
    auto holder = std::make_unique<LearningConfigCubit>(env);
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));
    user.signIn(QStringLiteral("u1"), serverDefaults(fullServerDefaults()));
    holder->setSkipHiddenContent(true);
    EXPECT_TRUE(holder->state().skipHiddenContent);
    ASSERT_TRUE(waitUntil([&] {
        return !observer.errors.filter(QStringLiteral("hidden content skipping")).isEmpty();
    }));
    EXPECT_FALSE(uploadAfterDelay());
    holder->close();
}

TEST_F(SettersTest, ExpressionVisibilityTable)
{
    const QString a = QStringLiteral("phrasal_verb");
    const QString b = QStringLiteral("collocation");
    struct Case
    {
        const char *name;
        QStringList disabled;
        bool show;
        std::function<void(LearningConfigCubit &)> act;
        QStringList expectedDisabled;
        bool expectedShow;
    };
    const QList<Case> cases = {
        {"group on with all disabled enables both",
         {a, b},
         false,
         [&](LearningConfigCubit &h) { h.setExpressionTypesEnabled(true, {a, b}); },
         {},
         true},
        {"group on with one disabled keeps the set",
         {a},
         false,
         [&](LearningConfigCubit &h) { h.setExpressionTypesEnabled(true, {a, b}); },
         {a},
         true},
        {"group off keeps the set",
         {a, b},
         true,
         [&](LearningConfigCubit &h) { h.setExpressionTypesEnabled(false, {a, b}); },
         {a, b},
         false},
        {"an empty group never changes the set",
         {a},
         false,
         [&](LearningConfigCubit &h) { h.setExpressionTypesEnabled(true, {}); },
         {a},
         true},
        {"one type off while shown stays shown",
         {},
         true,
         [&](LearningConfigCubit &h) { h.setExpressionTypeEnabled(a, false); },
         {a},
         true},
        {"one type on while hidden shows",
         {a},
         false,
         [&](LearningConfigCubit &h) { h.setExpressionTypeEnabled(a, true); },
         {},
         true},
    };
    // Each case on preferences of its own: a closed holder's writes may still land.
    std::vector<std::unique_ptr<PreferencesStore>> stores;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        stores.push_back(PreferencesStore::open(
            QDir(folder.path()).filePath(QStringLiteral("case-%1.json").arg(stores.size()))));
        PreferencesStore &own = *stores.back();
        committed(own.setValue(QStringLiteral("learning_config_disabled_expression_types"),
                               entry.disabled));
        committed(own.setValue(QStringLiteral("learning_config_show_expression"), entry.show));
        LearningConfigEnvironment env = settingsEnvironment();
        env.preferences = &own;
        auto holder = std::make_unique<LearningConfigCubit>(env);
        ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));
        entry.act(*holder);
        EXPECT_EQ(holder->state().disabledExpressionTypes,
                  ExpressionTypeSet(entry.expectedDisabled));
        EXPECT_EQ(holder->state().showExpression, entry.expectedShow);
        EXPECT_EQ(own.getBool(QStringLiteral("learning_config_show_expression")),
                  entry.expectedShow);
        EXPECT_TRUE(waitUntil([&] {
            return ExpressionTypeSet(
                       own.getStringList(
                              QStringLiteral("learning_config_disabled_expression_types"))
                           .value_or(QStringList())) == ExpressionTypeSet(entry.expectedDisabled);
        }));
        holder->close();
    }
    waitUntil([] { return false; }, 100);
}

TEST_F(SettersTest, PersistentSpeedKeepsOnlyPresetsOtherThanNormal)
{
    auto holder = makeHolder();
    const QString key = QStringLiteral("learning_config_persistent_play_speed");
    struct Case
    {
        std::optional<double> given;
        std::optional<double> kept;
    };
    const Case cases[] = {
        {1.25, 1.25}, {1.0, std::nullopt}, {1.2504, 1.2504}, {1.0004, std::nullopt},
        {0.6, 0.6},   {1.3, std::nullopt}, {2.0, 2.0},       {std::nullopt, std::nullopt}};
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.given ? entry.given.value() : -1);
        awaitTask(holder->setPersistentPlaySpeed(entry.given));
        EXPECT_EQ(holder->state().persistentPlaySpeed, entry.kept);
        EXPECT_EQ(preferences->getDouble(key), entry.kept);
        EXPECT_EQ(holder->state().playSpeed, 1.0);
    }
}

TEST_F(SettersTest, AutoScrollIsLeftAloneInASingleSentenceLoop)
{
    auto holder = makeHolder();
    holder->_emitRuntimeState(
        holder->state().copyWith({.lastScrolledIndex = 4, .autoScroll = false}));
    holder->toggleAutoScroll(true);
    EXPECT_TRUE(holder->state().autoScroll);
    EXPECT_EQ(holder->state().lastScrolledIndex, -1);
    holder->_emitRuntimeState(holder->state().copyWith({.lastScrolledIndex = 3}));
    holder->toggleAutoScroll(false);
    EXPECT_FALSE(holder->state().autoScroll);
    EXPECT_EQ(holder->state().lastScrolledIndex, 3);

    holder->_emitRuntimeState(
        holder->state().copyWith({.playLoopMode = PlayLoopMode::singleSentence}));
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->toggleAutoScroll(true);
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(holder->state().autoScroll);
}

TEST_F(SettersTest, ASpeedSetBeforeTheLoopStartsReachesThePlayerWithTheLoop)
{
    auto holder = makeHolder();
    holder->setPlaySpeed(1.5);
    EXPECT_EQ(holder->state().playSpeed, 1.5);
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_play_speed"), 1.5));
    EXPECT_TRUE(player.rates.isEmpty());
    startLoop(*holder);
    ASSERT_TRUE(waitUntil([&] { return !player.rates.isEmpty(); }));
    EXPECT_EQ(player.rates.constLast(), 1.5);
    holder->setPlaySpeed(0.75);
    ASSERT_TRUE(waitUntil([&] { return player.rates.constLast() == 0.75; }));
}

TEST_F(SettersTest, MemoryOffShowsTheDefaultModesAtOnce)
{
    auto holder = makeHolder();
    holder->core().loopSnapshotStore().setCurrentTranscriptId(5);
    holder->setSubtitleDisplayMode(LearningConfigSubtitleDisplayMode::none);
    EXPECT_EQ(holder->state().subtitleDisplayMode, LearningConfigSubtitleDisplayMode::none);
    awaitTask(holder->setRememberLoopProgress(false));
    EXPECT_EQ(holder->state().subtitleDisplayMode, LearningConfigSubtitleDisplayMode::show);
    EXPECT_FALSE(holder->state().rememberLoopProgress);
    EXPECT_EQ(preferences->getBool(QStringLiteral("learning_config_remember_loop_progress")),
              false);
    // The stored override stays for when memory is switched on again.
    EXPECT_TRUE(waitUntil([&] {
        return preferences->containsKey(
            QStringLiteral("learning_config_transcript_display_override_5"));
    }));
}

TEST_F(SettersTest, WordBookMarksAndTheHintAndColours)
{
    auto holder = makeHolder();
    awaitTask(holder->setShowWordBookMarks(false));
    awaitTask(holder->setMarkMasteredWords(true));
    EXPECT_FALSE(holder->state().markMasteredWords);
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("learning_config_mark_mastered_words")));
    awaitTask(holder->setShowWordBookMarks(true));
    awaitTask(holder->setMarkMasteredWords(true));
    EXPECT_TRUE(holder->state().markMasteredWords);
    EXPECT_EQ(preferences->getBool(QStringLiteral("learning_config_mark_mastered_words")), true);

    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->markAutoPlayWordPronunciationHintShown();
    holder->markAutoPlayWordPronunciationHintShown();
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(storedAs(
        QStringLiteral("learning_config_has_shown_auto_play_word_pronunciation_hint"), true));

    const SubtitleHighlightColor custom =
        SubtitleHighlightColor::fromName(QStringLiteral("#12AB34"));
    holder->setSubtitleHighlightColor(custom);
    holder->setSubtitleHighlightColor(SubtitleHighlightColor::fromName(QStringLiteral("amber")));
    EXPECT_EQ(holder->state().subtitleHighlightColor.name(), QStringLiteral("amber"));
    EXPECT_EQ(holder->state().lastCustomSubtitleHighlightColor, custom);
    EXPECT_TRUE(storedAs(QStringLiteral("learning_config_subtitle_highlight_color"),
                         QStringLiteral("amber")));
    EXPECT_EQ(preferences->getString(
                  QStringLiteral("learning_config_last_custom_subtitle_highlight_color")),
              QStringLiteral("#12AB34"));
}

TEST_F(SettersTest, MarkedValuesSurviveAChangeOfContentLanguage)
{
    auto holder = makeHolder();
    // Each call sets the value the record already has; the mark counts all the same.
    holder->setWordFontSize(18);
    holder->setSentenceHighlightMode(SentenceHighlightMode::focus);
    holder->toggleShowRomaji();
    holder->toggleShowRomaji();
    holder->setSentenceHighlightMode(SentenceHighlightMode::color);
    awaitTask(holder->setContentLanguage(QStringLiteral("ja")));
    EXPECT_EQ(holder->state().contentLanguage, QStringLiteral("ja"));
    EXPECT_EQ(holder->state().wordFontSize, 18.0);
    EXPECT_FALSE(holder->state().showRomaji);
    EXPECT_EQ(holder->state().sentenceHighlightMode, SentenceHighlightMode::color);
}

} // namespace
} // namespace velmo::testing
