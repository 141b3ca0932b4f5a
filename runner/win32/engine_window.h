#pragma once

#include "win32_window.h"

#include "velmo_engine/engine_project.h"

#include <memory>

namespace velmo::runner {

// The host's one window: shows the engine's view over its client area.
class EngineWindow : public Win32Window
{
public:
    explicit EngineWindow(const engine::EngineProject &project);
    ~EngineWindow() override;

protected:
    bool CreateContent() override;
    void DestroyContent() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) noexcept override;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_controller;
};

} // namespace velmo::runner
