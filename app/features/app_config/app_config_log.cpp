#include "features/app_config/app_config_log.h"

Q_LOGGING_CATEGORY(lcAppConfigCubit, "AppConfigCubit")

namespace velmo::app_config_log {

void info(const QString &line)
{
    qCInfo(lcAppConfigCubit).noquote() << line;
}

void warning(const QString &line)
{
    qCWarning(lcAppConfigCubit).noquote() << line;
}

void plainWarning(const QString &line)
{
    qWarning().noquote() << line;
}

} // namespace velmo::app_config_log
