#pragma once

// The size the application's window opens at, in logical pixels: 82 % of the primary display's
// visible area (the work area without the task bar), kept between the minimum and the
// preferred size.

#include <QSize>
#include <QSizeF>

#include <optional>

namespace velmo {

inline constexpr QSize kPreferredWindowSize{1040, 680};
inline constexpr QSize kMinimumWindowSize{720, 560};
inline constexpr double kWindowScreenShare = 0.82;

// Each side is the visible side times the share, clamped to [minimum, preferred] and rounded to
// a whole pixel. Without a size, or with a side that is not above 0, the preferred size.
QSize initialWindowSize(std::optional<QSizeF> visibleDisplaySize);

} // namespace velmo
