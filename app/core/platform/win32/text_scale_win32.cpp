#include "core/platform/text_scale.h"

#include <windows.h>

namespace velmo::platform {

double systemTextScaleFactor()
{
    // Written by the Settings app as a percentage; absent until the user changed it.
    DWORD percent = 0;
    DWORD size = sizeof(percent);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                     RRF_RT_REG_DWORD, nullptr, &percent, &size);
    if (status != ERROR_SUCCESS || percent == 0)
        return 1.0;
    return static_cast<double>(percent) / 100.0;
}

} // namespace velmo::platform
