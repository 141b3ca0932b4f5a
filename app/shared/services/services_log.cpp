#include "shared/services/services_log.h"

Q_LOGGING_CATEGORY(lcFileCache, "FileCacheService")
