#pragma once

// The logger name the crash-reporting client and the native crash handler write under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCrashReporting)
