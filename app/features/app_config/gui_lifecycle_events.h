#pragma once

// The program's lifecycle events: the toolkit's application state (active, inactive, hidden,
// suspended) as the application's lifecycle states, reported to every observer.

#include "core/services/app_process_state.h"

namespace velmo {

class GuiAppLifecycleEvents final : public AppLifecycleEvents
{
    Q_OBJECT

public:
    // Follows the running QGuiApplication; without one nothing is ever reported.
    explicit GuiAppLifecycleEvents(QObject *parent = nullptr);
};

} // namespace velmo
