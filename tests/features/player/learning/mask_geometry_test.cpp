// Subtitle mask geometry and the mask lists of a session.

#include "features/player/utils/subtitle_mask_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmo {
namespace {

using G = SubtitleMaskGeometry;

SubtitleMask mask(double left, double bottom, double width, double height, qint64 order = 0)
{
    return SubtitleMask{left, bottom, height, width, order};
}

TEST(SubtitleMaskGeometry, CentredAndClamped)
{
    EXPECT_EQ(G::centered({400, 200}), mask(175, 75, 50, 50));
    EXPECT_EQ(G::centered({1000, 40}), mask(450, 0, 100, 40));
    EXPECT_EQ(G::centered({30, 20}), mask(0, 0, 30, 20));

    struct Case
    {
        const char *what;
        SubtitleMask in;
        SubtitleMask out;
    };
    const QSizeF viewport(400, 200);
    const Case cases[] = {
        {"width 0 takes the full width", mask(30, 10, 0, 40, 3), mask(0, 10, 400, 40, 3)},
        {"height 10 grows to 30", mask(10, 10, 60, 10), mask(10, 10, 60, 30)},
        {"narrow grows to 50", mask(10, 10, 20, 40), mask(10, 10, 50, 40)},
        {"past the right and top edges", mask(390, 190, 60, 40), mask(340, 160, 60, 40)},
        {"below and left of the origin", mask(-5, -5, 60, 40), mask(0, 0, 60, 40)},
        {"larger than the viewport", mask(0, 0, 900, 900), mask(0, 0, 400, 200)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(G::clampToViewport(c.in, viewport), c.out) << c.what;
    // A viewport lower than the minimum height.
    EXPECT_EQ(G::clampToViewport(mask(0, 0, 60, 10), {400, 20}), mask(0, 0, 60, 20));
}

TEST(SubtitleMaskGeometry, InvalidViewportLeavesMasksAlone)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SubtitleMask m = mask(-5, 999, 0, 3, 2);
    for (const QSizeF viewport :
         {QSizeF(0, 100), QSizeF(100, 0), QSizeF(inf, 100), QSizeF(100, nan), QSizeF(-4, 100)}) {
        EXPECT_FALSE(G::hasValidViewport(viewport));
        EXPECT_EQ(G::clampToViewport(m, viewport), m);
        EXPECT_EQ(G::resize(m, {10, 10}, ResizeHandle::top, viewport), m);
        EXPECT_EQ(G::drag(m, {10, 10}, viewport), mask(5, 989, 0, 3, 2));
        EXPECT_FALSE(G::centered(viewport));
        SubtitleMaskSession session;
        EXPECT_TRUE(
            subtitleMasksForViewport(session, SubtitleMaskMode::normal, viewport).isEmpty());
    }
}

TEST(SubtitleMaskGeometry, DragsAndResizesStopAtTheEdges)
{
    const QSizeF viewport(400, 200);
    const SubtitleMask m = mask(100, 50, 80, 40, 4);
    struct Case
    {
        const char *what;
        QPointF delta;
        ResizeHandle handle;
        SubtitleMask out;
    };
    const Case cases[] = {
        {"drag right past the edge", {500, 0}, ResizeHandle::none, mask(320, 50, 80, 40, 4)},
        {"drag up 10 screen pixels", {0, -10}, ResizeHandle::none, mask(100, 60, 80, 40, 4)},
        {"drag up past the top", {0, -500}, ResizeHandle::none, mask(100, 160, 80, 40, 4)},
        {"left edge outwards", {-30, 0}, ResizeHandle::left, mask(70, 50, 110, 40, 4)},
        {"left edge past the origin", {-300, 0}, ResizeHandle::left, mask(0, 50, 180, 40, 4)},
        {"left edge inwards to the minimum",
         {100, 0},
         ResizeHandle::left,
         mask(130, 50, 50, 40, 4)},
        {"right edge past the viewport", {900, 0}, ResizeHandle::right, mask(100, 50, 300, 40, 4)},
        {"right edge below the minimum", {-70, 0}, ResizeHandle::right, mask(100, 50, 50, 40, 4)},
        {"top edge up 20", {0, -20}, ResizeHandle::top, mask(100, 50, 80, 60, 4)},
        {"top edge up past the viewport", {0, -500}, ResizeHandle::top, mask(100, 50, 80, 150, 4)},
        {"top edge down to the minimum", {0, 100}, ResizeHandle::top, mask(100, 50, 80, 30, 4)},
        {"bottom edge down 20", {0, 20}, ResizeHandle::bottom, mask(100, 30, 80, 60, 4)},
        {"bottom edge past the origin", {0, 500}, ResizeHandle::bottom, mask(100, 0, 80, 90, 4)},
        {"bottom edge up to the minimum",
         {0, -100},
         ResizeHandle::bottom,
         mask(100, 60, 80, 30, 4)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(G::resize(m, c.delta, c.handle, viewport), c.out) << c.what;

    // In a tall viewport the top edge stops at 300 high.
    EXPECT_EQ(G::resize(mask(0, 100, 80, 40), {0, -900}, ResizeHandle::top, {400, 1000}),
              mask(0, 100, 80, 300));
    EXPECT_EQ(G::resize(mask(0, 500, 80, 40), {0, 900}, ResizeHandle::bottom, {400, 1000}),
              mask(0, 240, 80, 300));

    EXPECT_EQ(G::offset(mask(10, 10, 60, 40, 1), viewport), mask(22, 22, 60, 40, 1));
    EXPECT_EQ(G::offset(mask(340, 160, 60, 40), viewport), mask(340, 160, 60, 40));
    EXPECT_EQ(G::screenRect(mask(10, 20, 60, 40), viewport, {100, 50}), QRectF(90, 170, 100, 80));
}

TEST(SubtitleMaskGeometry, MaskLists)
{
    EXPECT_FALSE(sortedSubtitleMasks(std::nullopt));
    EXPECT_FALSE(sortedSubtitleMasks(QList<SubtitleMask>{}));
    EXPECT_EQ(
        sortedSubtitleMasks(QList<SubtitleMask>{mask(1, 0, 60, 40, 9), mask(2, 0, 60, 40, 3)}),
        (QList<SubtitleMask>{mask(2, 0, 60, 40, 0), mask(1, 0, 60, 40, 1)}));

    const QSizeF viewport(400, 200);
    SubtitleMaskSession session;
    session.fullscreenMasks = QList<SubtitleMask>{mask(390, 0, 60, 40, 7), mask(0, 0, 0, 40, 7)};
    // Without masks of its own a mode shows the centred default mask.
    EXPECT_EQ(subtitleMasksForViewport(session, SubtitleMaskMode::normal, viewport),
              QList<SubtitleMask>{mask(175, 75, 50, 50)});
    session.normalMasks = QList<SubtitleMask>{};
    EXPECT_EQ(storedOrDefaultSubtitleMasks(session, SubtitleMaskMode::normal, viewport),
              QList<SubtitleMask>{mask(175, 75, 50, 50)});
    EXPECT_EQ(subtitleMasksForViewport(session, SubtitleMaskMode::fullscreen, viewport),
              (QList<SubtitleMask>{mask(340, 0, 60, 40, 0), mask(0, 0, 400, 40, 1)}));
    // The stored list is handed back as stored.
    EXPECT_EQ(storedOrDefaultSubtitleMasks(session, SubtitleMaskMode::fullscreen, viewport),
              *session.fullscreenMasks);
}

} // namespace
} // namespace velmo
