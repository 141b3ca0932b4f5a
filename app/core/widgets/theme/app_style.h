#pragma once

// How the theme reaches Qt's stock widgets: the palette, the dialogs' palette, the font, and one
// application style over Fusion that draws text fields and push buttons as the design does.
// Screens never write style sheets; they use the stock widgets, the kit's parts, and these
// switches:
//   - a QLineEdit is a filled text field; setTextFieldError(field, true) makes its focused
//     border the error colour;
//   - a QPushButton is a filled button, a flat one (setFlat(true)) a text button.

#include "core/widgets/theme/theme.h"

#include <QObject>
#include <QProxyStyle>

class QWidget;

namespace velmo {

class AppStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Over Qt's Fusion style.
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
};

// Puts `theme` in force for the whole application: the application style (installed once), the
// palettes, the font, and the application's ThemeScope for the kit's own parts.
void applyApplicationTheme(const Theme &theme);
// Puts `theme` in force for `root` and its children only: their palette and a ThemeScope on
// `root`. The font stays the application's.
void applyTheme(QWidget &root, const Theme &theme);

// Whether a text field shows an error: its focused border is then the error colour.
void setTextFieldError(QWidget &field, bool showsError);
bool textFieldShowsError(const QWidget &field);

} // namespace velmo
