#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcBaiduNetdiskRepository)
Q_DECLARE_LOGGING_CATEGORY(lcDouyinImport)
Q_DECLARE_LOGGING_CATEGORY(lcPlayProgressRepository)
Q_DECLARE_LOGGING_CATEGORY(lcTranscriptRepository)

namespace velmo::repository_log {

// A line without a logger name, written outside the coroutine that reports it.
void plainLine(const QString &line);

} // namespace velmo::repository_log
