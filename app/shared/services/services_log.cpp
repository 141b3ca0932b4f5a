#include "shared/services/services_log.h"

Q_LOGGING_CATEGORY(lcFileCache, "FileCacheService")
Q_LOGGING_CATEGORY(lcTikTokImport, "TikTokImport")
Q_LOGGING_CATEGORY(lcXiaohongshuImport, "XiaohongshuImport")
