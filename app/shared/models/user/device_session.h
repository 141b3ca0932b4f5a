#pragma once

// One signed-in device of the account, as the device list of the settings shows it.

#include "core/json/json_reader.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace velmo {

struct DeviceSession
{
    // The device's session id.
    QString id;
    std::optional<QString> deviceName;
    std::optional<QString> deviceType;
    std::optional<QString> platform;
    std::optional<QString> osVersion;
    std::optional<QString> appVersion;
    bool isPrimary = false;
    // The session of this client.
    bool isCurrent = false;
    std::optional<DateTime> lastActiveAt;
    DateTime createdAt;

    // `id` and `createdAt` are required; the flags read null or absent as false. A value of the
    // wrong type fails the reading.
    static DeviceSession fromJson(const json::Value &value);
};

} // namespace velmo
