#pragma once

#include "common/host_platform.h"
#include "host_window.h"

#include <QLocalServer>
#include <QLockFile>

#include <memory>

namespace velmo::runner {

// Stands in for the Windows host on Linux with the same observable contract: a per-session lock
// named after the Windows mutex, a running window found and raised through a local socket in the
// session's runtime folder, and the same message texts and exit codes.
class LinuxHostPlatform final : public HostPlatform
{
public:
    LinuxHostPlatform(int argc, char **argv);
    ~LinuxHostPlatform() override;

    void AttachConsole() override {}
    InstanceGuard AcquireSingleInstance() override;
    void ReleaseSingleInstance() override;
    HostWindowHandle FindExistingWindow() override;
    void ActivateExistingWindow(HostWindowHandle window) override;
    void ShowAlreadyRunningMessage(HostWindowHandle window) override;
    void InitializeCom() override {}
    void UninitializeCom() override {}
    std::vector<std::string> CommandLineArgumentsUtf8() override;
    bool OpenWindow(const engine::EngineProject &project, const std::string &title, Point origin,
                    Size size) override;
    void SetQuitWhenClosed(bool quit) override;
    void DestroyWindow() override;
    void RunMessageLoop() override;
    [[noreturn]] void EndProcess(int exitCode) override;

    // The lock file and the activation socket of the single-instance guard.
    static QString lockFilePath();
    static QString activationSocketPath();

private:
    void listenForActivation();

    int m_argc;
    char **m_argv;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_activationServer;
    // Never destroyed after a normal run: the process ends around it.
    EngineWindow *m_window = nullptr;
    // The connection to a running copy found by FindExistingWindow.
    std::unique_ptr<class QLocalSocket> m_existing;
};

} // namespace velmo::runner
