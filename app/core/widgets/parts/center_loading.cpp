#include "core/widgets/parts/center_loading.h"

#include "core/widgets/theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace velmo {

CenterLoading::CenterLoading(QWidget *parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(CenterLoadingMetrics::kTurnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize CenterLoading::sizeHint() const
{
    return {CenterLoadingMetrics::kIndicatorSize, CenterLoadingMetrics::kIndicatorSize};
}

bool CenterLoading::isAnimating() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void CenterLoading::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void CenterLoading::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

void CenterLoading::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = CenterLoadingMetrics::kIndicatorSize - CenterLoadingMetrics::kStrokeWidth;
    const QRectF arc(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2),
                     QSizeF(side, side));
    QPen pen(theme.colors.primary, CenterLoadingMetrics::kStrokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal angle = m_turn->currentValue().toReal();
    painter.drawArc(arc, int(-angle * 16), CenterLoadingMetrics::kArcDegrees * 16);
}

} // namespace velmo
