#include "core/logging/bootstrap_log.h"

Q_LOGGING_CATEGORY(lcBootstrap, "bootstrap")
