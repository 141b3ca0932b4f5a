#pragma once

// The shared text styles and shadows of the design. Sizes are logical pixels (Qt's
// device-independent pixels); weights are on the 100-900 scale of QFont::Weight.

#include "core/widgets/theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QPointF>

#include <optional>

class QWidget;

namespace velmo {

// A text style: what it leaves unset comes from the font it is applied to.
struct TextStyle
{
    std::optional<qreal> pixelSize = std::nullopt;
    std::optional<QFont::Weight> weight = std::nullopt;
    // Extra space after each character, in logical pixels.
    std::optional<qreal> letterSpacing = std::nullopt;
    std::optional<QColor> color = std::nullopt;

    // `base` with this style's size, weight and letter spacing.
    QFont font(QFont base) const;
    // The style's colour, else `fallback`.
    QColor colorOr(const QColor &fallback) const { return color.value_or(fallback); }
};

struct AppTextStyles
{
    static TextStyle subtitle();
    static TextStyle button();
    static TextStyle body();
    static TextStyle caption();
    static TextStyle overline();
};

struct HTextStyle
{
    // Size 12 in `color`, else in the secondary text colour of the brightness.
    static TextStyle caption1(Brightness brightness, std::optional<QColor> color = std::nullopt);
    // Black at 54 % opacity on a light theme, white at 70 % on a dark one.
    static QColor secondaryTextColor(Brightness brightness);
};

// One shadow of a box: a blurred copy of the box's shape, moved by `offset` and grown by `spread`.
struct BoxShadow
{
    QColor color = QColor();
    QPointF offset = QPointF();
    qreal blurRadius = 0;
    qreal spreadRadius = 0;

    // Gives `widget` this shadow (a drop-shadow effect; the spread is not drawn).
    void applyTo(QWidget &widget) const;
};

struct AppShadows
{
    static BoxShadow lightCard();
};

} // namespace velmo
