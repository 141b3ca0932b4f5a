#include "core/widgets/qt_screen_info.h"

#include "core/logging/bootstrap_log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <exception>
#include <stdexcept>

namespace velmo {

namespace {

bool isUsable(const QSizeF &size)
{
    return size.width() > 0 && size.height() > 0;
}

} // namespace

std::optional<DisplayInfo> QtScreenInfo::primaryDisplay()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("no GUI application to ask for screens");
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return DisplayInfo{QSizeF(screen->size()), QSizeF(screen->availableSize())};
}

std::optional<QSizeF> primaryDisplayVisibleSize(ScreenInfo &screens, const QWidget *engineView)
{
    try {
        if (const std::optional<DisplayInfo> display = screens.primaryDisplay()) {
            const QSizeF size = display->visibleSize.value_or(display->size);
            if (isUsable(size))
                return size;
        }
    } catch (const std::exception &error) {
        qCWarning(lcBootstrap).noquote()
            << QStringLiteral("Failed to resolve primary display size: ") +
                   QString::fromUtf8(error.what());
    }
    if (engineView) {
        // The toolkit's widget sizes are logical already: the physical size over the ratio.
        const QSizeF logical(engineView->size());
        if (engineView->devicePixelRatioF() > 0 && isUsable(logical))
            return logical;
    }
    return std::nullopt;
}

} // namespace velmo
