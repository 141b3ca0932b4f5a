#include "core/platform/device_info.h"

#include <QSysInfo>

namespace velmo::platform {

// There is no Windows display version here: the record carries the host name only.
SystemDeviceRecord readSystemDeviceRecord()
{
    return {QSysInfo::machineHostName(), QString()};
}

} // namespace velmo::platform
