#include "core/widgets/dialogs/dialog_parts.h"

#include "core/widgets/theme/theme.h"

#include <QLabel>
#include <QPainter>

namespace velmo {

using Bm = DialogButtonMetrics;

DialogButton::DialogButton(Variant variant, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_variant(variant)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(TextStyle{Bm::kTextSize, QFont::Medium}.font(Theme::of(this).font()));
}

void DialogButton::setForeground(std::optional<QColor> color)
{
    m_foreground = std::move(color);
    update();
}

QSize DialogButton::sizeHint() const
{
    const int iconRoom = icon().isNull() ? 0 : iconSize().width() + Bm::kIconSpacing;
    const int textWidth = fontMetrics().horizontalAdvance(text()) + iconRoom;
    return QSize(textWidth + 2 * Bm::kHorizontalPadding, Bm::kHeight);
}

QSize DialogButton::minimumSizeHint() const
{
    return QSize(2 * Bm::kHorizontalPadding, Bm::kHeight);
}

void DialogButton::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(Bm::kDisabledOpacity);
    else if (isDown())
        painter.setOpacity(Bm::kPressedOpacity);

    QColor foreground = theme.colors.primary;
    const QRectF box = QRectF(rect()).adjusted(Bm::kOutlineWidth / 2, Bm::kOutlineWidth / 2,
                                               -Bm::kOutlineWidth / 2, -Bm::kOutlineWidth / 2);
    switch (m_variant) {
    case Variant::filled:
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.filledButtonBackground());
        painter.drawRoundedRect(box, Bm::kRadius, Bm::kRadius);
        foreground = theme.filledButtonForeground();
        break;
    case Variant::outlined:
        painter.setPen(QPen(theme.colors.outline, Bm::kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, Bm::kRadius, Bm::kRadius);
        foreground = theme.colors.onSurface;
        break;
    case Variant::text:
        foreground = theme.textButtonForeground();
        break;
    }
    const QColor color = m_foreground.value_or(foreground);
    painter.setPen(color);
    painter.setFont(font());
    // The icon (tinted like the label) and the label, centred together.
    const bool hasIcon = !icon().isNull();
    const int iconRoom = hasIcon ? iconSize().width() + Bm::kIconSpacing : 0;
    const QString label = fontMetrics().elidedText(text(), Qt::ElideRight,
                                                   width() - 2 * Bm::kHorizontalPadding - iconRoom);
    const int contentWidth = iconRoom + fontMetrics().horizontalAdvance(label);
    const int left = (width() - contentWidth) / 2;
    if (hasIcon) {
        QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatioF());
        QPainter tint(&glyph);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), color);
        tint.end();
        painter.drawPixmap(QPoint(left, (height() - iconSize().height()) / 2), glyph);
    }
    painter.drawText(QRect(left + iconRoom, 0, width() - left - iconRoom, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

DialogCard::DialogCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DialogCard"));
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::of(this).colors.surface);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

QLabel *makeDialogLabel(const QString &text, qreal size, QFont::Weight weight,
                        const QWidget *themeContext)
{
    const Theme &theme = Theme::of(themeContext);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle{size, weight}.font(theme.font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme.textColor());
    label->setPalette(palette);
    return label;
}

} // namespace velmo
