#include "core/platform/device_info.h"

#include <QSettings>
#include <QSysInfo>

namespace velmo::platform {

SystemDeviceRecord readSystemDeviceRecord()
{
    QSettings currentVersion(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
        QSettings::NativeFormat);
    return {QSysInfo::machineHostName(),
            currentVersion.value(QStringLiteral("DisplayVersion")).toString()};
}

} // namespace velmo::platform
