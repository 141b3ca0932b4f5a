#include "core/widgets/theme/system_appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace velmo {

SystemAppearance::SystemAppearance(QObject *parent)
    : QObject(parent)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            &SystemAppearance::update);
#endif
    update();
}

void SystemAppearance::update()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Brightness next = QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark
                                ? Brightness::dark
                                : Brightness::light;
#else
    // Light text on a darker window is a dark system appearance.
    const QPalette palette = QGuiApplication::palette();
    const Brightness next = palette.color(QPalette::Window).lightness() <
                                    palette.color(QPalette::WindowText).lightness()
                                ? Brightness::dark
                                : Brightness::light;
#endif
    if (next == m_brightness)
        return;
    m_brightness = next;
    Q_EMIT brightnessChanged();
}

} // namespace velmo
