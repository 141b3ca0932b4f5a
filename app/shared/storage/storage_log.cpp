#include "shared/storage/storage_log.h"

Q_LOGGING_CATEGORY(lcStorage, "storage")
Q_LOGGING_CATEGORY(lcAppStorageDir, "app_storage_dir")
Q_LOGGING_CATEGORY(lcPersistedState, "PersistedStateDiagnostics")
Q_LOGGING_CATEGORY(lcImportSourceCache, "ImportSourceCache")
Q_LOGGING_CATEGORY(lcStorageStartup, "bootstrap")
