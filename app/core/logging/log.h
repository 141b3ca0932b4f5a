#pragma once

// Developer log lines go to one logging category per logger name, declared by the module that
// logs under it, often as an event name followed by key=value pairs:
//
//     qCInfo(lcBootstrap).noquote() << logEvent("storage_ready", {{"path", path}});

#include <QLoggingCategory>
#include <QString>

#include <initializer_list>
#include <utility>

namespace velmo {

// "event key=value key2=value2"; values with spaces are quoted.
QString logEvent(const QString &event,
                 std::initializer_list<std::pair<QString, QString>> fields = {});

} // namespace velmo
