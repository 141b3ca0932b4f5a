#pragma once

// What the application asks about the displays. The UI kit answers it from the toolkit's
// screens (QtScreenInfo); tests answer it themselves.

#include <QSizeF>

#include <optional>

namespace velmo {

struct DisplayInfo
{
    // The whole display, in logical pixels.
    QSizeF size;
    // The part windows may use (without the task bar), when the system reports one.
    std::optional<QSizeF> visibleSize;
};

class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;
    // The primary display, or none when there is no display. May throw when the system cannot
    // be asked.
    virtual std::optional<DisplayInfo> primaryDisplay() = 0;
};

} // namespace velmo
