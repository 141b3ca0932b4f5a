// The root page over the shell's router and holders: the router's page survives theme and locale
// changes, no stored locale follows the system's, the text scale stays within its bounds, the
// toasts and the anchored-content portal stand over the window, and the background audio stops
// when the view is gone.

#include "app_shell_test_support.h"

#include "core/services/audio_handler.h"
#include "core/widgets/popup/overlay_portal.h"
#include "core/widgets/router/router_view.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toast_host.h"
#include "features/app/app_page.h"
#include "l10n/app_localizations.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmo {
namespace {

class RecordingAudioHandler final : public AudioHandler
{
public:
    QCoro::Task<void> play() override { co_return; }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> stop() override
    {
        ++stops;
        if (failStop)
            throw std::runtime_error("no player");
        co_return;
    }
    QCoro::Task<void> removeQueueItem(AudioMediaItem) override { co_return; }

    int stops = 0;
    bool failStop = false;
};

class AppPageTest : public ::testing::Test, public testing::AppShellFixture
{
protected:
    AppPage &build()
    {
        start();
        EXPECT_TRUE(testing::awaitTask(router->go(QStringLiteral("/discovers"))));
        AppPageServices services;
        services.router = router.get();
        services.pages = pages.get();
        services.themeModes = &holders->get<ThemeModeCubit>();
        services.locales = &holders->get<LocaleCubit>();
        services.audioHandler = &audio;
        services.lifecycle = &lifecycle;
        services.clock = &clock;
        services.systemTextScale = systemTextScale;
        page = std::make_unique<AppPage>(services);
        page->resize(1000, 700);
        page->show();
        return *page;
    }

    void TearDown() override
    {
        page.reset();
        stop();
    }

    RecordingAudioHandler audio;
    std::function<double()> systemTextScale;
    std::unique_ptr<AppPage> page;
};

TEST_F(AppPageTest, ThemeAndLocaleChangesKeepTheRoutersPageAndNoStoredLocaleFollowsTheSystem)
{
    systemLocales = {AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW"))};
    AppPage &root = build();
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Velmorakinto"));
    QWidget *shown = root.routerView()->currentPage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(AppLocalizations::of(shown).localeName(), QStringLiteral("zh_Hant_TW"));

    testing::awaitTask(holders->get<ThemeModeCubit>().setMode(ThemeMode::dark));
    ASSERT_TRUE(
        testing::waitUntil([shown] { return Theme::of(shown).brightness() == Brightness::dark; }));
    testing::awaitTask(holders->get<LocaleCubit>().setLocale(AppLocale(QStringLiteral("ja"))));
    EXPECT_EQ(AppLocalizations::of(shown).localeName(), QStringLiteral("ja"));
    EXPECT_EQ(root.routerView()->currentPage(), shown);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/discovers"));

    testing::awaitTask(holders->get<ThemeModeCubit>().setMode(ThemeMode::light));
    ASSERT_TRUE(
        testing::waitUntil([shown] { return Theme::of(shown).brightness() == Brightness::light; }));
    EXPECT_EQ(root.routerView()->currentPage(), shown);
}

TEST_F(AppPageTest, ToastsStandOverTheWindowAndTheAudioStopsOnlyWhenTheViewIsGone)
{
    AppPage &root = build();
    EXPECT_NE(ToastHost::find(root.routerView()->currentPage()), nullptr);
    const OverlayPortalHost *portal = OverlayPortalHost::of(root.routerView()->currentPage());
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->label(), QStringLiteral("main"));

    lifecycle.report(AppLifecycleState::paused);
    lifecycle.report(AppLifecycleState::resumed);
    EXPECT_EQ(audio.stops, 0);
    lifecycle.report(AppLifecycleState::detached);
    EXPECT_EQ(audio.stops, 1);
    // A failing stop is only logged.
    audio.failStop = true;
    lifecycle.report(AppLifecycleState::detached);
    EXPECT_EQ(audio.stops, 2);
}

TEST(AppPageTextScaleTest, SystemTextSizeEnlargesUpToTwiceOnTheDesktopAndNeverShrinks)
{
    struct Case
    {
        double system;
        bool desktop;
        double drawn;
    };
    const Case cases[] = {{2.5, true, 2.0}, {0.9, true, 1.0},  {1.25, true, 1.25},
                          {0.0, true, 1.0}, {1.8, false, 1.4}, {1.2, false, 1.2}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AppPage::clampTextScale(c.system, c.desktop), c.drawn)
            << c.system << (c.desktop ? " desktop" : " mobile");
}

// The factor comes from the system's setting when the page is made and again when the system
// reports a change of its settings.
TEST_F(AppPageTest, TheTextScaleFollowsTheSystemsTextSizeSetting)
{
    double system = 2.5;
    systemTextScale = [&system] { return system; };
    AppPage &root = build();
    const double base = QWidget().font().pointSizeF();
    EXPECT_DOUBLE_EQ(root.textScale(), 2.0);
    EXPECT_DOUBLE_EQ(root.font().pointSizeF(), base * 2.0);

    system = 0.9;
    QEvent changed(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&root, &changed);
    EXPECT_DOUBLE_EQ(root.textScale(), 1.0);
    EXPECT_DOUBLE_EQ(root.font().pointSizeF(), base);

    system = 1.5;
    QEvent fontChanged(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(&root, &fontChanged);
    EXPECT_DOUBLE_EQ(root.textScale(), 1.5);
}

} // namespace
} // namespace velmo
