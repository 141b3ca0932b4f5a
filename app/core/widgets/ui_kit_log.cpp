#include "core/widgets/ui_kit_log.h"

Q_LOGGING_CATEGORY(lcSelectionToolbar, "SelectionToolbarArea")
