#include "win32_window.h"

#include "resource.h"
#include "utils.h"

#include "common/window_frame.h"

#include <memory>

namespace velmo::runner {

namespace {

// Every window object alive in the process; the class is unregistered when the last one goes.
int g_activeWindowCount = 0;

using EnableNonClientDpiScalingFn = BOOL __stdcall(HWND);

// Windows 10 before the per-monitor v2 awareness scales the non-client area only on request.
void ApplyNonClientDpiScaling(HWND window)
{
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32)
        return;
    auto *enable = reinterpret_cast<EnableNonClientDpiScalingFn *>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
}

using GetDpiForMonitorFn = HRESULT __stdcall(HMONITOR, int, UINT *, UINT *);
// MDT_EFFECTIVE_DPI: the DPI the user's scaling setting gives the monitor.
constexpr int kEffectiveDpi = 0;

// The DPI of the monitor nearest to the point, asked of the system: the process is per-monitor
// DPI aware (manifest), so it is that monitor's own DPI. 0 when the system cannot tell.
unsigned int SystemMonitorDpiAt(Point point)
{
    const POINT target{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // Windows 8.1 and later know the DPI of each monitor.
    if (HMODULE shcore = ::LoadLibraryW(L"Shcore.dll")) {
        auto *getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFn *>(
            reinterpret_cast<void *>(::GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiX = 0;
        UINT dpiY = 0;
        const bool known =
            getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY));
        ::FreeLibrary(shcore);
        if (known)
            return dpiX;
    }
    // Earlier systems have one DPI for all monitors.
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 0;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned int>(dpi) : 0;
}

} // namespace

// Registers the runner window class at most once at a time.
class WindowClassRegistrar
{
public:
    static WindowClassRegistrar *Instance()
    {
        static std::unique_ptr<WindowClassRegistrar> instance(new WindowClassRegistrar);
        return instance.get();
    }

    const wchar_t *RegisterRunnerWindowClass()
    {
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::WindowProcedure;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = m_className.c_str();
            ::RegisterClassW(&windowClass);
            m_registered = true;
        }
        return m_className.c_str();
    }

    void UnregisterRunnerWindowClass()
    {
        ::UnregisterClassW(m_className.c_str(), nullptr);
        m_registered = false;
    }

private:
    WindowClassRegistrar()
        : m_className(Utf8ToUtf16(kWindowClassName))
    {}

    std::wstring m_className;
    bool m_registered = false;
};

Win32Window::Win32Window()
{
    ++g_activeWindowCount;
}

Win32Window::~Win32Window()
{
    --g_activeWindowCount;
    TearDown();
}

bool Win32Window::Open(const std::wstring &title, const Point &origin, const Size &size)
{
    TearDown();

    const wchar_t *windowClass = WindowClassRegistrar::Instance()->RegisterRunnerWindowClass();

    // The engine's toolkit does not exist yet: the monitor's DPI comes from the system.
    const bool created =
        OpenAtScaledFrame(origin, size, &SystemMonitorDpiAt, [&](const WindowFrame &frame) {
            return ::CreateWindowExW(0, windowClass, title.c_str(),
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame.origin.x,
                                     frame.origin.y, frame.size.width, frame.size.height, nullptr,
                                     nullptr, ::GetModuleHandleW(nullptr), this) != nullptr;
        });
    if (!created)
        return false;
    return CreateContent();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto *createStruct = reinterpret_cast<CREATESTRUCTW *>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(createStruct->lpCreateParams));
        auto *self = static_cast<Win32Window *>(createStruct->lpCreateParams);
        ApplyNonClientDpiScaling(window);
        self->m_window = window;
    } else if (Win32Window *self = GetThisFromHandle(window)) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        TearDown();
        if (m_quitWhenClosed)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        auto *suggested = reinterpret_cast<RECT *>(lparam);
        const LONG width = suggested->right - suggested->left;
        const LONG height = suggested->bottom - suggested->top;
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        if (m_content != nullptr) {
            const RECT frame = GetClientArea();
            ::MoveWindow(m_content, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (m_content != nullptr)
            ::SetFocus(m_content);
        return 0;
    }
    return ::DefWindowProcW(m_window, message, wparam, lparam);
}

void Win32Window::TearDown()
{
    DestroyContent();
    if (m_window) {
        ::DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (g_activeWindowCount == 0)
        WindowClassRegistrar::Instance()->UnregisterRunnerWindowClass();
}

Win32Window *Win32Window::GetThisFromHandle(HWND window) noexcept
{
    return reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::SetContent(HWND content)
{
    m_content = content;
    ::SetParent(content, m_window);
    const RECT frame = GetClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    ::SetFocus(m_content);
}

RECT Win32Window::GetClientArea() const
{
    RECT frame{};
    ::GetClientRect(m_window, &frame);
    return frame;
}

} // namespace velmo::runner
