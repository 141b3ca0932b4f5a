#pragma once

// What the system reports about the computer.

#include <QString>

namespace velmo::platform {

struct SystemDeviceRecord
{
    // The computer's name.
    QString computerName;
    // The system's display version (Windows: DisplayVersion, e.g. "23H2"); empty when missing.
    QString displayVersion;
};

// Throws std::runtime_error when the system cannot be asked.
SystemDeviceRecord readSystemDeviceRecord();

} // namespace velmo::platform
