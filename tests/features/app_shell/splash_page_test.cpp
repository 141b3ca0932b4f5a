// The first page of a run over the shell's real router and holders: the consent dialog 300 ms
// after the page shows, agreeing and disagreeing, and the way on from the stored on-boarding and
// session.

#include "app_shell_test_support.h"

#include "core/widgets/button.h"
#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/router/router_view.h"
#include "features/app_shell/privacy_consent_dialog.h"
#include "features/app_shell/splash_page.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <chrono>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

class SplashPageTest : public ::testing::Test, public testing::AppShellFixture
{
protected:
    // Starts a run and shows the router's view in a window.
    SplashPage *show()
    {
        view.reset();
        start();
        view = std::make_unique<RouterView>(*router, *pages);
        view->resize(900, 640);
        view->show();
        return qobject_cast<SplashPage *>(view->currentPage());
    }

    PrivacyConsentDialog *dialog() const
    {
        return view->window()->findChild<PrivacyConsentDialog *>();
    }

    void storeConsent()
    {
        AppConfigState state;
        state.privacyConsent = true;
        persisted->write(AppConfigCubit::storageKey(), json::toText(json::Value(state.toJson())));
    }

    void TearDown() override
    {
        view.reset();
        stop();
    }

    std::unique_ptr<RouterView> view;
};

TEST_F(SplashPageTest, FirstStartAsksAfterTheDelayAndAgreeingStoresConsentAndGoesOn)
{
    storeOnBoarding(true);
    demo.setChannelFlags(json::Object{{"enablePosthogScreenEvents", true}});
    SplashPage *splash = show();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->logoRect().size(), QSize(140, 140)) << "the square logo fitted in 200 x 140";

    clock.advance(SplashPage::kStartDelay - 1ms);
    EXPECT_EQ(dialog(), nullptr);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    PrivacyConsentDialog *consent = dialog();
    EXPECT_EQ(consent->acceptButton()->text(), QStringLiteral("Agree and Continue"));
    EXPECT_EQ(consent->rejectButton()->text(), QStringLiteral("Disagree"));

    // Not before the box is ticked; the documents open while the dialog stays.
    EXPECT_FALSE(consent->acceptButton()->isEnabled());
    QTest::mouseClick(consent->acceptButton(), Qt::LeftButton);
    Q_EMIT consent->agreementLine()->linkActivated(PrivacyConsentDialog::privacyLink());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.test/privacy")});
    EXPECT_EQ(dialog(), consent);
    EXPECT_FALSE(storedConsent());

    QTest::mouseClick(consent->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(consent->acceptButton()->isEnabled());
    QTest::mouseClick(consent->acceptButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([this] { return router->currentLocation() == QStringLiteral("/app"); }))
        << router->currentLocation().toStdString();
    EXPECT_TRUE(storedConsent());
    EXPECT_EQ(analytics, QStringList{QStringLiteral("screen")});
    EXPECT_GE(demo.requestsTo("/app-version/channel-flags"), 1);
    EXPECT_EQ(quits, 0);
}

TEST_F(SplashPageTest, DisagreeingClosesTheApplicationStoresNothingAndAsksAgainNextStart)
{
    show();
    clock.advance(SplashPage::kStartDelay);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    QTest::mouseClick(dialog()->checkBox(), Qt::LeftButton);
    QTest::mouseClick(dialog()->rejectButton(), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(storedConsent());
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/splash"));
    EXPECT_FALSE(analytics.has_value());

    show();
    clock.advance(SplashPage::kStartDelay);
    EXPECT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
}

struct WayOn
{
    const char *name;
    bool onBoarded;
    bool validSession;
    bool sessionThrows;
    const char *location;
};

class SplashWayOnTest : public SplashPageTest, public ::testing::WithParamInterface<WayOn>
{};

// With consent given on an earlier run: no dialog, straight to the services and the way on.
TEST_P(SplashWayOnTest, GoesWhereTheStoredStateSays)
{
    const WayOn &way = GetParam();
    storeConsent();
    storeOnBoarding(way.onBoarded);
    validSession = way.validSession;
    sessionThrows = way.sessionThrows;
    show();
    clock.advance(SplashPage::kStartDelay);
    ASSERT_TRUE(waitUntil([&] {
        return router->currentLocation() == QString::fromLatin1(way.location);
    })) << router->currentLocation().toStdString();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(analytics.has_value());
    EXPECT_EQ(quits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, SplashWayOnTest,
    ::testing::Values(WayOn{"signedInButNotOnBoarded", false, true, false, "/onboarding"},
                      WayOn{"onBoardedWithExpiredSession", true, false, false, "/auth"},
                      WayOn{"onBoardedAndSignedIn", true, true, false, "/app"},
                      WayOn{"unreadablePreferences", true, true, true, "/auth"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo
