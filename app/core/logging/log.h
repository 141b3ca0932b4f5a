#pragma once

// Developer log lines go to one logging category per logger name, often as an event name
// followed by key=value pairs:
//
//     qCInfo(lcBootstrap).noquote() << logEvent("storage_ready", {{"path", path}});

#include <QLoggingCategory>
#include <QString>

#include <initializer_list>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcBootstrap)
Q_DECLARE_LOGGING_CATEGORY(lcTimezone)
Q_DECLARE_LOGGING_CATEGORY(lcEnvironment)
Q_DECLARE_LOGGING_CATEGORY(lcDeviceInfo)
Q_DECLARE_LOGGING_CATEGORY(lcApiClient)
Q_DECLARE_LOGGING_CATEGORY(lcApiClientPost)
Q_DECLARE_LOGGING_CATEGORY(lcApiClientErrors)
Q_DECLARE_LOGGING_CATEGORY(lcApiClientSse)
Q_DECLARE_LOGGING_CATEGORY(lcSseStreamParser)
Q_DECLARE_LOGGING_CATEGORY(lcWebBrowserService)
Q_DECLARE_LOGGING_CATEGORY(lcAppStorageDir)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcPersistedState)
Q_DECLARE_LOGGING_CATEGORY(lcImportSourceCache)
Q_DECLARE_LOGGING_CATEGORY(lcFileCache)
Q_DECLARE_LOGGING_CATEGORY(lcOutboxStore)
Q_DECLARE_LOGGING_CATEGORY(lcLearningSyncService)
Q_DECLARE_LOGGING_CATEGORY(lcPlayProgressRepository)

namespace velmo {

// "event key=value key2=value2"; values with spaces are quoted.
QString logEvent(const QString &event, std::initializer_list<std::pair<QString, QString>> fields = {});

} // namespace velmo
