#include "core/widgets/parts/kit_row_delegate.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace velmo {

void paintKitRow(QPainter &painter, const QRect &rect, const KitRow &row, const Theme &theme,
                 const QFont &baseFont)
{
    using Metrics = KitRowMetrics;
    int left = rect.left() + Metrics::kPaddingX;
    int right = rect.right() + 1 - Metrics::kPaddingX;
    if (row.icon) {
        const QRect icon(left, rect.center().y() - Metrics::kIconSize / 2, Metrics::kIconSize,
                         Metrics::kIconSize);
        paintIcon(painter, QRectF(icon), *row.icon, theme.textColor());
        left += Metrics::kIconSize + Metrics::kGap;
    }
    if (!row.tag.isEmpty()) {
        const QFont tagFont = fontOf(baseFont, Metrics::kTagSize, QFont::Medium);
        const QFontMetrics metrics(tagFont);
        const QSize size(metrics.horizontalAdvance(row.tag) + 2 * Metrics::kTagPaddingX,
                         metrics.height() + 2 * Metrics::kTagPaddingY);
        const QRect tag(right - size.width(), rect.center().y() - size.height() / 2, size.width(),
                        size.height());
        QPainterPath path;
        path.addRoundedRect(QRectF(tag), Metrics::kTagRadius, Metrics::kTagRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, theme.colors.primaryContainer);
        painter.setPen(theme.colors.onPrimaryContainer);
        painter.setFont(tagFont);
        painter.drawText(tag, Qt::AlignCenter, row.tag);
        right = tag.left() - Metrics::kGap;
    }
    const QFont titleFont = fontOf(baseFont, Metrics::kTitleSize, QFont::DemiBold);
    const QFont subtitleFont = fontOf(baseFont, Metrics::kSubtitleSize);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int textWidth = std::max(0, right - left);
    const int height = titleMetrics.height() + Metrics::kLineGap + subtitleMetrics.height();
    const int top = rect.center().y() - height / 2;
    painter.setFont(titleFont);
    painter.setPen(theme.textColor());
    painter.drawText(QRect(left, top, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(theme.secondaryTextColor());
    painter.drawText(QRect(left, top + titleMetrics.height() + Metrics::kLineGap, textWidth,
                           subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(row.subtitle, Qt::ElideRight, textWidth));
}

KitRowDelegate::KitRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

void KitRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    const KitRow row = index.data(kRowRole).value<KitRow>();
    const Theme &theme = Theme::of(option.widget ? static_cast<const QObject *>(option.widget)
                                                 : static_cast<const QObject *>(this));
    painter->save();
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect,
                          colorWithOpacity(theme.colors.onSurface, kHoverLayerOpacity));
    paintKitRow(*painter, option.rect, row, theme, option.font);
    painter->restore();
}

QSize KitRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), KitRowMetrics::kHeight};
}

} // namespace velmo
