#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDouyinImport)
Q_DECLARE_LOGGING_CATEGORY(lcPlayProgressRepository)
Q_DECLARE_LOGGING_CATEGORY(lcTranscriptRepository)
