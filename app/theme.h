#pragma once

#include <QColor>

namespace velmo {

// Named colours and metrics of the application's screens.
struct AppTheme
{
    static inline const QColor kBackground{0xF7, 0xF8, 0xFA};
    static inline const QColor kForeground{0x1F, 0x23, 0x29};
    static constexpr qreal kPlaceholderTitlePointSize = 28.0;
};

} // namespace velmo
