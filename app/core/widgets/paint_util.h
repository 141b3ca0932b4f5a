#pragma once

// Small painting helpers the kit's parts share.

#include <QColor>
#include <QFont>

namespace velmo {

// The share of its colour that disabled content keeps.
inline constexpr qreal kDisabledContentOpacity = 0.38;
// The shares of the foreground laid over a control while hovered or pressed.
inline constexpr qreal kHoverLayerOpacity = 0.08;
inline constexpr qreal kPressedLayerOpacity = 0.10;

// `color` with its alpha multiplied by `opacity`.
inline QColor colorWithOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// `base` at a pixel size and weight.
inline QFont fontOf(QFont base, qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    base.setPixelSize(qRound(pixelSize));
    base.setWeight(weight);
    return base;
}

} // namespace velmo
