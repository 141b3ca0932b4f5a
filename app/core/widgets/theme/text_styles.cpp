#include "core/widgets/theme/text_styles.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace velmo {

QFont TextStyle::font(QFont base) const
{
    if (pixelSize)
        base.setPixelSize(qRound(*pixelSize));
    if (weight)
        base.setWeight(*weight);
    if (letterSpacing)
        base.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return base;
}

TextStyle AppTextStyles::subtitle()
{
    return {.pixelSize = 16, .weight = QFont::DemiBold};
}

TextStyle AppTextStyles::button()
{
    return {.pixelSize = 14, .weight = QFont::DemiBold};
}

TextStyle AppTextStyles::body()
{
    return {.pixelSize = 14, .weight = QFont::Normal};
}

TextStyle AppTextStyles::caption()
{
    return {.pixelSize = 12, .color = QColor::fromRgba(0xFF6E6E6E)};
}

TextStyle AppTextStyles::overline()
{
    return {.pixelSize = 10, .letterSpacing = 0.5, .color = QColor::fromRgba(0xFF9E9E9E)};
}

TextStyle HTextStyle::caption1(Brightness brightness, std::optional<QColor> color)
{
    return {.pixelSize = 12, .color = color.value_or(secondaryTextColor(brightness))};
}

QColor HTextStyle::secondaryTextColor(Brightness brightness)
{
    // 54 % and 70 % of 255, as the design's opacity steps round them.
    return brightness == Brightness::light ? QColor::fromRgba(0x8A000000)
                                           : QColor::fromRgba(0xB3FFFFFF);
}

void BoxShadow::applyTo(QWidget &widget) const
{
    auto *effect = new QGraphicsDropShadowEffect(&widget);
    effect->setColor(color);
    effect->setOffset(offset);
    effect->setBlurRadius(blurRadius);
    widget.setGraphicsEffect(effect);
}

BoxShadow AppShadows::lightCard()
{
    return {.color = QColor::fromRgba(0x1A000000), .offset = {0, 2}, .blurRadius = 8};
}

} // namespace velmo
