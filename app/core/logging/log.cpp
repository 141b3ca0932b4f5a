#include "core/logging/log.h"

Q_LOGGING_CATEGORY(lcBootstrap, "bootstrap")
Q_LOGGING_CATEGORY(lcTimezone, "timezone")
Q_LOGGING_CATEGORY(lcEnvironment, "environment")
Q_LOGGING_CATEGORY(lcDeviceInfo, "DeviceInfoService")
Q_LOGGING_CATEGORY(lcApiClient, "ApiClient")
Q_LOGGING_CATEGORY(lcApiClientPost, "ApiClient.post ERROR")
Q_LOGGING_CATEGORY(lcApiClientErrors, "ApiClient._handleDioError")
Q_LOGGING_CATEGORY(lcApiClientSse, "ApiClient.sse")
Q_LOGGING_CATEGORY(lcSseStreamParser, "SseStreamParser")
Q_LOGGING_CATEGORY(lcWebBrowserService, "WebBrowserService")
Q_LOGGING_CATEGORY(lcAppStorageDir, "app_storage_dir")
Q_LOGGING_CATEGORY(lcStorage, "storage")
Q_LOGGING_CATEGORY(lcPersistedState, "PersistedStateDiagnostics")
Q_LOGGING_CATEGORY(lcImportSourceCache, "ImportSourceCache")
Q_LOGGING_CATEGORY(lcFileCache, "FileCacheService")
Q_LOGGING_CATEGORY(lcOutboxStore, "OutboxStore")
Q_LOGGING_CATEGORY(lcLearningSyncService, "LearningSyncService")
Q_LOGGING_CATEGORY(lcPlayProgressRepository, "PlayProgressRepository")

namespace velmo {

QString logEvent(const QString &event, std::initializer_list<std::pair<QString, QString>> fields)
{
    QString line = event;
    for (const auto &[key, value] : fields) {
        line += QLatin1Char(' ') + key + QLatin1Char('=');
        if (value.contains(QLatin1Char(' ')))
            line += QLatin1Char('"') + value + QLatin1Char('"');
        else
            line += value;
    }
    return line;
}

} // namespace velmo
