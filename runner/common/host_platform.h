#pragma once

// What the host's entry needs of the operating system: one implementation per platform folder.

#include "common/host_constants.h"

#include "velmo_engine/engine_project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmo::runner {

// A running copy's top-level window, as the platform identifies it; 0 means none.
using HostWindowHandle = std::uintptr_t;

class HostPlatform
{
public:
    enum class InstanceGuard {
        Acquired,       // this copy is the first one
        AlreadyRunning, // another copy holds the guard
        Unavailable,    // the guard could not be created; start without it
    };

    virtual ~HostPlatform() = default;

    // Attaches to the parent's console, or gives a copy under a debugger a console of its own.
    virtual void AttachConsole() = 0;

    virtual InstanceGuard AcquireSingleInstance() = 0;
    virtual void ReleaseSingleInstance() = 0;
    virtual HostWindowHandle FindExistingWindow() = 0;
    virtual void ActivateExistingWindow(HostWindowHandle window) = 0;
    // Blocks until the user dismisses the box.
    virtual void ShowAlreadyRunningMessage(HostWindowHandle window) = 0;

    virtual void InitializeCom() = 0;
    virtual void UninitializeCom() = 0;
    virtual std::vector<std::string> CommandLineArgumentsUtf8() = 0;

    // Creates and shows the window with the engine's view; false when the window or the view
    // cannot be created.
    virtual bool OpenWindow(const engine::EngineProject &project, const std::string &title,
                            Point origin, Size size) = 0;
    virtual void SetQuitWhenClosed(bool quit) = 0;
    virtual void DestroyWindow() = 0;
    virtual void RunMessageLoop() = 0;
    // Ends the process at once, without tearing anything down.
    [[noreturn]] virtual void EndProcess(int exitCode) = 0;
};

// The host's entry: guard, project, window, loop. Returns the exit code of a copy that ends
// early; after a normal run the process ends from inside.
int RunHost(HostPlatform &platform);

} // namespace velmo::runner
