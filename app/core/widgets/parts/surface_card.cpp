#include "core/widgets/parts/surface_card.h"

#include "core/widgets/button.h"
#include "core/widgets/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmo {

SurfaceCard::SurfaceCard(QWidget *child, SurfaceCardOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    applyOptions();
    setChild(child);
}

void SurfaceCard::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_layout->addWidget(child);
    applyOptions();
}

void SurfaceCard::setOptions(SurfaceCardOptions options)
{
    m_options = std::move(options);
    applyOptions();
}

void SurfaceCard::applyOptions()
{
    const QMargins &margin = m_options.margin;
    m_layout->setContentsMargins(m_options.padding + margin);
    if (m_options.width)
        setFixedWidth(*m_options.width + margin.left() + margin.right());
    if (m_options.height)
        setFixedHeight(*m_options.height + margin.top() + margin.bottom());
    if (!m_options.clip)
        clearMask();
    update();
}

QColor SurfaceCard::fillColor() const
{
    const Theme &theme = Theme::of(this);
    if (m_options.color)
        return *m_options.color;
    return m_options.level == SurfaceCardLevel::elevated ? theme.colors.surfaceContainerHigh
                                                         : theme.cardColor();
}

void SurfaceCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_options.clip) {
        // The children are cut to the card's rounded shape.
        const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(m_options.margin));
        const QPainterPath path = roundedRectPath(box, CornerRadii::all(m_options.radius));
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

void SurfaceCard::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(m_options.margin));
    std::optional<BorderSide> border = m_options.border;
    if (!border) {
        if (const std::optional<QColor> outline = theme.cardBorder())
            border = BorderSide{*outline, ThemeMetrics::kCardBorderWidth};
    }
    const qreal inset = border ? border->width / 2 : 0;
    const QPainterPath path = roundedRectPath(box.adjusted(inset, inset, -inset, -inset),
                                              CornerRadii::all(m_options.radius));
    if (m_options.level == SurfaceCardLevel::elevated) {
        // The light card shadow: a soft band below the card.
        const BoxShadow shadow = AppShadows::lightCard();
        painter.fillPath(path.translated(shadow.offset), shadow.color);
    }
    painter.fillPath(path, fillColor());
    if (border && border->width > 0) {
        painter.setPen(QPen(border->color, border->width));
        painter.drawPath(path);
    }
}

ListContainer::ListContainer(const QList<QWidget *> &children, int spacing, QWidget *parent)
    : SurfaceCard(nullptr,
                  SurfaceCardOptions{.padding = ListContainerMetrics::kPadding,
                                     .radius = ListContainerMetrics::kRadius},
                  parent)
{
    auto *column = new QWidget;
    m_rows = new QVBoxLayout(column);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(spacing);
    for (QWidget *child : children)
        m_rows->addWidget(child);
    setChild(column);
}

void ListContainer::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

} // namespace velmo
