#pragma once

// The brightness the system asks applications to use, for the theme's system mode.

#include "core/widgets/theme/color_scheme.h"

#include <QObject>

namespace velmo {

class SystemAppearance : public QObject
{
    Q_OBJECT

public:
    // Reads the system's setting. Make it before the application's theme is applied: where the
    // toolkit has no colour-scheme setting (before Qt 6.5), the brightness is judged once from
    // the system's palette as the application starts with it.
    explicit SystemAppearance(QObject *parent = nullptr);

    Brightness brightness() const { return m_brightness; }

Q_SIGNALS:
    // The user changed the system's brightness (Qt 6.5 and later).
    void brightnessChanged();

private:
    void update();

    Brightness m_brightness = Brightness::light;
};

} // namespace velmo
