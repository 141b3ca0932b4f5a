#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFileCache)
Q_DECLARE_LOGGING_CATEGORY(lcTikTokImport)
Q_DECLARE_LOGGING_CATEGORY(lcXiaohongshuImport)
