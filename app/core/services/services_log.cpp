#include "core/services/services_log.h"

Q_LOGGING_CATEGORY(lcWebBrowserService, "WebBrowserService")
Q_LOGGING_CATEGORY(lcTimezone, "timezone")
Q_LOGGING_CATEGORY(lcFontCatalog, "FontCatalogService")
