#pragma once

#include "common/host_constants.h"

#include <windows.h>

#include <string>

namespace velmo::runner {

// A DPI-aware top-level window that owns one child content window and forwards its messages.
class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();

    // Creates and shows the window with the title at the origin and size in logical units,
    // scaled by the DPI of the monitor nearest to the origin. Replaces an earlier window.
    bool Open(const std::wstring &title, const Point &origin, const Size &size);
    // Destroys the content and the native window.
    void TearDown();
    // Places the content window over the whole client area and gives it the keyboard focus.
    void SetContent(HWND content);
    HWND GetHandle() const { return m_window; }
    // When set, destroying the window posts the quit message that ends the loop.
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }
    // The client rectangle in physical pixels.
    RECT GetClientArea() const;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Called once the native window exists.
    virtual bool CreateContent() { return true; }
    // Called before the native window is destroyed.
    virtual void DestroyContent() {}

private:
    friend class WindowClassRegistrar;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) noexcept;
    static Win32Window *GetThisFromHandle(HWND window) noexcept;

    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

} // namespace velmo::runner
