// The tab shell's scaffold: tabs keep their pages while another shows, the bottom bar only on
// the mobile layout, the selection actions at the bottom edge, and the count of open sheets that
// cover the tab bar.

#include "app_shell_test_support.h"

#include "core/widgets/router/router_view.h"
#include "features/app_shell/tab_scaffold.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <stdexcept>

namespace velmo {
namespace {

class TabScaffoldTest : public ::testing::Test, public testing::AppShellFixture
{
protected:
    void TearDown() override
    {
        view.reset();
        stop();
    }
    std::unique_ptr<RouterView> view;
};

QWidget *editorPage(const PageArguments &arguments, PageContext &)
{
    auto *page = new QLineEdit;
    page->setObjectName(pageKeyName(arguments.page()));
    return page;
}

TEST_F(TabScaffoldTest, ATabKeepsItsPageAndStateWhileAnotherShowsAndTheDesktopHasNoBar)
{
    start();
    pages->registerPage(PageKey::home, &editorPage);
    pages->registerPage(PageKey::discovery, &editorPage);
    ASSERT_TRUE(testing::awaitTask(router->go(QStringLiteral("/app"))));
    view = std::make_unique<RouterView>(*router, *pages);
    view->resize(1000, 700);
    view->show();

    auto *home = qobject_cast<QLineEdit *>(view->currentPage());
    ASSERT_NE(home, nullptr);
    home->setText(QStringLiteral("half-typed"));
    auto *scaffold = view->findChild<TabScaffold *>();
    ASSERT_NE(scaffold, nullptr);
    EXPECT_EQ(scaffold->bottomBar(), nullptr) << "the sidebar reaches the tabs on the desktop";

    ASSERT_TRUE(testing::awaitTask(router->goBranch(1)));
    EXPECT_EQ(view->currentPage()->objectName(), QStringLiteral("DiscoveryPage"));
    ASSERT_TRUE(testing::awaitTask(router->goBranch(0)));
    EXPECT_EQ(view->currentPage(), home);
    EXPECT_EQ(home->text(), QStringLiteral("half-typed"));
}

TEST(TabScaffoldLayoutTest, MobileBarTapsAndGivesWayToTheSelectionActions)
{
    QList<int> taps;
    auto *page = new QWidget;
    TabScaffold scaffold(page, true, [&taps](int index) { taps.append(index); });
    scaffold.resize(400, 800);
    scaffold.show();
    BottomNavigationBar *bar = scaffold.bottomBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(),
              QRect(0, 800 - BottomNavigationBar::kHeight, 400, BottomNavigationBar::kHeight));
    EXPECT_EQ(page->geometry().bottom(), bar->geometry().top() - 1);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(2).center());
    EXPECT_EQ(taps, QList<int>{2});
    scaffold.setCurrentIndex(2);

    auto *actions = new QWidget;
    actions->setMinimumHeight(72);
    scaffold.setSelectionActions(actions);
    EXPECT_FALSE(actions->isVisible()) << "only in the selection mode";
    scaffold.setSelectionMode(true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(actions->isVisible());
    EXPECT_EQ(actions->geometry().bottom(), 799);
    EXPECT_EQ(page->geometry().bottom(), actions->geometry().top() - 1);

    scaffold.setSelectionMode(false);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(actions->isVisible());
    EXPECT_EQ(bar->currentIndex(), 2);
}

// The item left and the item reached cross-fade between their looks over 200 ms, linearly.
TEST(TabScaffoldLayoutTest, MobileBarItemsFadeBetweenTheirSelectedAndUnselectedLooks)
{
    BottomNavigationBar bar([](int) {});
    bar.resize(400, BottomNavigationBar::kHeight);
    bar.show();
    EXPECT_DOUBLE_EQ(bar.selection(0), 1.0);
    EXPECT_DOUBLE_EQ(bar.selection(1), 0.0);

    bar.setCurrentIndex(1);
    QVariantAnimation &fade = *bar.fade();
    ASSERT_EQ(fade.state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade.duration(), BottomNavigationBar::kFadeDurationMs);
    EXPECT_EQ(fade.easingCurve().type(), QEasingCurve::Linear);
    fade.setCurrentTime(50);
    EXPECT_DOUBLE_EQ(bar.selection(1), 0.25);
    EXPECT_DOUBLE_EQ(bar.selection(0), 0.75);
    EXPECT_DOUBLE_EQ(bar.selection(2), 0.0);
    fade.setCurrentTime(BottomNavigationBar::kFadeDurationMs);
    EXPECT_DOUBLE_EQ(bar.selection(1), 1.0);
    EXPECT_DOUBLE_EQ(bar.selection(0), 0.0);
}

TEST(TabScaffoldLayoutTest, DesktopSelectionActionsLieOverThePageAlongTheBottom)
{
    auto *page = new QWidget;
    TabScaffold scaffold(page, false, {});
    scaffold.resize(900, 600);
    scaffold.show();
    EXPECT_EQ(scaffold.bottomBar(), nullptr);
    auto *actions = new QWidget;
    actions->setMinimumHeight(60);
    scaffold.setSelectionActions(actions);
    scaffold.setSelectionMode(true);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 900, 600));
    EXPECT_TRUE(actions->isVisible());
    EXPECT_EQ(actions->geometry().left(), 0);
    EXPECT_EQ(actions->geometry().width(), 900);
    EXPECT_EQ(actions->geometry().bottom(), 599);
    scaffold.setSelectionMode(false);
    EXPECT_FALSE(actions->isVisible());
}

TEST(TabBarHiddenCountTest, NestedCallsCountAndTheCountFallsBackAlsoAfterAFailure)
{
    TabBarHiddenCount count;
    int seenInside = -1;
    auto outer = [&]() -> QCoro::Task<int> {
        try {
            co_await withIOS26TabBarHidden<void>(
                [&]() -> QCoro::Task<void> {
                    seenInside = count.value();
                    throw std::runtime_error("sheet failed");
                    co_return;
                },
                count);
        } catch (const std::runtime_error &) {
        }
        co_return count.value();
    };
    const int afterInner = testing::awaitTask(withIOS26TabBarHidden<int>(outer, count));
    EXPECT_EQ(seenInside, 2);
    EXPECT_EQ(afterInner, 1);
    EXPECT_EQ(count.value(), 0);
}

} // namespace
} // namespace velmo
