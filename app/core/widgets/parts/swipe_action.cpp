#include "core/widgets/parts/swipe_action.h"

#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/theme.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace velmo {

namespace {

// One action's face: the icon over the label, on the action's colour.
class SwipeActionFace : public QAbstractButton
{
public:
    SwipeActionFace(const SwipeAction &action, QWidget *parent)
        : QAbstractButton(parent)
        , m_destructive(action.destructive)
    {
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(action.padding);
        column->setSpacing(SwipeActionMetrics::kIconGap);
        column->addStretch(1);
        const bool destructive = action.destructive;
        const auto foreground = [destructive](const Theme &theme) {
            return destructive ? theme.colors.onError : theme.colors.onSecondaryContainer;
        };
        if (action.icon) {
            auto *icon =
                new AppIcon(*action.icon, SwipeActionMetrics::kIconSize, std::nullopt, this);
            icon->setColorOf(foreground);
            column->addWidget(icon, 0, Qt::AlignHCenter);
        }
        auto *label =
            new KitText(action.label, TextStyle{.pixelSize = SwipeActionMetrics::kLabelSize}, this);
        label->setAlignment(Qt::AlignCenter);
        label->setColorOf(foreground);
        column->addWidget(label, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme &theme = Theme::of(this);
        QPainter painter(this);
        painter.fillRect(rect(),
                         m_destructive ? theme.colors.error : theme.colors.secondaryContainer);
    }

private:
    bool m_destructive;
};

} // namespace

SwipeActionRow::SwipeActionRow(QWidget *child, QList<SwipeAction> actions, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_actions(std::move(actions))
    , m_slide(new QVariantAnimation(this))
{
    m_slide->setDuration(SwipeActionMetrics::kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffset(value.toReal()); });
    for (const SwipeAction &action : std::as_const(m_actions)) {
        auto *button = new SwipeActionFace(action, this);
        connect(button, &QAbstractButton::clicked, this, [this, action] { run(action); });
        button->setObjectName(action.key);
        button->setToolTip(action.label);
        button->setAccessibleName(action.semanticLabel.isEmpty() ? action.label
                                                                 : action.semanticLabel);
        m_buttons.append(button);
    }
    if (child) {
        child->setParent(this);
        child->raise();
    }
}

QWidget *SwipeActionRow::actionButton(const QString &key) const
{
    for (QWidget *button : m_buttons) {
        if (button->objectName() == key)
            return button;
    }
    return nullptr;
}

int SwipeActionRow::paneWidth() const
{
    return int(m_buttons.size()) * SwipeActionMetrics::kButtonWidth;
}

QSize SwipeActionRow::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

void SwipeActionRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setOffset(m_offset);
}

void SwipeActionRow::setOffset(qreal offset)
{
    m_offset = std::clamp(offset, qreal(-paneWidth()), qreal(0));
    if (m_child)
        m_child->setGeometry(qRound(m_offset), 0, width(), height());
    int x = width() + qRound(m_offset);
    for (QWidget *button : std::as_const(m_buttons)) {
        button->setGeometry(x, 0, SwipeActionMetrics::kButtonWidth, height());
        x += SwipeActionMetrics::kButtonWidth;
    }
}

void SwipeActionRow::slideTo(qreal offset)
{
    m_slide->stop();
    if (!isVisible()) {
        setOffset(offset);
        return;
    }
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(offset);
    m_slide->start();
}

void SwipeActionRow::open()
{
    if (m_buttons.isEmpty())
        return;
    m_open = true;
    slideTo(-paneWidth());
}

void SwipeActionRow::close()
{
    m_open = false;
    slideTo(0);
}

void SwipeActionRow::run(const SwipeAction &action)
{
    if (action.closeOnTap)
        close();
    if (auto callback = action.action)
        callback(this);
}

void SwipeActionRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && !m_buttons.isEmpty()) {
        m_open ? close() : open();
        return;
    }
    if (event->button() == Qt::LeftButton && !m_buttons.isEmpty()) {
        m_dragFrom = event->position();
        m_dragStartOffset = m_offset;
        m_slide->stop();
        return;
    }
    event->ignore();
}

void SwipeActionRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom) {
        event->ignore();
        return;
    }
    setOffset(m_dragStartOffset + event->position().x() - m_dragFrom->x());
}

void SwipeActionRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragFrom) {
        event->ignore();
        return;
    }
    m_dragFrom.reset();
    if (-m_offset > paneWidth() * SwipeActionMetrics::kOpenShare)
        open();
    else
        close();
}

} // namespace velmo
