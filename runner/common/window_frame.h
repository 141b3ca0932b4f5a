#pragma once

// The first frame of the host's window: logical units scaled by the DPI of the monitor it opens on.

#include "common/host_constants.h"

#include <functional>

namespace velmo::runner {

// A window's frame in physical pixels.
struct WindowFrame
{
    Point origin;
    Size size;
    bool operator==(const WindowFrame &) const = default;
};

// The DPI of the monitor nearest to a point of the screen (unscaled), as the system reports it;
// 0 when it cannot tell.
using MonitorDpiQuery = std::function<unsigned int(Point)>;
// Creates the native window with its frame; false when it cannot.
using WindowCreator = std::function<bool(const WindowFrame &)>;

// The frame of a window at `origin` with `size` in logical units, on a monitor of `dpi` (96 is
// 100 %; 0, unknown, counts as 96). Values are truncated toward zero.
inline WindowFrame ScaledWindowFrame(Point origin, Size size, unsigned int dpi)
{
    const double scale = (dpi == 0 ? 96 : dpi) / 96.0;
    return {{ScaleToDpi(origin.x, scale), ScaleToDpi(origin.y, scale)},
            {ScaleToDpi(size.width, scale), ScaleToDpi(size.height, scale)}};
}

// Opens a window at `origin` with `size` in logical units: first asks `monitorDpiAt` for the DPI
// of the monitor nearest to the unscaled origin, then creates the window with the frame scaled by
// it. The first window exists before the engine's toolkit does, so the DPI must come from the
// system itself. Returns what `createWindow` returns.
inline bool OpenAtScaledFrame(Point origin, Size size, const MonitorDpiQuery &monitorDpiAt,
                              const WindowCreator &createWindow)
{
    const unsigned int dpi = monitorDpiAt(origin);
    return createWindow(ScaledWindowFrame(origin, size, dpi));
}

} // namespace velmo::runner
