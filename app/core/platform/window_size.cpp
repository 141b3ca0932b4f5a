#include "core/platform/window_size.h"

#include <QtGlobal>

#include <algorithm>

namespace velmo {

namespace {

int clampedSide(qreal visible, int minimum, int preferred)
{
    return qRound(std::clamp(visible * kWindowScreenShare, qreal(minimum), qreal(preferred)));
}

} // namespace

QSize initialWindowSize(std::optional<QSizeF> visibleDisplaySize)
{
    // Written so that a NaN side counts as unusable too.
    if (!visibleDisplaySize || !(visibleDisplaySize->width() > 0) ||
        !(visibleDisplaySize->height() > 0))
        return kPreferredWindowSize;
    return QSize(clampedSide(visibleDisplaySize->width(), kMinimumWindowSize.width(),
                             kPreferredWindowSize.width()),
                 clampedSide(visibleDisplaySize->height(), kMinimumWindowSize.height(),
                             kPreferredWindowSize.height()));
}

} // namespace velmo
