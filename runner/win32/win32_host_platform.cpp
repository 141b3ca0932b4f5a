#include "win32_host_platform.h"

#include "utils.h"

#include <objbase.h>

namespace velmo::runner {

void Win32HostPlatform::AttachConsole()
{
    // A copy started from a command prompt writes to that prompt.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AttachDebugConsole();
}

HostPlatform::InstanceGuard Win32HostPlatform::AcquireSingleInstance()
{
    m_mutex = ::CreateMutexW(nullptr, TRUE, Utf8ToUtf16(kSingleInstanceName).c_str());
    if (m_mutex == nullptr)
        return InstanceGuard::Unavailable;
    if (::GetLastError() == ERROR_ALREADY_EXISTS)
        return InstanceGuard::AlreadyRunning;
    return InstanceGuard::Acquired;
}

void Win32HostPlatform::ReleaseSingleInstance()
{
    if (m_mutex != nullptr) {
        ::CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
}

HostWindowHandle Win32HostPlatform::FindExistingWindow()
{
    HWND window =
        ::FindWindowW(Utf8ToUtf16(kWindowClassName).c_str(), Utf8ToUtf16(kProductName).c_str());
    return reinterpret_cast<HostWindowHandle>(window);
}

void Win32HostPlatform::ActivateExistingWindow(HostWindowHandle handle)
{
    HWND window = reinterpret_cast<HWND>(handle);
    if (!::IsWindow(window))
        return;
    // Asynchronous, so a running copy that does not answer cannot hang this one.
    ::ShowWindowAsync(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(window);
}

void Win32HostPlatform::ShowAlreadyRunningMessage(HostWindowHandle handle)
{
    HWND window = reinterpret_cast<HWND>(handle);
    const bool hasWindow = ::IsWindow(window) != FALSE;
    const std::wstring text =
        Utf8ToUtf16(hasWindow ? kAlreadyOpenMessage : kAlreadyStartingMessage);
    ::MessageBoxW(hasWindow ? window : nullptr, text.c_str(), Utf8ToUtf16(kProductName).c_str(),
                  MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

void Win32HostPlatform::InitializeCom()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void Win32HostPlatform::UninitializeCom()
{
    ::CoUninitialize();
}

std::vector<std::string> Win32HostPlatform::CommandLineArgumentsUtf8()
{
    return runner::CommandLineArgumentsUtf8();
}

bool Win32HostPlatform::OpenWindow(const engine::EngineProject &project, const std::string &title,
                                   Point origin, Size size)
{
    m_window = new EngineWindow(project);
    return m_window->Open(Utf8ToUtf16(title), origin, size);
}

void Win32HostPlatform::SetQuitWhenClosed(bool quit)
{
    if (m_window)
        m_window->SetQuitWhenClosed(quit);
}

void Win32HostPlatform::DestroyWindow()
{
    delete m_window;
    m_window = nullptr;
}

void Win32HostPlatform::RunMessageLoop()
{
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Win32HostPlatform::EndProcess(int exitCode)
{
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
    ::ExitProcess(static_cast<UINT>(exitCode));
}

} // namespace velmo::runner
