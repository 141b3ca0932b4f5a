#pragma once

// The application's scroll behaviour, which the shell applies to every scroll area: every kind
// of pointer may scroll by dragging, with bouncing physics and the normal deceleration, on every
// platform.

#include "core/widgets/scroll_behavior.h"

namespace velmo {

class AppConfig
{
public:
    AppConfig() = delete;

    // A new behaviour each call.
    static ScrollBehavior scrollBehavior();
};

} // namespace velmo
