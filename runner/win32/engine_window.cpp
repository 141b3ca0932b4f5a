#include "engine_window.h"

#include "common/plugin_registrant.h"

namespace velmo::runner {

EngineWindow::EngineWindow(const engine::EngineProject &project)
    : m_project(project)
{}

EngineWindow::~EngineWindow() = default;

bool EngineWindow::CreateContent()
{
    Win32Window::CreateContent();
    const RECT frame = GetClientArea();
    m_controller = std::make_unique<engine::ViewController>(frame.right - frame.left,
                                                            frame.bottom - frame.top, m_project);
    if (!m_controller->engine() || !m_controller->view())
        return false;
    RegisterAllPlugins(m_controller->engine());
    SetContent(static_cast<HWND>(VelmoViewGetNativeWindow(m_controller->view())));
    return true;
}

void EngineWindow::DestroyContent()
{
    if (m_controller)
        m_controller = nullptr;
    Win32Window::DestroyContent();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept
{
    if (m_controller) {
        intptr_t result = 0;
        if (VelmoEngineProcessExternalWindowMessage(m_controller->engine(), window, message, wparam,
                                                    lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_controller)
        VelmoEngineReloadSystemFonts(m_controller->engine());
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace velmo::runner
