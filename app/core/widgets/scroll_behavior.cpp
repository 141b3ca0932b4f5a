#include "core/widgets/scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScroller>
#include <QScrollerProperties>

namespace velmo {

namespace {

// Marks a scroll area that has its behaviour already.
constexpr char kAppliedProperty[] = "velmoScrollBehaviorApplied";

// The deceleration factors of the kinetic scroller: the toolkit's own for the normal rate, about
// twice that for the fast one.
constexpr double kNormalDeceleration = 0.125;
constexpr double kFastDeceleration = 0.26;

} // namespace

bool ScrollBehavior::dragsWithMouse() const
{
    return dragDevices.contains(ScrollDragDevice::mouse) ||
           dragDevices.contains(ScrollDragDevice::trackpad) ||
           dragDevices.contains(ScrollDragDevice::stylus) ||
           dragDevices.contains(ScrollDragDevice::invertedStylus) ||
           dragDevices.contains(ScrollDragDevice::unknown);
}

QScrollerProperties ScrollBehavior::scrollerProperties() const
{
    QScrollerProperties properties;
    const QVariant overshoot = QVariant::fromValue(
        physics == ScrollPhysics::bouncing ? QScrollerProperties::OvershootWhenScrollable
                                           : QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, overshoot);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, overshoot);
    properties.setScrollMetric(QScrollerProperties::DecelerationFactor,
                               decelerationRate == ScrollDecelerationRate::normal
                                   ? kNormalDeceleration
                                   : kFastDeceleration);
    return properties;
}

void ScrollBehavior::applyTo(QAbstractScrollArea &area) const
{
    QWidget *viewport = area.viewport();
    if (dragDevices.isEmpty()) {
        QScroller::ungrabGesture(viewport);
        return;
    }
    // A mouse drag gesture also takes the touches the system turns into mouse presses.
    QScroller::grabGesture(viewport, dragsWithMouse() ? QScroller::LeftMouseButtonGesture
                                                      : QScroller::TouchGesture);
    QScroller::scroller(viewport)->setScrollerProperties(scrollerProperties());
}

ScrollBehaviorInstaller::ScrollBehaviorInstaller(ScrollBehavior behavior, QObject *parent)
    : QObject(parent)
    , m_behavior(std::move(behavior))
{}

bool ScrollBehaviorInstaller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(watched);
            area && !area->property(kAppliedProperty).toBool()) {
            area->setProperty(kAppliedProperty, true);
            m_behavior.applyTo(*area);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
