#include "core/platform/window_size.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace velmo {
namespace {

struct WindowSizeCase
{
    const char *name;
    std::optional<QSizeF> visible;
    QSize expected;
};

TEST(InitialWindowSize, TakesTheScreenShareWithinTheMinimumAndThePreferredSize)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const WindowSizeCase cases[] = {
        {"both shares above the preferred size", QSizeF(1920, 1040), QSize(1040, 680)},
        {"width capped, height raised to the minimum", QSizeF(1280, 680), QSize(1040, 560)},
        {"both shares below the minimum", QSizeF(800, 600), QSize(720, 560)},
        {"both shares in range, rounded", QSizeF(1000, 701), QSize(820, 575)},
        {"no display size", std::nullopt, QSize(1040, 680)},
        {"a zero side", QSizeF(0, 900), QSize(1040, 680)},
        {"a negative side", QSizeF(1600, -1), QSize(1040, 680)},
        {"an unknown side", QSizeF(nan, 900), QSize(1040, 680)},
    };
    for (const WindowSizeCase &entry : cases)
        EXPECT_EQ(initialWindowSize(entry.visible), entry.expected) << entry.name;
}

} // namespace
} // namespace velmo
