#include "win32_host_platform.h"

#include <windows.h>

int APIENTRY wWinMain(_In_ HINSTANCE, _In_opt_ HINSTANCE, _In_ wchar_t *, _In_ int)
{
    velmo::runner::Win32HostPlatform platform;
    return velmo::runner::RunHost(platform);
}
