#include "common/host_platform.h"

namespace velmo::runner {

int RunHost(HostPlatform &platform)
{
    platform.AttachConsole();

    if (platform.AcquireSingleInstance() == HostPlatform::InstanceGuard::AlreadyRunning) {
        // Nothing is handed to the running copy: it is only brought to the front.
        const HostWindowHandle existing = platform.FindExistingWindow();
        if (existing)
            platform.ActivateExistingWindow(existing);
        platform.ShowAlreadyRunningMessage(existing);
        platform.ReleaseSingleInstance();
        return 0;
    }

    platform.InitializeCom();

    engine::EngineProject project(kAssetsFolder);
    project.setEntrypointArguments(platform.CommandLineArgumentsUtf8());

    if (!platform.OpenWindow(project, kProductName, kInitialOrigin, kInitialSize)) {
        platform.ReleaseSingleInstance();
        platform.DestroyWindow();
        return 1;
    }
    platform.SetQuitWhenClosed(true);
    platform.RunMessageLoop();

    // The window, the plugins and the guard are left to the system.
    platform.UninitializeCom();
    platform.EndProcess(0);
    return 0;
}

} // namespace velmo::runner
