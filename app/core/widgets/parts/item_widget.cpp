#include "core/widgets/parts/item_widget.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace velmo {

Switch::Switch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_position(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    m_position->setDuration(SwitchMetrics::kToggleMs);
    m_position->setStartValue(value ? 1.0 : 0.0);
    m_position->setEndValue(value ? 1.0 : 0.0);
    connect(m_position, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto onChanged = m_onChanged)
            onChanged(!m_value);
    });
    setOnChanged(std::move(onChanged));
}

void Switch::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    m_position->stop();
    m_position->setStartValue(m_position->currentValue().isValid() ? m_position->currentValue()
                                                                   : QVariant(value ? 0.0 : 1.0));
    m_position->setEndValue(value ? 1.0 : 0.0);
    if (isVisible())
        m_position->start();
    else
        m_position->setCurrentTime(m_position->duration());
    update();
}

void Switch::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
    const bool enabled = bool(m_onChanged);
    setEnabled(enabled);
    if (enabled)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QSize Switch::sizeHint() const
{
    return {SwitchMetrics::kWidth, SwitchMetrics::kHeight};
}

void Switch::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    const qreal at = m_position->state() == QAbstractAnimation::Running
                         ? m_position->currentValue().toReal()
                         : (m_value ? 1.0 : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledContentOpacity);
    const QRectF track(0, (height() - SwitchMetrics::kHeight) / 2.0, SwitchMetrics::kWidth,
                       SwitchMetrics::kHeight);
    const qreal radius = track.height() / 2;
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    const QColor off = theme.colors.surfaceContainerHighest;
    const QColor on = theme.colors.primary;
    QColor fill = m_value ? on : off;
    painter.fillPath(path, fill);
    if (!m_value) {
        painter.setPen(QPen(theme.colors.outline, 1));
        painter.drawPath(path);
    }
    const qreal thumb = track.height() - 2 * SwitchMetrics::kThumbInset;
    const qreal left = track.left() + SwitchMetrics::kThumbInset +
                       at * (track.width() - thumb - 2 * SwitchMetrics::kThumbInset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_value ? theme.colors.onPrimary : theme.colors.outline);
    painter.drawEllipse(QRectF(left, track.top() + SwitchMetrics::kThumbInset, thumb, thumb));
}

ItemWidget::ItemWidget(ItemWidgetConfig config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, ItemWidgetMetrics::kVerticalPadding, 0,
                            ItemWidgetMetrics::kVerticalPadding);
    row->setSpacing(0);
    if (m_config.leading) {
        auto *icon = new AppIcon(*m_config.leading, ItemWidgetMetrics::kLeadingIconSize,
                                 m_config.color, this);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addSpacing(ItemWidgetMetrics::kLeadingGap);
    }
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ItemWidgetMetrics::kSubtitleGap);
    m_titleRow = new QWidget(this);
    auto *titleRow = new QHBoxLayout(m_titleRow);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(ItemWidgetMetrics::kTitleTrailingGap);
    m_title = new KitText(m_config.title,
                          TextStyle{.pixelSize = ItemWidgetMetrics::kTitleSize,
                                    .weight = QFont::DemiBold,
                                    .color = m_config.color},
                          m_titleRow);
    m_title->setObjectName(QStringLiteral("itemTitle"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(m_title, 0);
    titleRow->addStretch(1);
    column->addWidget(m_titleRow);
    m_subtitle = new KitText(m_config.subtitle.value_or(QString()),
                             TextStyle{.pixelSize = ItemWidgetMetrics::kSubtitleSize}, this);
    m_subtitle->setObjectName(QStringLiteral("itemSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setMaxLines(ItemWidgetMetrics::kSubtitleMaxLines);
    const std::optional<QColor> color = m_config.color;
    m_subtitle->setColorOf([color](const Theme &theme) {
        return color ? colorWithOpacity(*color, ItemWidgetMetrics::kSubtitleColorOpacity)
                     : theme.secondaryTextColor();
    });
    m_subtitle->setVisible(m_config.subtitle && !m_config.subtitle->isEmpty());
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
    setOnTap(m_config.onTap);
}

void ItemWidget::setTitleTrailing(QWidget *part)
{
    if (m_titleTrailing && m_titleTrailing != part)
        m_titleTrailing->deleteLater();
    m_titleTrailing = part;
    if (part) {
        auto *titleRow = static_cast<QHBoxLayout *>(m_titleRow->layout());
        titleRow->insertWidget(1, part, 0, Qt::AlignVCenter);
    }
}

void ItemWidget::setTrailing(QWidget *part)
{
    if (m_trailing && m_trailing != part)
        m_trailing->deleteLater();
    m_trailing = part;
    if (part) {
        auto *row = static_cast<QHBoxLayout *>(layout());
        row->addSpacing(ItemWidgetMetrics::kTrailingGap);
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
}

void ItemWidget::setOnTap(std::function<void()> onTap)
{
    m_config.onTap = std::move(onTap);
    if (m_config.onTap)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

ItemWidget *ItemWidget::arrow(std::function<void()> onTap, const QString &title,
                              std::optional<IconGlyph> leading, std::optional<QString> subtitle,
                              std::optional<QString> value, std::optional<QColor> color,
                              QWidget *parent)
{
    auto *item =
        new ItemWidget({title, std::move(subtitle), leading, color, std::move(onTap)}, parent);
    auto *trailing = new QWidget;
    auto *layout = new QHBoxLayout(trailing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ItemWidgetMetrics::kTrailingGap / 2);
    if (value && !value->isEmpty()) {
        auto *text = new KitText(*value, TextStyle{.pixelSize = ItemWidgetMetrics::kValueSize});
        text->setObjectName(QStringLiteral("itemValue"));
        text->setColorOf([](const Theme &theme) { return theme.secondaryTextColor(); });
        layout->addWidget(text);
    }
    auto *arrowIcon = new AppIcon(Icons::chevronRight, ItemWidgetMetrics::kArrowSize);
    arrowIcon->setColor(std::nullopt);
    layout->addWidget(arrowIcon);
    item->setTrailing(trailing);
    return item;
}

ItemWidget *ItemWidget::check(bool selected, std::function<void()> onTap, const QString &title,
                              std::optional<IconGlyph> leading, QWidget *parent)
{
    auto *item =
        new ItemWidget({title, std::nullopt, leading, std::nullopt, std::move(onTap)}, parent);
    auto *mark = new AppIcon(Icons::check, ItemWidgetMetrics::kCheckSize);
    mark->setObjectName(QStringLiteral("itemCheck"));
    // Kept in the row while unselected so the title does not move.
    QSizePolicy policy = mark->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    mark->setSizePolicy(policy);
    mark->setVisible(selected);
    item->setTrailing(mark);
    return item;
}

ItemWidget *ItemWidget::switch_(std::function<void(bool)> onChanged, const QString &title,
                                bool value, std::optional<IconGlyph> leading,
                                std::optional<QString> subtitle, QWidget *titleTrailing,
                                QWidget *parent)
{
    auto *item = new ItemWidget({title, std::move(subtitle), leading, std::nullopt, {}}, parent);
    auto *control = new Switch(value, onChanged);
    control->setObjectName(QStringLiteral("itemSwitch"));
    item->m_switch = control;
    item->setTrailing(control);
    if (titleTrailing)
        item->setTitleTrailing(titleTrailing);
    if (onChanged) {
        item->setOnTap([control] {
            if (control->isEnabled())
                control->click();
        });
    }
    return item;
}

void ItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_config.onTap) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void ItemWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint())) {
        if (auto onTap = m_config.onTap)
            onTap();
    }
}

void ItemWidget::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ItemWidget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ItemWidget::paintEvent(QPaintEvent *)
{
    if (!m_config.onTap || !(m_pressed || m_hovered))
        return;
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(),
                     colorWithOpacity(theme.colors.onSurface,
                                      m_pressed ? kPressedLayerOpacity : kHoverLayerOpacity));
}

