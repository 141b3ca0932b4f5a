#include "shared/services/analytics/analytics_log.h"

Q_LOGGING_CATEGORY(lcAnalyticsService, "AnalyticsService")
Q_LOGGING_CATEGORY(lcPostHogService, "PostHogService")
Q_LOGGING_CATEGORY(lcPostHogClient, "PostHogHttpClient")

namespace velmo::analytics_log {

void debug(const QLoggingCategory &category, const QString &line)
{
    qCDebug(category).noquote() << line;
}

void info(const QLoggingCategory &category, const QString &line)
{
    qCInfo(category).noquote() << line;
}

void warning(const QLoggingCategory &category, const QString &line)
{
    qCWarning(category).noquote() << line;
}

} // namespace velmo::analytics_log
