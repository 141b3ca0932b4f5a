#pragma once

// The displays as the toolkit's screens report them, and the display size the window's first
// size is computed from.

#include "core/platform/screen_info.h"

#include <QSizeF>

#include <optional>

class QWidget;

namespace velmo {

// The toolkit's primary screen: its size, and its available size as the visible size. Throws
// when no GUI application exists.
class QtScreenInfo final : public ScreenInfo
{
public:
    std::optional<DisplayInfo> primaryDisplay() override;
};

// The primary display's visible size (its full size when it reports none), when both sides are
// above 0. Failing that the engine view's logical size, when the view exists, its device pixel
// ratio is above 0 and both sides are. Otherwise none. A failure to ask `screens` is logged as
// "Failed to resolve primary display size: <error>" under "bootstrap".
std::optional<QSizeF> primaryDisplayVisibleSize(ScreenInfo &screens, const QWidget *engineView);

} // namespace velmo
