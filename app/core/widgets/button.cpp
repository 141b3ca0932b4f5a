#include "core/widgets/button.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/theme/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace velmo {

int ButtonMetrics::height(ButtonSize size)
{
    switch (size) {
    case ButtonSize::small:
        return kSmallHeight;
    case ButtonSize::medium:
        return kMediumHeight;
    case ButtonSize::large:
        return kLargeHeight;
    }
    return kMediumHeight;
}

int ButtonMetrics::textSize(ButtonSize size)
{
    switch (size) {
    case ButtonSize::small:
        return kSmallTextSize;
    case ButtonSize::medium:
        return kMediumTextSize;
    case ButtonSize::large:
        return kLargeTextSize;
    }
    return kMediumTextSize;
}

int ButtonMetrics::horizontalPadding(ButtonSize size)
{
    switch (size) {
    case ButtonSize::small:
        return kSmallPaddingX;
    case ButtonSize::medium:
        return kMediumPaddingX;
    case ButtonSize::large:
        return kLargePaddingX;
    }
    return kMediumPaddingX;
}

QPainterPath roundedRectPath(const QRectF &rect, const CornerRadii &radii)
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const qreal tl = std::clamp(radii.topLeft, 0.0, limit);
    const qreal tr = std::clamp(radii.topRight, 0.0, limit);
    const qreal br = std::clamp(radii.bottomRight, 0.0, limit);
    const qreal bl = std::clamp(radii.bottomLeft, 0.0, limit);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

Button::Button(const QString &text, Action onPressed, ButtonSize size, ButtonVariant variant,
               QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_size(size)
    , m_variant(variant)
{
    setText(text);
    init();
}

Button::Button(QWidget *child, Action onPressed, ButtonSize size, ButtonVariant variant,
               QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
    , m_size(size)
    , m_variant(variant)
    , m_child(child)
{
    if (child) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(padding());
        layout->setSpacing(0);
        layout->addWidget(child, 0, Qt::AlignCenter);
        // The button takes the clicks on its child.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_variant == ButtonVariant::plain) {
            m_childOpacity = new QGraphicsOpacityEffect(child);
            m_childOpacity->setOpacity(1.0);
            m_childOpacity->setEnabled(false);
            child->setGraphicsEffect(m_childOpacity);
        }
    }
    init();
}

void Button::init()
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may replace the button's action or delete the button.
        if (Action action = m_onPressed)
            action();
    });
    connect(this, &QAbstractButton::pressed, this, &Button::updateState);
    connect(this, &QAbstractButton::released, this, &Button::updateState);
    updateState();
}

void Button::setOnPressed(Action onPressed)
{
    m_onPressed = std::move(onPressed);
    updateState();
}

void Button::updateState()
{
    const bool pressable = isPressable();
    setEnabled(pressable);
    if (pressable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (m_childOpacity) {
        const bool dimmed = pressable && isDown();
        m_childOpacity->setOpacity(dimmed ? ButtonMetrics::kPlainPressedOpacity : 1.0);
        m_childOpacity->setEnabled(dimmed);
    }
    update();
}

void Button::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

void Button::setForegroundColor(std::optional<QColor> color)
{
    m_foreground = std::move(color);
    update();
}

void Button::setCornerRadii(std::optional<CornerRadii> radii)
{
    m_radii = radii;
    update();
}

void Button::setPadding(std::optional<QMargins> padding)
{
    m_padding = padding;
    if (layout())
        layout()->setContentsMargins(this->padding());
    updateGeometry();
    update();
}

void Button::setTextStyle(std::optional<TextStyle> style)
{
    m_textStyle = std::move(style);
    updateGeometry();
    update();
}

QMargins Button::padding() const
{
    if (m_padding)
        return *m_padding;
    if (m_variant == ButtonVariant::plain)
        return {};
    const int x = ButtonMetrics::horizontalPadding(m_size);
    return {x, 0, x, 0};
}

QFont Button::labelFont() const
{
    QFont base = font();
    base.setPixelSize(ButtonMetrics::textSize(m_size));
    base.setWeight(QFont::DemiBold);
    return m_textStyle ? m_textStyle->font(base) : base;
}

QSize Button::sizeHint() const
{
    const QMargins margins = padding();
    int width = 0;
    int height = 0;
    if (m_child && layout()) {
        // The layout adds the padding and keeps to the child's fixed or bounded size.
        const QSize content = layout()->sizeHint();
        width = content.width();
        height = content.height();
    } else {
        const QFontMetrics metrics(labelFont());
        width = metrics.horizontalAdvance(text()) + margins.left() + margins.right();
        height = metrics.height() + margins.top() + margins.bottom();
    }
    if (m_variant == ButtonVariant::plain)
        return {width, height};
    return {width, std::max(height, ButtonMetrics::height(m_size))};
}

QSize Button::minimumSizeHint() const
{
    return sizeHint();
}

void Button::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void Button::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    const bool enabled = isEnabled();
    const QColor accent = m_color.value_or(theme.colors.primary);
    const QColor disabledForeground =
        colorWithOpacity(theme.colors.onSurface, ButtonMetrics::kDisabledForegroundOpacity);

    QColor background = Qt::transparent;
    QColor foreground;
    std::optional<QColor> border;
    switch (m_variant) {
    case ButtonVariant::plain:
        foreground = enabled ? (m_color.value_or(theme.colors.onSurface)) : disabledForeground;
        break;
    case ButtonVariant::text:
        foreground = enabled ? accent : disabledForeground;
        break;
    case ButtonVariant::outlined:
        foreground = enabled ? accent : disabledForeground;
        border = enabled ? accent
                         : colorWithOpacity(theme.colors.onSurface,
                                            ButtonMetrics::kDisabledBackgroundOpacity);
        break;
    case ButtonVariant::filled:
        background = enabled ? accent
                             : colorWithOpacity(theme.colors.onSurface,
                                                ButtonMetrics::kDisabledBackgroundOpacity);
        foreground = enabled ? m_foreground.value_or(theme.colors.onPrimary) : disabledForeground;
        break;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = border ? ButtonMetrics::kOutlineWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath path =
        roundedRectPath(box, m_radii.value_or(CornerRadii::all(ButtonMetrics::kRadius)));
    if (background.alpha() > 0)
        painter.fillPath(path, background);
    if (enabled && m_variant != ButtonVariant::plain) {
        if (isDown())
            painter.fillPath(path,
                             colorWithOpacity(foreground, ButtonMetrics::kPressedLayerOpacity));
        else if (underMouse())
            painter.fillPath(path, colorWithOpacity(foreground, ButtonMetrics::kHoverLayerOpacity));
    }
    if (border) {
        painter.setPen(QPen(*border, ButtonMetrics::kOutlineWidth));
        painter.drawPath(path);
    }
    if (m_child)
        return;
    if (m_variant == ButtonVariant::plain && enabled && isDown())
        painter.setOpacity(ButtonMetrics::kPlainPressedOpacity);
    painter.setPen(m_textStyle && m_textStyle->color && enabled ? *m_textStyle->color : foreground);
    painter.setFont(labelFont());
    painter.drawText(QRectF(rect()).marginsRemoved(QMarginsF(padding())), Qt::AlignCenter, text());
}

} // namespace velmo
