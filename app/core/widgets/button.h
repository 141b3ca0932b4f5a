#pragma once

// The kit's common button: a text label or a child part, a press action, a size and a variant.
// Without a press action the button is drawn disabled and does nothing; the pointing-hand cursor
// shows only while it can be pressed. Colours come from the theme unless a colour is given.

#include "core/widgets/theme/text_styles.h"

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QPainterPath>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace velmo {

enum class ButtonSize { small, medium, large };

// plain: the child alone, dimmed while pressed; text: no fill and no border; outlined: a border;
// filled: the colour as background.
enum class ButtonVariant { plain, text, outlined, filled };

// The radius of each corner, in logical pixels.
struct CornerRadii
{
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    static CornerRadii all(qreal radius) { return {radius, radius, radius, radius}; }
    bool operator==(const CornerRadii &) const = default;
};

// Metrics of the button, in logical pixels.
struct ButtonMetrics
{
    // Heights of the sizes; a small button is at least 32 high.
    static constexpr int kSmallHeight = 32;
    static constexpr int kMediumHeight = 40;
    static constexpr int kLargeHeight = 48;
    static constexpr int kSmallTextSize = 13;
    static constexpr int kMediumTextSize = 14;
    static constexpr int kLargeTextSize = 16;
    static constexpr int kSmallPaddingX = 12;
    static constexpr int kMediumPaddingX = 16;
    static constexpr int kLargePaddingX = 20;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kOutlineWidth = 1;
    // Shares of the foreground drawn over the button while hovered or pressed.
    static constexpr qreal kHoverLayerOpacity = 0.08;
    static constexpr qreal kPressedLayerOpacity = 0.10;
    // A plain button's child while pressed.
    static constexpr qreal kPlainPressedOpacity = 0.5;
    // The disabled look: the foreground and the filled background as shares of on-surface.
    static constexpr qreal kDisabledForegroundOpacity = 0.38;
    static constexpr qreal kDisabledBackgroundOpacity = 0.12;

    static int height(ButtonSize size);
    static int textSize(ButtonSize size);
    static int horizontalPadding(ButtonSize size);
};

class Button : public QAbstractButton
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    // A button with a text label.
    Button(const QString &text, Action onPressed, ButtonSize size = ButtonSize::medium,
           ButtonVariant variant = ButtonVariant::filled, QWidget *parent = nullptr);
    // A button around a child part, which it takes over.
    Button(QWidget *child, Action onPressed, ButtonSize size = ButtonSize::medium,
           ButtonVariant variant = ButtonVariant::filled, QWidget *parent = nullptr);

    // None makes the button disabled.
    void setOnPressed(Action onPressed);
    bool isPressable() const { return bool(m_onPressed); }

    ButtonSize buttonSize() const { return m_size; }
    ButtonVariant variant() const { return m_variant; }
    QWidget *child() const { return m_child; }

    // The colour of the variant (fill of a filled button, text and border of the others); the
    // theme's primary colour when none.
    void setColor(std::optional<QColor> color);
    // The text colour of a filled button; the theme's on-primary colour when none.
    void setForegroundColor(std::optional<QColor> color);
    void setCornerRadii(std::optional<CornerRadii> radii);
    // Space between the border and the label; the size's padding when none.
    void setPadding(std::optional<QMargins> padding);
    // The label's text style over the size's.
    void setTextStyle(std::optional<TextStyle> style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init();
    void updateState();
    QMargins padding() const;
    QFont labelFont() const;

    Action m_onPressed;
    ButtonSize m_size;
    ButtonVariant m_variant;
    QPointer<QWidget> m_child;
    QGraphicsOpacityEffect *m_childOpacity = nullptr;
    std::optional<QColor> m_color;
    std::optional<QColor> m_foreground;
    std::optional<CornerRadii> m_radii;
    std::optional<QMargins> m_padding;
    std::optional<TextStyle> m_textStyle;
};

// The path of a rectangle with its own radius at each corner.
QPainterPath roundedRectPath(const QRectF &rect, const CornerRadii &radii);

} // namespace velmo
