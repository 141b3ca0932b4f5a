#include "core/widgets/theme/app_style.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace velmo {

namespace {

constexpr char kShowsErrorProperty[] = "velmoTextFieldShowsError";

// The state layers drawn over a button while the pointer rests on it or presses it, as shares of
// its foreground colour.
constexpr qreal kHoverLayerOpacity = 0.08;
constexpr qreal kPressedLayerOpacity = 0.10;

bool isFramedLineEdit(const QStyleOption *option, const QWidget *widget)
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    return frame && frame->lineWidth > 0 && qobject_cast<const QLineEdit *>(widget);
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

void paintTextFieldPanel(const QStyleOption &option, QPainter &painter, const QWidget &field)
{
    const Theme &theme = Theme::of(&field);
    const bool focused =
        (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Enabled);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(option.rect);
    if (!focused) {
        // No border: the fill alone, square.
        painter.fillRect(rect, theme.textFieldFill());
        painter.restore();
        return;
    }
    const qreal width = ThemeMetrics::kTextFieldFocusBorderWidth;
    const QRectF shape = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(shape, ThemeMetrics::kTextFieldFocusRadius,
                        ThemeMetrics::kTextFieldFocusRadius);
    painter.fillPath(path, theme.textFieldFill());
    painter.setPen(QPen(theme.textFieldFocusBorder(textFieldShowsError(field)), width));
    painter.drawPath(path);
    painter.restore();
}

struct ButtonColors
{
    QColor background; // transparent for a text button
    QColor foreground;
};

ButtonColors buttonColors(const QStyleOptionButton &option, const Theme &theme)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    if (option.features & QStyleOptionButton::Flat) {
        return {Qt::transparent,
                enabled ? theme.textButtonForeground() : theme.colors.onSurfaceVariant};
    }
    if (!enabled)
        return {theme.colors.outlineVariant, theme.colors.onSurfaceVariant};
    return {theme.filledButtonBackground(), theme.filledButtonForeground()};
}

void paintButtonBevel(const QStyleOptionButton &option, QPainter &painter, const Theme &theme)
{
    const ButtonColors colors = buttonColors(option, theme);
    const QRectF rect = QRectF(option.rect);
    QPainterPath path;
    path.addRoundedRect(rect, ThemeMetrics::kFilledButtonRadius, ThemeMetrics::kFilledButtonRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, colors.background);
    if (option.state & QStyle::State_Enabled) {
        if (option.state & (QStyle::State_Sunken | QStyle::State_On))
            painter.fillPath(path, withOpacity(colors.foreground, kPressedLayerOpacity));
        else if (option.state & QStyle::State_MouseOver)
            painter.fillPath(path, withOpacity(colors.foreground, kHoverLayerOpacity));
    }
    painter.restore();
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("AppStyle"));
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    if (element == PE_PanelLineEdit && isFramedLineEdit(option, widget)) {
        paintTextFieldPanel(*option, *painter, *widget);
        return;
    }
    // The panel draws the field's whole look; Fusion's frame around it is not drawn.
    if (element == PE_FrameLineEdit && qobject_cast<const QLineEdit *>(widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
        const Theme &theme = Theme::of(widget);
        if (element == CE_PushButtonBevel) {
            paintButtonBevel(*button, *painter, theme);
            return;
        }
        if (element == CE_PushButtonLabel) {
            QStyleOptionButton label = *button;
            const QColor foreground = buttonColors(*button, theme).foreground;
            for (const QPalette::ColorGroup group :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                label.palette.setColor(group, QPalette::ButtonText, foreground);
            }
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    if (type == CT_LineEdit && isFramedLineEdit(option, widget))
        return size.grownBy(ThemeMetrics::kTextFieldPadding);
    if (type == CT_PushButton) {
        return size.grownBy(ThemeMetrics::kButtonPadding)
            .expandedTo(ThemeMetrics::kButtonMinimumSize);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption *option,
                               const QWidget *widget) const
{
    if (element == SE_LineEditContents && isFramedLineEdit(option, widget))
        return option->rect.marginsRemoved(ThemeMetrics::kTextFieldPadding);
    if (element == SE_PushButtonContents)
        return option->rect.marginsRemoved(ThemeMetrics::kButtonPadding);
    return QProxyStyle::subElementRect(element, option, widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const
{
    switch (metric) {
    // Button labels stay in place while pressed; the pressed layer shows the press.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Dialogs and bottom sheets: the dialog background as their window colour.
    if (qobject_cast<QDialog *>(widget))
        widget->setPalette(Theme::of(widget).dialogPalette());
    // Hover state for the buttons' state layer.
    if (qobject_cast<QPushButton *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void AppStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QPushButton *>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    QProxyStyle::unpolish(widget);
}

void applyApplicationTheme(const Theme &theme)
{
    Q_ASSERT(qApp);
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.font(QApplication::font()));
    ThemeScope::install(qApp, theme);
    // Dialogs hold a palette of their own (AppStyle::polish).
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<QDialog *>(widget) && widget->testAttribute(Qt::WA_WState_Polished))
            widget->setPalette(Theme::of(widget).dialogPalette());
    }
}

void applyTheme(QWidget &root, const Theme &theme)
{
    root.setPalette(theme.palette());
    ThemeScope::install(&root, theme);
    const QList<QDialog *> dialogs = root.findChildren<QDialog *>();
    for (QDialog *dialog : dialogs) {
        if (dialog->testAttribute(Qt::WA_WState_Polished))
            dialog->setPalette(Theme::of(dialog).dialogPalette());
    }
}

void setTextFieldError(QWidget &field, bool showsError)
{
    if (textFieldShowsError(field) == showsError)
        return;
    field.setProperty(kShowsErrorProperty, showsError);
    field.update();
}

bool textFieldShowsError(const QWidget &field)
{
    return field.property(kShowsErrorProperty).toBool();
}

} // namespace velmo
