#pragma once

// The logger names the UI kit writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSelectionToolbar)
