#include "core/scope/scope_log.h"

Q_LOGGING_CATEGORY(lcAppRoot, "AppRoot")
