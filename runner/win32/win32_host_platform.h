#pragma once

#include "common/host_platform.h"
#include "engine_window.h"

#include <windows.h>

#include <memory>

namespace velmo::runner {

class Win32HostPlatform final : public HostPlatform
{
public:
    void AttachConsole() override;
    InstanceGuard AcquireSingleInstance() override;
    void ReleaseSingleInstance() override;
    HostWindowHandle FindExistingWindow() override;
    void ActivateExistingWindow(HostWindowHandle window) override;
    void ShowAlreadyRunningMessage(HostWindowHandle window) override;
    void InitializeCom() override;
    void UninitializeCom() override;
    std::vector<std::string> CommandLineArgumentsUtf8() override;
    bool OpenWindow(const engine::EngineProject &project, const std::string &title, Point origin,
                    Size size) override;
    void SetQuitWhenClosed(bool quit) override;
    void DestroyWindow() override;
    void RunMessageLoop() override;
    [[noreturn]] void EndProcess(int exitCode) override;

private:
    HANDLE m_mutex = nullptr;
    // Never destroyed after a normal run: the process ends around it.
    EngineWindow *m_window = nullptr;
};

} // namespace velmo::runner
