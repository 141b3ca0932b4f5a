#include "core/widgets/parts/ga_selection.h"

#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {

void gaSelection() {}

std::function<void()> withGaSelection(std::function<void()> action)
{
    return [action = std::move(action)] {
        gaSelection();
        if (action)
            action();
    };
}

GaSelectionGestureDetector::GaSelectionGestureDetector(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_longPressTimer(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_longPressTimer->setSingleShot(true);
    m_longPressTimer->setInterval(kLongPressMs);
    connect(m_longPressTimer, &QTimer::timeout, this, [this] {
        if (!m_primaryDown || !m_onLongPress)
            return;
        m_longPressFired = true;
        run(m_onLongPress);
    });
    setChild(child);
}

void GaSelectionGestureDetector::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void GaSelectionGestureDetector::setOnTap(Action onTap)
{
    m_onTap = std::move(onTap);
}

void GaSelectionGestureDetector::setOnLongPress(Action onLongPress)
{
    m_onLongPress = std::move(onLongPress);
}

void GaSelectionGestureDetector::setOnSecondaryTap(Action onSecondaryTap)
{
    m_onSecondaryTap = std::move(onSecondaryTap);
}

void GaSelectionGestureDetector::setMouseCursor(std::optional<Qt::CursorShape> cursor)
{
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

void GaSelectionGestureDetector::run(const Action &action)
{
    // A copy: the action may replace the detector's actions or delete the detector.
    if (Action copy = action) {
        gaSelection();
        copy();
    }
}

void GaSelectionGestureDetector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (m_onTap || m_onLongPress)) {
        m_primaryDown = true;
        m_longPressFired = false;
        if (m_onLongPress)
            m_longPressTimer->start();
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton && m_onSecondaryTap) {
        event->accept();
        return;
    }
    // Not a gesture of this detector: the widgets beneath see the press.
    event->ignore();
}

void GaSelectionGestureDetector::mouseMoveEvent(QMouseEvent *event)
{
    if (m_primaryDown && !rect().contains(event->position().toPoint()))
        m_longPressTimer->stop();
    event->accept();
}

void GaSelectionGestureDetector::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_primaryDown) {
        m_primaryDown = false;
        m_longPressTimer->stop();
        if (inside && !m_longPressFired)
            run(m_onTap);
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton && m_onSecondaryTap) {
        if (inside)
            run(m_onSecondaryTap);
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace velmo
