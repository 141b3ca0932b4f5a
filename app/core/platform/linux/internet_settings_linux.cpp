#include "core/platform/internet_settings.h"

namespace velmo {

InternetSettingsRead readInternetSettings()
{
    return {};
}

} // namespace velmo
