#include "core/widgets/parts/skeleton.h"

#include "core/widgets/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace velmo {

// Drawn over the content: the page's background, then the bones, at the switch's coverage.
class Skeleton::Cover final : public QWidget
{
public:
    explicit Cover(Skeleton &skeleton)
        : QWidget(&skeleton)
        , m_skeleton(skeleton)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme &theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_skeleton.coverage());
        painter.fillRect(rect(), theme.pageBackground());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skeleton::boneColor(theme));
        for (const QRectF &bone : m_skeleton.bones()) {
            const qreal radius = bone.height() / 2;
            painter.drawRoundedRect(bone, radius, radius);
        }
    }

private:
    Skeleton &m_skeleton;
};

Skeleton::Skeleton(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_cover(new Cover(*this))
    , m_switch(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("Skeleton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_content)
        layout->addWidget(m_content);
    m_switch->setStartValue(1.0);
    m_switch->setEndValue(0.0);
    m_switch->setDuration(SkeletonMetrics::kSwitchDurationMs);
    m_switch->setEasingCurve(QEasingCurve::Linear);
    connect(m_switch, &QVariantAnimation::valueChanged, m_cover, [this] { m_cover->update(); });
    connect(m_switch, &QVariantAnimation::finished, this, [this] {
        if (!m_loading)
            m_cover->hide();
    });
    m_cover->hide();
}

void Skeleton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    m_switch->stop();
    if (loading) {
        m_cover->setGeometry(rect());
        m_cover->show();
        m_cover->raise();
        m_cover->update();
        return;
    }
    m_switch->start();
}

qreal Skeleton::coverage() const
{
    if (m_loading)
        return 1.0;
    if (m_switch->state() == QAbstractAnimation::Running)
        return m_switch->currentValue().toReal();
    return 0.0;
}

QList<QRectF> Skeleton::bones() const
{
    QList<QRectF> bones;
    if (!m_content)
        return bones;
    const QList<QLabel *> labels = m_content->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->isVisibleTo(m_content) || label->text().trimmed().isEmpty())
            continue;
        const QFontMetricsF metrics(label->font());
        const QRectF area =
            QRectF(label->contentsRect()).translated(label->mapTo(this, QPoint(0, 0)));
        const qreal lineHeight = std::max<qreal>(metrics.lineSpacing(), 1);
        const int maxLines = std::max(1, int(area.height() / lineHeight));
        const qreal boneHeight = metrics.height() * SkeletonMetrics::kBoneHeightFactor;
        const qreal lineWidth = std::max<qreal>(area.width(), 1);
        int line = 0;
        // Each paragraph wraps at the label's width; its last line is as long as its rest.
        for (const QString &paragraph : label->text().split(QLatin1Char('\n'))) {
            qreal remaining = metrics.horizontalAdvance(paragraph.trimmed());
            while (remaining > 0 && line < maxLines) {
                const qreal width = std::min(remaining, lineWidth);
                remaining -= width;
                const qreal top = area.top() + line * lineHeight + (lineHeight - boneHeight) / 2;
                bones.append(QRectF(area.left(), top, width, boneHeight));
                ++line;
            }
        }
    }
    return bones;
}

QColor Skeleton::boneColor(const Theme &theme)
{
    return theme.colors.surfaceContainerHighest;
}

void Skeleton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

} // namespace velmo
