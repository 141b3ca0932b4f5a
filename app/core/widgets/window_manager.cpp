#include "core/widgets/window_manager.h"

#include <QRect>
#include <QScreen>
#include <QTimer>

#include <stdexcept>

namespace velmo {

WidgetWindowManager::WidgetWindowManager(QWidget *widget)
    : m_widget(widget)
{}

QWidget &WidgetWindowManager::window() const
{
    if (!m_widget)
        throw std::runtime_error("the application has no window");
    return *m_widget->window();
}

void WidgetWindowManager::ensureInitialized()
{
    window();
}

void WidgetWindowManager::waitUntilReadyToShow(WindowOptions options,
                                               std::function<void()> callback)
{
    QWidget *target = &window();
    QTimer::singleShot(0, target, [target, options, callback = std::move(callback)] {
        apply(*target, options);
        if (callback)
            callback();
    });
}

void WidgetWindowManager::show()
{
    window().show();
}

void WidgetWindowManager::focus()
{
    QWidget &target = window();
    target.raise();
    target.activateWindow();
}

void WidgetWindowManager::apply(QWidget &window, const WindowOptions &options)
{
    // The flag first: changing a window's flags hides it and forgets its geometry.
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint) != options.titleBarHidden)
        window.setWindowFlag(Qt::FramelessWindowHint, options.titleBarHidden);
    window.setMinimumSize(options.minimumSize);
    if (options.size.isValid())
        window.resize(options.size.expandedTo(options.minimumSize));
    if (options.centred) {
        if (const QScreen *screen = window.screen()) {
            QRect frame(QPoint(), window.size());
            frame.moveCenter(screen->availableGeometry().center());
            window.move(frame.topLeft());
        }
    }
}

} // namespace velmo