SelectionCheckIndicator::SelectionCheckIndicator(bool selected, std::optional<QColor> color,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_color(std::move(color))
    , m_fade(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(SelectionCheckMetrics::kAnimationMs);
    m_fade->setStartValue(selected ? 1.0 : 0.0);
    m_fade->setEndValue(selected ? 1.0 : 0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void SelectionCheckIndicator::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_fade->stop();
    m_fade->setStartValue(selected ? 0.0 : 1.0);
    m_fade->setEndValue(selected ? 1.0 : 0.0);
    if (isVisible())
        m_fade->start();
    update();
}

void SelectionCheckIndicator::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

void SelectionCheckIndicator::setFainter(bool fainter)
{
    m_fainter = fainter;
    update();
}

void SelectionCheckIndicator::setBorderColor(std::optional<QColor> color)
{
    m_borderColor = std::move(color);
    update();
}

QSize SelectionCheckIndicator::sizeHint() const
{
    return {SelectionCheckMetrics::kSize, SelectionCheckMetrics::kSize};
}

void SelectionCheckIndicator::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    const qreal shown = m_fade->state() == QAbstractAnimation::Running
                            ? m_fade->currentValue().toReal()
                            : (m_selected ? 1.0 : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = SelectionCheckMetrics::kSize;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const qreal inset = SelectionCheckMetrics::kBorderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), SelectionCheckMetrics::kRadius,
                        SelectionCheckMetrics::kRadius);
    if (shown < 1) {
        const QColor border = m_borderColor.value_or(colorWithOpacity(
            theme.colors.outline, m_fainter ? SelectionCheckMetrics::kFainterBorderOpacity
                                            : SelectionCheckMetrics::kBorderOpacity));
        painter.setOpacity(1 - shown);
        painter.setPen(QPen(border, SelectionCheckMetrics::kBorderWidth));
        painter.drawPath(path);
    }
    if (shown > 0) {
        painter.setOpacity(shown);
        QPainterPath fill;
        fill.addRoundedRect(box, SelectionCheckMetrics::kRadius, SelectionCheckMetrics::kRadius);
        painter.fillPath(fill, m_color.value_or(theme.colors.primary));
        const qreal check = SelectionCheckMetrics::kCheckSize;
        paintIcon(painter,
                  QRectF(box.center().x() - check / 2, box.center().y() - check / 2, check, check),
                  Icons::check, SelectionCheckMetrics::kCheckColor);
    }
}

} // namespace velmo
