#include "core/widgets/parts/kit_row_delegate.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/theme/theme.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace velmo {

KitRowPainter::Fonts::Fonts(const QFont &baseFont)
    : base(baseFont)
    , title(fontOf(baseFont, KitRowMetrics::kTitleSize, QFont::DemiBold))
    , subtitle(fontOf(baseFont, KitRowMetrics::kSubtitleSize))
    , tag(fontOf(baseFont, KitRowMetrics::kTagSize, QFont::Medium))
    , titleMetrics(title)
    , subtitleMetrics(subtitle)
    , tagMetrics(tag)
{}

const QStaticText &KitRowPainter::text(const QString &text, int width, Line line)
{
    TextKey key{text, width, line};
    if (const auto found = m_texts.constFind(key); found != m_texts.cend())
        return *found;
    if (m_texts.size() >= kCacheLimit)
        m_texts.clear();
    const QFont &font = line == Line::title      ? m_fonts->title
                        : line == Line::subtitle ? m_fonts->subtitle
                                                 : m_fonts->tag;
    const QFontMetrics &metrics = line == Line::title      ? m_fonts->titleMetrics
                                  : line == Line::subtitle ? m_fonts->subtitleMetrics
                                                           : m_fonts->tagMetrics;
    QStaticText prepared(line == Line::tag ? text
                                           : metrics.elidedText(text, Qt::ElideRight, width));
    prepared.setTextFormat(Qt::PlainText);
    prepared.setPerformanceHint(QStaticText::AggressiveCaching);
    prepared.prepare(QTransform(), font);
    return *m_texts.insert(std::move(key), std::move(prepared));
}

const QPixmap &KitRowPainter::icon(const IconGlyph &glyph, const QColor &color, qreal ratio)
{
    IconKey key{int(glyph.kind), int(glyph.font), glyph.codePoint,
                glyph.svgName,   color.rgba(),    ratio};
    if (const auto found = m_icons.constFind(key); found != m_icons.cend())
        return *found;
    if (m_icons.size() >= kCacheLimit)
        m_icons.clear();
    return *m_icons.insert(key, iconPixmap(glyph, KitRowMetrics::kIconSize, color, ratio));
}

void KitRowPainter::paint(QPainter &painter, const QRect &rect, const KitRow &row,
                          const Theme &theme, const QFont &baseFont)
{
    using Metrics = KitRowMetrics;
    if (!m_fonts || m_fonts->base != baseFont) {
        m_fonts.emplace(baseFont);
        m_texts.clear();
    }
    const Fonts &fonts = *m_fonts;
    int left = rect.left() + Metrics::kPaddingX;
    int right = rect.right() + 1 - Metrics::kPaddingX;
    if (row.icon) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(QPoint(left, rect.center().y() - Metrics::kIconSize / 2),
                           icon(*row.icon, theme.textColor(), ratio));
        left += Metrics::kIconSize + Metrics::kGap;
    }
    if (!row.tag.isEmpty()) {
        const QStaticText &tagText = text(row.tag, 0, Line::tag);
        const QSizeF textSize = tagText.size();
        const QSize size(qCeil(textSize.width()) + 2 * Metrics::kTagPaddingX,
                         fonts.tagMetrics.height() + 2 * Metrics::kTagPaddingY);
        const QRect tag(right - size.width(), rect.center().y() - size.height() / 2, size.width(),
                        size.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.primaryContainer);
        painter.drawRoundedRect(QRectF(tag), Metrics::kTagRadius, Metrics::kTagRadius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(theme.colors.onPrimaryContainer);
        painter.setFont(fonts.tag);
        painter.drawStaticText(QPointF(tag.left() + (tag.width() - textSize.width()) / 2,
                                       tag.top() + (tag.height() - textSize.height()) / 2),
                               tagText);
        right = tag.left() - Metrics::kGap;
    }
    const int textWidth = std::max(0, right - left);
    const int titleHeight = fonts.titleMetrics.height();
    const int height = titleHeight + Metrics::kLineGap + fonts.subtitleMetrics.height();
    const int top = rect.center().y() - height / 2;
    painter.setFont(fonts.title);
    painter.setPen(theme.textColor());
    painter.drawStaticText(QPoint(left, top), text(row.title, textWidth, Line::title));
    painter.setFont(fonts.subtitle);
    painter.setPen(theme.secondaryTextColor());
    painter.drawStaticText(QPoint(left, top + titleHeight + Metrics::kLineGap),
                           text(row.subtitle, textWidth, Line::subtitle));
}

KitRowDelegate::KitRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

void KitRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    const QVariant data = index.data(kRowRole);
    if (data.metaType() != QMetaType::fromType<KitRow>())
        return;
    const KitRow &row = *static_cast<const KitRow *>(data.constData());
    const Theme &theme = Theme::of(option.widget ? static_cast<const QObject *>(option.widget)
                                                 : static_cast<const QObject *>(this));
    painter->save();
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect,
                          colorWithOpacity(theme.colors.onSurface, kHoverLayerOpacity));
    m_painter.paint(*painter, option.rect, row, theme, option.font);
    painter->restore();
}

QSize KitRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), KitRowMetrics::kHeight};
}

} // namespace velmo
