#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcAppStorageDir)
Q_DECLARE_LOGGING_CATEGORY(lcPersistedState)
Q_DECLARE_LOGGING_CATEGORY(lcImportSourceCache)
Q_DECLARE_LOGGING_CATEGORY(lcStorageStartup)
