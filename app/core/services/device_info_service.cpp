#include "core/services/device_info_service.h"

#include "core/platform/device_info.h"
#include "core/utils/record_hash.h"

namespace velmo {

DeviceInfoService::DeviceInfoService(Resolver resolver)
    : m_resolver(resolver ? std::move(resolver) : Resolver(&DeviceInfoService::resolveFromSystem))
{}

std::shared_ptr<const DeviceMetadata> DeviceInfoService::getDeviceMetadata()
{
    if (!m_metadata)
        m_metadata = std::make_shared<const DeviceMetadata>(m_resolver());
    return m_metadata;
}

DeviceMetadata DeviceInfoService::resolveFromSystem()
{
    const platform::SystemDeviceRecord record = platform::readSystemDeviceRecord();
    // The wire values stay those of the Windows application.
    return DeviceMetadata{record.computerName, QStringLiteral("desktop"), QStringLiteral("windows"),
                          QStringLiteral("Windows ") + record.displayVersion};
}

void SystemUIServiceImpl::enterFullscreen(bool tabletLayout)
{
    m_mode = Mode::immersiveSticky;
    m_orientation = tabletLayout ? Orientation::any : Orientation::landscape;
}

void SystemUIServiceImpl::exitFullscreen(bool tabletLayout)
{
    m_mode = Mode::edgeToEdge;
    m_orientation = tabletLayout ? Orientation::any : Orientation::portraitUp;
}

namespace {
AppLifecycleState g_lifecycleState = AppLifecycleState::resumed;
}

AppLifecycleState AppVisibility::lifecycleState()
{
    return g_lifecycleState;
}

void AppVisibility::setLifecycleState(AppLifecycleState state)
{
    g_lifecycleState = state;
}

VELMO_RECORD_HASH(DeviceMetadata)

} // namespace velmo
