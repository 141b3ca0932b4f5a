#pragma once

// The application's two colour schemes. Every colour a screen or a kit part shows is one of these
// roles (or a fixed colour named beside the part that uses it); no screen writes a colour value.

#include <QColor>

namespace velmo {

enum class Brightness { light, dark };

// The colour roles of one scheme. The fixed roles are the same in both schemes.
struct ColorScheme
{
    Brightness brightness = Brightness::light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor primaryFixed;
    QColor primaryFixedDim;
    QColor onPrimaryFixed;
    QColor onPrimaryFixedVariant;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor secondaryFixed;
    QColor secondaryFixedDim;
    QColor onSecondaryFixed;
    QColor onSecondaryFixedVariant;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor tertiaryFixed;
    QColor tertiaryFixedDim;
    QColor onTertiaryFixed;
    QColor onTertiaryFixedVariant;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;

    static ColorScheme light();
    static ColorScheme dark();
};

// `from` moved towards `to` by `t` (0 gives `from`, 1 gives `to`), channel by channel, alpha
// included.
QColor lerpColor(const QColor &from, const QColor &to, double t);
// Every role moved linearly; the brightness switches half way.
ColorScheme lerpColorScheme(const ColorScheme &from, const ColorScheme &to, double t);

} // namespace velmo
