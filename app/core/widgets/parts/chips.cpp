#include "core/widgets/parts/chips.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmo {

Chip::Chip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
{
    setText(label);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto onTap = m_onTap)
            onTap();
    });
    updateState();
}

void Chip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void Chip::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    updateState();
}

void Chip::setLeading(QWidget *leading)
{
    if (m_leading && m_leading != leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        leading->show();
    }
    updateGeometry();
    resizeEvent(nullptr);
}

void Chip::updateState()
{
    const bool reacts = bool(m_onTap);
    setEnabled(reacts);
    if (reacts)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

QFont Chip::labelFont() const
{
    return fontOf(font(), ChipMetrics::kFontSize, QFont::Medium);
}

QSize Chip::sizeHint() const
{
    int width = QFontMetrics(labelFont()).horizontalAdvance(text()) + 2 * ChipMetrics::kPaddingX;
    if (m_leading)
        width += m_leading->sizeHint().width() + ChipMetrics::kLeadingGap;
    return {width, ChipMetrics::kHeight};
}

void Chip::resizeEvent(QResizeEvent *event)
{
    if (event)
        QAbstractButton::resizeEvent(event);
    if (m_leading) {
        const QSize size = m_leading->sizeHint();
        m_leading->setGeometry(ChipMetrics::kPaddingX, (height() - size.height()) / 2, size.width(),
                               size.height());
    }
}

void Chip::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = ChipMetrics::kBorderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ChipMetrics::kRadius,
                        ChipMetrics::kRadius);
    QColor foreground = m_selected ? theme.colors.onSecondaryContainer : theme.colors.onSurface;
    if (m_selected) {
        painter.fillPath(path, theme.colors.secondaryContainer);
    } else {
        painter.setPen(QPen(theme.colors.outlineVariant, ChipMetrics::kBorderWidth));
        painter.drawPath(path);
    }
    if (isEnabled() && isDown())
        painter.fillPath(path, colorWithOpacity(foreground, kPressedLayerOpacity));
    else if (isEnabled() && underMouse())
        painter.fillPath(path, colorWithOpacity(foreground, kHoverLayerOpacity));
    if (!isEnabled() && !m_selected)
        foreground = colorWithOpacity(foreground, kDisabledContentOpacity);
    int left = ChipMetrics::kPaddingX;
    if (m_leading)
        left += m_leading->width() + ChipMetrics::kLeadingGap;
    painter.setPen(foreground);
    painter.setFont(labelFont());
    painter.drawText(QRect(left, 0, width() - left - ChipMetrics::kPaddingX, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

ChipWrap::ChipWrap(int spacing, int runSpacing, QWidget *parent)
    : QWidget(parent)
    , m_layout(new FlowLayout(this, spacing, runSpacing))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipWrap::setChips(const QList<ChipSpec> &chips)
{
    // Rebuilt whole: a tap may change the row from inside a chip's action, so old chips go
    // later.
    for (Chip *chip : this->chips()) {
        m_layout->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    for (const ChipSpec &spec : chips) {
        auto *chip = new Chip(spec.label, spec.selected, spec.onTap, this);
        chip->setObjectName(spec.key);
        m_layout->addWidget(chip);
    }
    updateGeometry();
}

QList<Chip *> ChipWrap::chips() const
{
    QList<Chip *> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto *chip = qobject_cast<Chip *>(m_layout->itemAt(i)->widget()))
            result.append(chip);
    }
    return result;
}

Chip *ChipWrap::chip(const QString &key) const
{
    for (Chip *chip : chips()) {
        if (chip->objectName() == key)
            return chip;
    }
    return nullptr;
}

SegmentedControlBase::SegmentedControlBase(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedControlBase::setSegments(const QStringList &labels)
{
    m_labels = labels;
    updateGeometry();
    update();
}

void SegmentedControlBase::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

void SegmentedControlBase::setOnIndexTapped(std::function<void(int)> onTapped)
{
    m_onTapped = std::move(onTapped);
}

QFont SegmentedControlBase::labelFont() const
{
    return fontOf(font(), SegmentedControlMetrics::kFontSize, QFont::Medium);
}

QList<int> SegmentedControlBase::segmentWidths() const
{
    // Equal shares of the width, at least each label's own.
    QList<int> widths;
    if (m_labels.isEmpty())
        return widths;
    const int share = width() / int(m_labels.size());
    int used = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        const int w = i + 1 == m_labels.size() ? width() - used : share;
        widths.append(w);
        used += w;
    }
    return widths;
}

QRect SegmentedControlBase::segmentRect(int index) const
{
    const QList<int> widths = segmentWidths();
    int x = 0;
    for (int i = 0; i < index && i < widths.size(); ++i)
        x += widths.at(i);
    return index >= 0 && index < widths.size() ? QRect(x, 0, widths.at(index), height()) : QRect();
}

QSize SegmentedControlBase::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    int widest = 0;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const int segment = widest + 2 * SegmentedControlMetrics::kPaddingX;
    return {segment * int(m_labels.size()), SegmentedControlMetrics::kHeight};
}

void SegmentedControlBase::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SegmentedControlBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < m_labels.size(); ++i) {
        if (!segmentRect(i).contains(event->position().toPoint()))
            continue;
        if (i != m_selected) {
            if (auto onTapped = m_onTapped)
                onTapped(i);
        }
        return;
    }
}

void SegmentedControlBase::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = SegmentedControlMetrics::kBorderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath outline;
    outline.addRoundedRect(box, SegmentedControlMetrics::kRadius, SegmentedControlMetrics::kRadius);
    painter.save();
    painter.setClipPath(outline);
    if (m_selected >= 0)
        painter.fillRect(segmentRect(m_selected), theme.colors.secondaryContainer);
    painter.restore();
    painter.setPen(QPen(theme.colors.outline, SegmentedControlMetrics::kBorderWidth));
    painter.drawPath(outline);
    for (int i = 1; i < m_labels.size(); ++i) {
        const int x = segmentRect(i).left();
        painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
    }
    painter.setFont(labelFont());
    for (int i = 0; i < m_labels.size(); ++i) {
        QColor color = i == m_selected ? theme.colors.onSecondaryContainer : theme.colors.onSurface;
        if (!isEnabled())
            color = colorWithOpacity(color, kDisabledContentOpacity);
        painter.setPen(color);
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_labels.at(i));
    }
}

} // namespace velmo
