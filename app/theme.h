#pragma once

// The theme of the screens (core/widgets/theme: colour schemes, text styles, the application
// style) and the named colours and metrics of the start-up screens, which show before the theme
// is applied and keep their own look.

#include "core/widgets/theme/theme.h"

#include <QColor>

namespace velmo {

// Named colours and metrics of the start-up screens.
struct AppTheme
{
    static inline const QColor kBackground{0xF7, 0xF8, 0xFA};
    static inline const QColor kForeground{0x1F, 0x23, 0x29};
    static constexpr qreal kPlaceholderTitlePointSize = 28.0;

    // The start-up error screen: a light grey page, a red error icon, grey captions and a
    // grey box around the diagnostic text.
    static inline const QColor kStartupErrorBackground{0xF5, 0xF5, 0xF5};
    static inline const QColor kStartupErrorIcon{0xE5, 0x39, 0x35};
    static inline const QColor kStartupErrorCaption{0x75, 0x75, 0x75};
    static inline const QColor kStartupErrorDetailsBox{0xEE, 0xEE, 0xEE};
    static constexpr int kStartupErrorIconSize = 48;
    static constexpr qreal kStartupErrorTitlePointSize = 22.0;
    static constexpr qreal kStartupErrorBodyPointSize = 14.0;
    static constexpr qreal kStartupErrorCaptionPointSize = 12.0;
    static constexpr qreal kStartupErrorDetailsPointSize = 12.0;
    static constexpr int kStartupErrorColumnMaxWidth = 520;
    static constexpr int kStartupErrorPagePadding = 24;
    static constexpr int kStartupErrorSpacing = 12;
    static constexpr int kStartupErrorDetailsPadding = 12;
    static constexpr int kStartupErrorDetailsRadius = 8;
};

} // namespace velmo
