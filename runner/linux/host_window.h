#pragma once

#include "common/host_constants.h"

#include "velmo_engine/engine_project.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QScreen;

namespace velmo::runner {

class HostWindow;

// The native top-level window of a HostWindow; forwards what it receives.
class HostTopLevelWidget final : public QWidget
{
public:
    explicit HostTopLevelWidget(HostWindow *owner);
    void detach() { m_owner = nullptr; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    HostWindow *m_owner;
};

// A DPI-aware top-level window that owns one content widget over its whole client area.
class HostWindow
{
public:
    HostWindow();
    virtual ~HostWindow();

    // Creates and shows the window with the title at the origin and size in logical units,
    // scaled by the DPI of the screen nearest to the origin. Replaces an earlier window.
    bool Open(const std::string &title, const Point &origin, const Size &size);
    void TearDown();
    void SetContent(QWidget *content);
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }
    QWidget *GetHandle() const { return m_window; }
    // The frame the window was created with, in physical pixels.
    QRect physicalFrame() const { return m_physicalFrame; }

protected:
    friend class HostTopLevelWidget;
    // Returns true when the event was handled.
    virtual bool HandleEvent(QEvent *event);
    virtual bool CreateContent() { return true; }
    virtual void DestroyContent() {}
    void HandleDestroy();

private:
    bool m_quitWhenClosed = false;
    QPointer<HostTopLevelWidget> m_window;
    QPointer<QWidget> m_content;
    QRect m_physicalFrame;
};

// The host's one window: shows the engine's view and registers the plugins with its engine.
class EngineWindow final : public HostWindow
{
public:
    explicit EngineWindow(const engine::EngineProject &project);
    ~EngineWindow() override;

protected:
    bool CreateContent() override;
    void DestroyContent() override;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_controller;
};

} // namespace velmo::runner
