// The window's portal for anchored floating content: the content stands at its anchor's corner,
// follows the anchor and the widgets around it, hides with it and goes with it.

#include "core/widgets/popup/overlay_portal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

namespace velmo {
namespace {

QWidget *fixedContent(QSize size)
{
    auto *content = new QWidget;
    content->setFixedSize(size);
    return content;
}

TEST(OverlayPortal, AnchoredContentFollowsItsAnchorHidesWithItAndGoesWithIt)
{
    QWidget window;
    window.resize(800, 600);
    auto *panel = new QWidget(&window);
    panel->setGeometry(100, 50, 400, 300);
    auto *anchor = new QWidget(panel);
    anchor->setGeometry(20, 30, 120, 40);
    window.show();

    OverlayPortalHost *host = OverlayPortalHost::install(window);
    EXPECT_EQ(host->label(), QStringLiteral("main"));
    EXPECT_EQ(OverlayPortalHost::of(anchor), host);
    EXPECT_EQ(OverlayPortalHost::install(window, QStringLiteral("other")), host);

    QWidget *below = fixedContent(QSize(60, 20));
    host->show(below, anchor);
    EXPECT_EQ(below->parentWidget(), &window);
    EXPECT_TRUE(below->isVisible());
    EXPECT_EQ(below->geometry(), QRect(120, 120, 60, 20)) << "under the anchor's bottom left";

    QWidget *beside = fixedContent(QSize(30, 10));
    host->show(beside, anchor, Qt::TopRightCorner, Qt::TopLeftCorner, QPoint(4, 0));
    EXPECT_EQ(beside->geometry().topLeft(), QPoint(244, 80));

    // The panel around the anchor moves: both follow.
    panel->move(200, 60);
    EXPECT_EQ(below->geometry().topLeft(), QPoint(220, 130));
    EXPECT_EQ(beside->geometry().topLeft(), QPoint(344, 90));
    anchor->resize(150, 50);
    EXPECT_EQ(below->geometry().topLeft(), QPoint(220, 140));

    anchor->hide();
    EXPECT_FALSE(below->isVisible());
    anchor->show();
    EXPECT_TRUE(below->isVisible());

    QPointer<QWidget> gone = below;
    delete anchor;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(host->contents().isEmpty());
}

TEST(OverlayPortal, AWindowWithoutAHostHasNone)
{
    QWidget window;
    EXPECT_EQ(OverlayPortalHost::of(&window), nullptr);
    EXPECT_EQ(OverlayPortalHost::of(nullptr), nullptr);
}

} // namespace
} // namespace velmo
