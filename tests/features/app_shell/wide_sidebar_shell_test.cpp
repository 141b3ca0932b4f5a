#include "features/app_shell/wide_sidebar_shell.h"

#include "shared/storage/persisted_state_store.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace velmo {
namespace {

// A shell over a real sidebar holder, the way the main shell wires it.
class ShellFixture
{
public:
    explicit ShellFixture(bool desktop = true)
    {
        WideSidebarShell::Callbacks callbacks;
        callbacks.toggle = [this] { sidebar.toggle(); };
        callbacks.setWidth = [this](double width) { sidebar.setWidth(width); };
        callbacks.goNamed = [this](const QString &name) { navigated.append(name); };
        page = new QLabel(QStringLiteral("page"));
        shell = std::make_unique<WideSidebarShell>(page, sidebar.state(), desktop,
                                                   std::move(callbacks));
        QObject::connect(&sidebar, &CubitBase::stateChanged, shell.get(),
                         [this] { shell->setState(sidebar.state()); });
        shell->resize(1000, 700);
        shell->setLocation(QStringLiteral("/app"));
        shell->show();
    }

    // One horizontal drag of the resize handle by `movement` pixels, in two steps.
    void drag(int movement)
    {
        QWidget *handle = shell->resizeHandle();
        const QPoint start(2, handle->height() / 2);
        const QPoint startGlobal = handle->mapToGlobal(start);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        sendMove(handle, startGlobal + QPoint(movement / 2, 0));
        sendMove(handle, startGlobal + QPoint(movement, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(movement, 0));
    }

    std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
    SidebarCubit sidebar{*store};
    QStringList navigated;
    QWidget *page = nullptr;
    std::unique_ptr<WideSidebarShell> shell;

private:
    // The handle moves with the sidebar's edge during the drag, so the pointer is placed by its
    // global position.
    static void sendMove(QWidget *handle, QPoint global)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(global)), QPointF(global),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
};

TEST(ShellDestinations, SelectionFollowsThePathPrefix)
{
    struct Case
    {
        const char *path;
        int selected;
    };
    const Case cases[] = {
        {"/app", 0},
        {"/discovers/topic", 1},
        {"/practice/word-bank", 2},
        {"/settings-about", 3},
        {"/settings", 3},
        {"/library/folder/12", -1},
        {"/splash", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectedShellDestination(QString::fromUtf8(c.path)), c.selected) << c.path;

    QStringList routeNames;
    for (const ShellDestination &destination : shellDestinations())
        routeNames.append(destination.routeName);
    EXPECT_EQ(routeNames, (QStringList{QStringLiteral("app"), QStringLiteral("discovers"),
                                       QStringLiteral("practice"), QStringLiteral("/settings")}));
}

TEST(WideSidebarShell, FirstRunShowsTheSidebarOpenAt220WithHomeSelected)
{
    ShellFixture f;
    EXPECT_EQ(f.shell->selectedDestination(), 0);
    EXPECT_TRUE(f.shell->sidebar()->isVisible());
    EXPECT_EQ(f.shell->sidebar()->width(), 220);
    EXPECT_EQ(f.page->geometry(), QRect(220, 32, 780, 668));
    EXPECT_EQ(f.shell->titleBar()->geometry(), QRect(0, 0, 1000 - 138, 32));
    EXPECT_EQ(f.shell->toggle()->pos(), QPoint(8, 3));
    EXPECT_EQ(f.shell->toggle()->toolTip(), QStringLiteral("Hide sidebar"));
    EXPECT_EQ(f.shell->captionButtons()->geometry().topRight(), QPoint(999, 0));
}

TEST(WideSidebarShell, DraggingTheHandleStopsAtTheLimits)
{
    ShellFixture f;
    QSignalSpy published(&f.sidebar, &CubitBase::stateChanged);

    f.drag(0);
    EXPECT_EQ(published.count(), 0);

    f.drag(300);
    EXPECT_EQ(f.sidebar.state().width, 420.0);
    EXPECT_EQ(f.shell->sidebar()->width(), 420);
    EXPECT_EQ(f.page->x(), 420);

    f.drag(-500);
    EXPECT_EQ(f.sidebar.state().width, 220.0);
    EXPECT_EQ(f.page->x(), 220);

    f.drag(40);
    EXPECT_EQ(f.sidebar.state().width, 260.0);
}

TEST(WideSidebarShell, TheToggleHidesTheSidebarAndKeepsItsWidth)
{
    ShellFixture f;
    f.sidebar.setWidth(300.0);
    QTest::mouseClick(f.shell->toggle(), Qt::LeftButton);

    EXPECT_FALSE(f.sidebar.state().open);
    EXPECT_FALSE(f.shell->sidebar()->isVisible());
    EXPECT_FALSE(f.shell->resizeHandle()->isVisible());
    EXPECT_EQ(f.page->geometry(), QRect(0, 32, 1000, 668));
    EXPECT_TRUE(f.shell->titleBar()->isVisible());
    EXPECT_EQ(f.shell->toggle()->toolTip(), QStringLiteral("Show sidebar"));

    QTest::mouseClick(f.shell->toggle(), Qt::LeftButton);
    EXPECT_EQ(f.shell->sidebar()->width(), 300);
}

TEST(WideSidebarShell, DestinationsSelectByLocationAndNavigateByRouteName)
{
    ShellFixture f;
    f.shell->setLocation(QStringLiteral("/settings-about"));
    EXPECT_EQ(f.shell->selectedDestination(), 3);
    f.shell->setLocation(QStringLiteral("/library/folder/3"));
    EXPECT_EQ(f.shell->selectedDestination(), -1);

    QTest::mouseClick(f.shell->destinationRows().at(3), Qt::LeftButton);
    QTest::mouseClick(f.shell->destinationRows().at(1), Qt::LeftButton);
    EXPECT_EQ(f.navigated, (QStringList{QStringLiteral("/settings"), QStringLiteral("discovers")}));
}

TEST(WideSidebarShell, ADoubleClickOnTheTitleBarMaximisesAndTheButtonTurnsToRestore)
{
    ShellFixture f;
    ASSERT_FALSE(f.shell->captionButtons()->showsRestore());

    QTest::mouseDClick(f.shell->titleBar(), Qt::LeftButton, {}, QPoint(300, 16));
    EXPECT_TRUE(f.shell->isMaximized());
    EXPECT_TRUE(f.shell->captionButtons()->showsRestore());

    QTest::mouseClick(f.shell->captionButtons()->maximizeButton(), Qt::LeftButton);
    EXPECT_FALSE(f.shell->isMaximized());
    EXPECT_FALSE(f.shell->captionButtons()->showsRestore());
}

TEST(WideSidebarShell, OffTheDesktopThePageFillsTheWindowUnderTheCaptionButtons)
{
    ShellFixture f(false);
    EXPECT_EQ(f.shell->sidebar(), nullptr);
    EXPECT_EQ(f.shell->toggle(), nullptr);
    EXPECT_EQ(f.page->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_TRUE(f.shell->captionButtons()->isVisible());
    EXPECT_EQ(f.shell->captionButtons()->geometry().topRight(), QPoint(999, 0));
}

} // namespace
} // namespace velmo
