#include "features/app_config/app_config.h"

namespace velmo {

ScrollBehavior AppConfig::scrollBehavior()
{
    ScrollBehavior behavior;
    behavior.dragDevices = {ScrollDragDevice::touch,          ScrollDragDevice::mouse,
                            ScrollDragDevice::trackpad,       ScrollDragDevice::stylus,
                            ScrollDragDevice::invertedStylus, ScrollDragDevice::unknown};
    behavior.physics = ScrollPhysics::bouncing;
    behavior.decelerationRate = ScrollDecelerationRate::normal;
    return behavior;
}

} // namespace velmo
