#include "core/services/services_log.h"

Q_LOGGING_CATEGORY(lcWebBrowserService, "WebBrowserService")
