#pragma once

// The application's window as start-up prepares it: its first size, centred, a minimum size and
// no system title bar (the application draws its own window controls). The window keeps the
// host's title.

#include "core/platform/window_size.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace velmo {

struct WindowOptions
{
    QSize size;
    bool centred = true;
    QSize minimumSize = kMinimumWindowSize;
    bool titleBarHidden = true;
};

class WindowManager
{
public:
    virtual ~WindowManager() = default;
    // Throws when there is no window to manage.
    virtual void ensureInitialized() = 0;
    // Applies `options` once the window is ready to be shown, then runs `callback`.
    virtual void waitUntilReadyToShow(WindowOptions options, std::function<void()> callback) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};

// The top-level window of a widget (the engine's view). It is ready to show on the next turn of
// the event loop; when the window is gone by then, nothing happens. Centring uses the screen the
// window is on.
class WidgetWindowManager final : public WindowManager
{
public:
    explicit WidgetWindowManager(QWidget *widget);

    void ensureInitialized() override;
    void waitUntilReadyToShow(WindowOptions options, std::function<void()> callback) override;
    void show() override;
    void focus() override;

    // Sets the options on `window` now.
    static void apply(QWidget &window, const WindowOptions &options);

private:
    QWidget &window() const;

    QPointer<QWidget> m_widget;
};

} // namespace velmo
