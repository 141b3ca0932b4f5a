#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcAppConfigCubit)

namespace velmo::app_config_log {

// Lines under "AppConfigCubit", written outside the coroutines that report them (a log
// statement's locals would otherwise live in the coroutine's frame).
void info(const QString &line);
void warning(const QString &line);
// A line without a logger name.
void plainWarning(const QString &line);

} // namespace velmo::app_config_log
