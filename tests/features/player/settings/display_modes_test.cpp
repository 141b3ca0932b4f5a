// The three levels of subtitle and translation display (a temporary choice, the open
// transcript's override, the user's default), the hidden-subtitle blur and the mask opacity.

#include "settings_test_support.h"

namespace velmo::testing {
namespace {

using Sub = LearningConfigSubtitleDisplayMode;
using Tr = LearningConfigTranslateDisplayMode;

class DisplayModesTest : public SettingsFixture
{
protected:
    const QString overrideKey = QStringLiteral("learning_config_transcript_display_override_5");
    const QString subtitleKey = QStringLiteral("learning_config_subtitle_display_mode");
    const QString translateKey = QStringLiteral("learning_config_translate_display_mode");

    std::unique_ptr<LearningConfigCubit> holderOnTranscript()
    {
        auto holder = makeHolder();
        holder->core().loopSnapshotStore().setCurrentTranscriptId(5);
        return holder;
    }
    std::optional<QString> storedOverride() { return preferences->getString(overrideKey); }
};

TEST_F(DisplayModesTest, OnAnOpenTranscriptAChoiceIsItsOverrideAndNeverSynced)
{
    auto holder = holderOnTranscript();
    signInWithDeviceDefaults(*holder);
    holder->setTranslateDisplayMode(Tr::clickToShow);
    holder->setSubtitleDisplayMode(Sub::none);
    EXPECT_EQ(holder->state().subtitleDisplayMode, Sub::none);
    EXPECT_EQ(holder->state().defaultSubtitleDisplayMode, Sub::show);
    EXPECT_TRUE(waitUntil([&] {
        return storedOverride() ==
               QStringLiteral(
                   R"({"subtitleDisplayMode":"none","translateDisplayMode":"clickToShow"})");
    }));
    // Back to the default: that override goes, the other stays.
    holder->setSubtitleDisplayMode(Sub::show);
    EXPECT_TRUE(waitUntil([&] {
        return storedOverride() == QStringLiteral(R"({"translateDisplayMode":"clickToShow"})");
    }));
    holder->setTranslateDisplayMode(Tr::show);
    EXPECT_TRUE(waitUntil([&] { return !preferences->containsKey(overrideKey); }));
    // The default stays as the server's record wrote it.
    EXPECT_EQ(preferences->getString(subtitleKey), QStringLiteral("show"));
    EXPECT_FALSE(uploadAfterDelay());
}

TEST_F(DisplayModesTest, WithoutMemoryAChoiceBecomesTheSyncedDefault)
{
    auto holder = holderOnTranscript();
    signInWithDeviceDefaults(*holder);
    awaitTask(holder->setRememberLoopProgress(false));
    holder->setSubtitleDisplayMode(Sub::none);
    EXPECT_EQ(holder->state().defaultSubtitleDisplayMode, Sub::none);
    EXPECT_TRUE(storedAs(subtitleKey, QStringLiteral("none")));
    EXPECT_FALSE(preferences->containsKey(overrideKey));
    const std::optional<json::Object> sent = uploadAfterDelay();
    ASSERT_TRUE(sent);
    EXPECT_EQ(jsonText(*sent),
              QStringLiteral(R"({"showSubtitle":false,"subtitleDisplayMode":"none"})"));
}

TEST_F(DisplayModesTest, DefaultSettersLeaveAnOverrideInForce)
{
    store(subtitleKey, QStringLiteral("clickToShow"));
    auto holder = holderOnTranscript();
    holder->setSubtitleDisplayMode(Sub::show);
    ASSERT_EQ(holder->core().transcriptSubtitleDisplayOverride, Sub::show);
    holder->setDefaultSubtitleDisplayMode(Sub::none);
    EXPECT_EQ(holder->state().subtitleDisplayMode, Sub::show);
    EXPECT_EQ(holder->state().defaultSubtitleDisplayMode, Sub::none);
    EXPECT_TRUE(storedAs(subtitleKey, QStringLiteral("none")));

    // Without an override the effective mode follows the default.
    holder->setDefaultTranslateDisplayMode(Tr::none);
    EXPECT_EQ(holder->state().translateDisplayMode, Tr::none);

    // A reset keeps an override in force and stores "show" as the default.
    holder->setTranslateDisplayMode(Tr::clickToShow);
    awaitTask(holder->resetDefaultTranslateDisplayMode());
    EXPECT_EQ(holder->state().translateDisplayMode, Tr::clickToShow);
    EXPECT_EQ(holder->state().defaultTranslateDisplayMode, Tr::show);
    EXPECT_EQ(preferences->getString(translateKey), QStringLiteral("show"));
    awaitTask(holder->resetDefaultSubtitleDisplayMode());
    EXPECT_EQ(holder->state().subtitleDisplayMode, Sub::show);
    EXPECT_EQ(preferences->getString(subtitleKey), QStringLiteral("show"));
}

TEST_F(DisplayModesTest, ATemporaryModeLastsUntilTheEffectiveModeIsRestored)
{
    auto holder = holderOnTranscript();
    holder->setTranslateDisplayMode(Tr::clickToShow);
    holder->setEphemeralTranslateDisplayMode(Tr::none);
    holder->setEphemeralSubtitleDisplayMode(Sub::clickToShow);
    EXPECT_EQ(holder->state().translateDisplayMode, Tr::none);
    holder->restoreEffectiveDisplayMode();
    EXPECT_EQ(holder->state().translateDisplayMode, Tr::clickToShow);
    EXPECT_EQ(holder->state().subtitleDisplayMode, Sub::show);
    // Nothing temporary was stored.
    EXPECT_TRUE(waitUntil([&] {
        return storedOverride() == QStringLiteral(R"({"translateDisplayMode":"clickToShow"})");
    }));

    // Without an override the default comes back.
    holder->setTranslateDisplayMode(Tr::show);
    holder->setEphemeralTranslateDisplayMode(Tr::none);
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    holder->restoreEffectiveDisplayMode();
    holder->restoreEffectiveDisplayMode();
    EXPECT_EQ(holder->state().translateDisplayMode, Tr::show);
    EXPECT_EQ(published.count(), 1);
}

TEST_F(DisplayModesTest, BlurAndOpacityAreClampedAndAnEqualValueStoresNothing)
{
    auto holder = makeHolder();
    const QString blurKey = QStringLiteral("learning_config_hidden_subtitle_blur_sigma");
    const QString opacityKey = QStringLiteral("learning_config_subtitle_mask_opacity");
    awaitTask(holder->setHiddenSubtitleBlurSigma(12));
    awaitTask(holder->setSubtitleMaskOpacity(0.05));
    EXPECT_EQ(holder->state().hiddenSubtitleBlurSigma, 8.0);
    EXPECT_EQ(holder->state().subtitleMaskOpacity, 0.2);
    EXPECT_EQ(preferences->getDouble(blurKey), 8.0);
    EXPECT_EQ(preferences->getDouble(opacityKey), 0.2);
    awaitTask(holder->setHiddenSubtitleBlurSigma(-1));
    EXPECT_EQ(preferences->getDouble(blurKey), 0.0);

    committed(preferences->remove(opacityKey));
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    awaitTask(holder->setSubtitleMaskOpacity(0.2));
    awaitTask(holder->setHiddenSubtitleBlurSigma(0));
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(preferences->containsKey(opacityKey));
}

} // namespace
} // namespace velmo::testing
