#pragma once

// How scrollable views of the application scroll: which pointer kinds may scroll a view by
// dragging its content, whether the content bounces back past its ends (bouncing) or stops there
// (clamping), and how fast a flung view slows down. Wheels and trackpads scroll as the system
// sets them; dragging and flinging run through the toolkit's kinetic scroller.
//
// The shell applies one behaviour to every scroll area of the application:
//
//     auto *installer = new ScrollBehaviorInstaller(AppConfig::scrollBehavior(), qApp);
//     qApp->installEventFilter(installer);

#include <QList>
#include <QObject>

class QAbstractScrollArea;
class QScrollerProperties;

namespace velmo {

enum class ScrollDragDevice { touch, mouse, trackpad, stylus, invertedStylus, unknown };
enum class ScrollPhysics { clamping, bouncing };
enum class ScrollDecelerationRate { normal, fast };

struct ScrollBehavior
{
    // The pointer kinds whose drags scroll the content.
    QList<ScrollDragDevice> dragDevices;
    ScrollPhysics physics = ScrollPhysics::bouncing;
    ScrollDecelerationRate decelerationRate = ScrollDecelerationRate::normal;

    // True when a drag with the mouse (or a pointer the system reports as one) scrolls.
    bool dragsWithMouse() const;
    // The kinetic scroller's properties for this behaviour.
    QScrollerProperties scrollerProperties() const;
    // Makes the area's viewport scroll this way: a kinetic scroller on drags of the listed
    // pointers, with the overshoot and deceleration of the behaviour. Without drag devices the
    // viewport keeps no scroller.
    void applyTo(QAbstractScrollArea &area) const;
};

// Applies a behaviour to each scroll area as the toolkit polishes it, once per area. Installed
// as an event filter on the application (or on a window, for its children).
class ScrollBehaviorInstaller : public QObject
{
    Q_OBJECT

public:
    explicit ScrollBehaviorInstaller(ScrollBehavior behavior, QObject *parent = nullptr);

    const ScrollBehavior &behavior() const { return m_behavior; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScrollBehavior m_behavior;
};

} // namespace velmo
