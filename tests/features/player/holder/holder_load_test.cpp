// The holder's start-up load from the learning preferences, its publication path and its close.

#include "holder_test_support.h"

namespace velmo::testing {
namespace {

class HolderLoadTest : public HolderFixture
{};

TEST_F(HolderLoadTest, WithoutPreferencesOnlyThaiWordSpacingDiffersAndTheSpeedReachesThePlayer)
{
    auto holder = std::make_unique<LearningConfigCubit>(environment());
    // The loop runs before the load ends: the load's speed follows the loop's own.
    startLoop(*holder);
    store(QStringLiteral("learning_config_play_speed"), 1.5);
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));

    LearningConfigState expected;
    expected.showThaiWordSpacing = true;
    expected.playSpeed = 1.5;
    EXPECT_EQ(holder->state(), expected);
    ASSERT_TRUE(waitUntil([&] { return player.rates.size() == 2; }));
    EXPECT_EQ(player.rates, (QList<double>{1.0, 1.5}));
    EXPECT_TRUE(holder->isFollowingAccount());
}

TEST_F(HolderLoadTest, AnEqualLoadPublishesNothingAndStillAppliesTheSpeed)
{
    store(QStringLiteral("learning_config_show_thai_word_spacing"), false);
    auto holder = std::make_unique<LearningConfigCubit>(environment());
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    startLoop(*holder);
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));
    ASSERT_TRUE(waitUntil([&] { return player.rates.size() == 2; }));
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(holder->state(), LearningConfigState{});
}

struct StoredCase
{
    const char *name;
    QList<std::pair<QString, PreferenceValue>> preferences;
    std::function<void(const LearningConfigState &)> check;
};

TEST_F(HolderLoadTest, StoredNamesReadByTheLoadTable)
{
    const QList<StoredCase> cases = {
        {"compact progress bar reads as full",
         {{QStringLiteral("learning_config_player_progress_bar_display_mode"),
           QStringLiteral("compact")}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.playerProgressBarDisplayMode, PlayerProgressBarDisplayMode::full);
         }},
        {"progress bar none",
         {{QStringLiteral("learning_config_player_progress_bar_display_mode"),
           QStringLiteral("none")}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.playerProgressBarDisplayMode, PlayerProgressBarDisplayMode::none);
         }},
        {"highlight mode in the wrong case reads as focus",
         {{QStringLiteral("learning_config_sentence_highlight_mode"), QStringLiteral("Focus")}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::focus);
         }},
        {"highlight mode sentence",
         {{QStringLiteral("learning_config_sentence_highlight_mode"), QStringLiteral("sentence")}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.sentenceHighlightMode, SentenceHighlightMode::sentence);
         }},
        {"a preset as last custom colour is absent",
         {{QStringLiteral("learning_config_last_custom_subtitle_highlight_color"),
           QStringLiteral("amber")}},
         [](const LearningConfigState &s) { EXPECT_FALSE(s.lastCustomSubtitleHighlightColor); }},
        {"a custom last colour stays",
         {{QStringLiteral("learning_config_last_custom_subtitle_highlight_color"),
           QStringLiteral("#12AB34")}},
         [](const LearningConfigState &s) {
             ASSERT_TRUE(s.lastCustomSubtitleHighlightColor);
             EXPECT_EQ(s.lastCustomSubtitleHighlightColor->name(), QStringLiteral("#12AB34"));
         }},
        {"an unknown font shows as System",
         {{QStringLiteral("learning_config_word_text_family"), QStringLiteral("NoSuchFont")}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.wordTextFamily, QStringLiteral("System"));
         }},
        {"the old subtitle switch off gives none twice",
         {{QStringLiteral("learning_config_show_subtitle"), false}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.subtitleDisplayMode, LearningConfigSubtitleDisplayMode::none);
             EXPECT_EQ(s.defaultSubtitleDisplayMode, LearningConfigSubtitleDisplayMode::none);
         }},
        {"an unknown translation mode shows",
         {{QStringLiteral("learning_config_translate_display_mode"), QStringLiteral("hidden")}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.translateDisplayMode, LearningConfigTranslateDisplayMode::show);
             EXPECT_EQ(s.defaultTranslateDisplayMode, LearningConfigTranslateDisplayMode::show);
         }},
        {"loop defaults reach the record and the defaults",
         {{QStringLiteral("learning_config_default_play_loop_mode"), QStringLiteral("segment")},
          {QStringLiteral("learning_config_default_full_loop_target_count"), qint64(3)},
          {QStringLiteral("learning_config_single_sentence_loop_interval"), qint64(2)}},
         [](const LearningConfigState &s) {
             EXPECT_EQ(s.fullLoopTargetCount, 3);
             EXPECT_EQ(s.singleSentenceLoopIntervalSeconds, 2);
             EXPECT_EQ(s.playLoopMode, PlayLoopMode::none);
         }},
    };
    for (const StoredCase &storedCase : cases) {
        SCOPED_TRACE(storedCase.name);
        for (const auto &[key, value] : storedCase.preferences)
            store(key, value);
        auto holder = makeReadyHolder();
        storedCase.check(holder->state());
        holder->close();
        for (const auto &[key, value] : storedCase.preferences)
            committed(preferences->remove(key));
    }
}

