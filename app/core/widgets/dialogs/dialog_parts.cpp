#include "core/widgets/dialogs/dialog_parts.h"

#include "core/widgets/theme/theme.h"

#include <QLabel>
#include <QPainter>

namespace velmo {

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
