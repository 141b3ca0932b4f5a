#include "core/config/config_log.h"

Q_LOGGING_CATEGORY(lcEnvironment, "environment")
