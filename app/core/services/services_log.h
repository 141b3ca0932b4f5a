#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebBrowserService)
Q_DECLARE_LOGGING_CATEGORY(lcTimezone)
Q_DECLARE_LOGGING_CATEGORY(lcFontCatalog)
