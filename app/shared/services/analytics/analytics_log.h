#pragma once

// The logger names the analytics services write their developer log lines under, and plain
// functions that write one line, for coroutines (a logging macro cannot stand in a coroutine's
// frame).

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcAnalyticsService)
Q_DECLARE_LOGGING_CATEGORY(lcPostHogService)
Q_DECLARE_LOGGING_CATEGORY(lcPostHogClient)

namespace velmo::analytics_log {

void debug(const QLoggingCategory &category, const QString &line);
void info(const QLoggingCategory &category, const QString &line);
void warning(const QLoggingCategory &category, const QString &line);

} // namespace velmo::analytics_log