TEST_F(HolderLoadTest, LoopDefaultsAreReadAndSent)
{
    store(QStringLiteral("learning_config_default_play_loop_mode"), QStringLiteral("abLoop"));
    store(QStringLiteral("learning_config_default_single_sentence_loop_target_count"), qint64(4));
    auto holder = std::make_unique<LearningConfigCubit>(environment());
    QSignalSpy sent(holder.get(), &LearningConfigCubit::loopDefaultsChanged);
    ASSERT_TRUE(waitUntil([&] { return holder->isLocalConfigReady(); }));
    const LoopDefaultsSnapshot expected{PlayLoopMode::none, 4, 0, std::nullopt};
    EXPECT_EQ(holder->loopDefaults(), expected);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<LoopDefaultsSnapshot>(), expected);
}

TEST_F(HolderLoadTest, ClosingDuringTheLoadPublishesNothing)
{
    store(QStringLiteral("learning_config_show_speaker"), true);
    auto holder = std::make_unique<LearningConfigCubit>(environment());
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(holder->state().showSpeaker);
}

TEST_F(HolderLoadTest, AFailingStoreLeavesTheHolderReadyAndNotFollowingTheAccount)
{
    LearningConfigEnvironment env = environment();
    env.storage = []() -> LearningConfigStorage {
        throw std::runtime_error("preferences unreadable");
    };
    LearningConfigCubit holder(std::move(env));
    bool waited = false;
    auto wait = [&]() -> QCoro::Task<void> {
        co_await holder.waitForLocalConfigReady();
        waited = true;
    };
    wait();
    ASSERT_TRUE(waitUntil([&] { return waited; }));
    EXPECT_TRUE(holder.isLocalConfigReady());
    EXPECT_FALSE(holder.isFollowingAccount());
    EXPECT_EQ(holder.state(), LearningConfigState{});
    // The account is not followed: a sign-in reaches nothing.
    user.signIn(QStringLiteral("u1"));
    EXPECT_TRUE(user.saves.isEmpty());
}

TEST_F(HolderLoadTest, PublishingResetsTheWatchObservationOnASegmentChange)
{
    auto holder = makeReadyHolder();
    LearningConfigCore &core = holder->core();
    core.watchLastPosition = ms(1200);
    core.watchPlaybackObserved = true;
    TranscriptSegment segment;
    segment.id = 4;
    segment.endTime = 5000;
    holder->_emitRuntimeState(holder->state().copyWith({.currentSentenceIndex = 2}));
    EXPECT_TRUE(core.watchPlaybackObserved);
    holder->_emitRuntimeState(holder->state().copyWith({.currentSegment = segment}));
    EXPECT_FALSE(core.watchPlaybackObserved);
    EXPECT_FALSE(core.watchLastPosition);
    EXPECT_EQ(core.watchPlaybackGeneration, 1);
}

TEST_F(HolderLoadTest, CloseSendsWhatIsPendingStopsTheLoopAndEndsTheNotifications)
{
    server.on("POST", "/play-sentence/batch", {ServerResponse::envelope(json::Value())});
    user.signIn(QStringLiteral("u1"));
    auto holder = makeReadyHolder();
    ASSERT_TRUE(holder->isFollowingAccount());
    startLoop(*holder);
    player.setDuration(ms(10'000));
    player.report(ms(3500));
    awaitTask(holder->recordSentencePlay(101, QStringLiteral("7")));
    holder->core().defaultsSync().scheduleServerSave();
    holder->_emitRuntimeState(holder->state().copyWith({.showSpeaker = true}));
    QSignalSpy confirmed(holder.get(), &LearningConfigCubit::sentenceConfirmed);

    holder->close();

    // The queued play goes at once, not 10 s later; the pending upload is sent.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().at(0).path(), QByteArray("/play-sentence/batch"));
    ASSERT_TRUE(waitUntil([&] { return user.saves.size() == 1; }));
    // The loop stopped: the adapter has no listener and its last position was written.
    EXPECT_FALSE(player.hasListeners());
    ASSERT_TRUE(waitUntil([&] { return savedSeconds().has_value(); }));
    EXPECT_EQ(savedSeconds(), 3);
    // Facts after close are dropped; nothing is published any more.
    holder->dispatchPlaybackAdapterFact(PlaybackAdapterPositionChanged{ms(5200)});
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_TRUE(holder->isClosed());
}

} // namespace
} // namespace velmo::testing
