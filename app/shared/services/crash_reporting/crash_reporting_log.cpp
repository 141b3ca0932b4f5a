#include "shared/services/crash_reporting/crash_reporting_log.h"

Q_LOGGING_CATEGORY(lcCrashReporting, "CrashReporting")
