#include "core/widgets/theme/color_scheme.h"

namespace velmo {

namespace {

// The roles both schemes share.
void setFixedRoles(ColorScheme &scheme)
{
    scheme.primaryFixed = QColor::fromRgba(0xFFCCF2E6);
    scheme.primaryFixedDim = QColor::fromRgba(0xFF95DBC0);
    scheme.onPrimaryFixed = QColor::fromRgba(0xFF002116);
    scheme.onPrimaryFixedVariant = QColor::fromRgba(0xFF00563A);
    scheme.secondaryFixed = QColor::fromRgba(0xFFCCF2E6);
    scheme.secondaryFixedDim = QColor::fromRgba(0xFFADE6D0);
    scheme.onSecondaryFixed = QColor::fromRgba(0xFF0C2C21);
    scheme.onSecondaryFixedVariant = QColor::fromRgba(0xFF345F4D);
    scheme.tertiaryFixed = QColor::fromRgba(0xFFEEE4A9);
    scheme.tertiaryFixedDim = QColor::fromRgba(0xFFD1C88F);
    scheme.onTertiaryFixed = QColor::fromRgba(0xFF201C00);
    scheme.onTertiaryFixedVariant = QColor::fromRgba(0xFF4E471B);
}

} // namespace

ColorScheme ColorScheme::light()
{
    ColorScheme s;
    s.brightness = Brightness::light;
    // clang-format off
    s.primary                 = QColor::fromRgba(0xFF08AA7C);
    s.surfaceTint             = QColor::fromRgba(0xFF08AA7C);
    s.onPrimary               = QColor::fromRgba(0xFFFFFFFF);
    s.primaryContainer        = QColor::fromRgba(0xFFCCF2E6);
    s.onPrimaryContainer      = QColor::fromRgba(0xFF002116);
    s.secondary               = QColor::fromRgba(0xFFF4F4F2);
    s.onSecondary             = QColor::fromRgba(0xFF1A1814);
    s.secondaryContainer      = QColor::fromRgba(0xFFF4F4F2);
    s.onSecondaryContainer    = QColor::fromRgba(0xFF1A1814);
    s.tertiary                = QColor::fromRgba(0xFFF4F4F2);
    s.onTertiary              = QColor::fromRgba(0xFF1A1814);
    s.tertiaryContainer       = QColor::fromRgba(0xFFF4F4F2);
    s.onTertiaryContainer     = QColor::fromRgba(0xFF1A1814);
    s.error                   = QColor::fromRgba(0xFFE93D3D);
    s.onError                 = QColor::fromRgba(0xFFFAF9F6);
    s.errorContainer          = QColor::fromRgba(0xFFFFDAD6);
    s.onErrorContainer        = QColor::fromRgba(0xFF410002);
    s.surface                 = QColor::fromRgba(0xFFF7F8FA);
    s.onSurface               = QColor::fromRgba(0xFF1F1F1F);
    s.onSurfaceVariant        = QColor::fromRgba(0xFF757575);
    s.outline                 = QColor::fromRgba(0xFFD4D4D4);
    s.outlineVariant          = QColor::fromRgba(0xFFEBEBEB);
    s.shadow                  = QColor::fromRgba(0xFF000000);
    s.scrim                   = QColor::fromRgba(0xFF000000);
    s.inverseSurface          = QColor::fromRgba(0xFF002116);
    s.onInverseSurface        = QColor::fromRgba(0xFFCCF2E6);
    s.inversePrimary          = QColor::fromRgba(0xFFCCF2E6);
    s.surfaceDim              = QColor::fromRgba(0xFFE0E0E0);
    s.surfaceBright           = QColor::fromRgba(0xFFFFFFFF);
    s.surfaceContainerLowest  = QColor::fromRgba(0xFFFFFFFF);
    s.surfaceContainerLow     = QColor::fromRgba(0xFFFFFFFF);
    s.surfaceContainer        = QColor::fromRgba(0xFFF5F5F5);
    s.surfaceContainerHigh    = QColor::fromRgba(0xFFEEEEEE);
    s.surfaceContainerHighest = QColor::fromRgba(0xFFE5E5E5);
    // clang-format on
    setFixedRoles(s);
    return s;
}

ColorScheme ColorScheme::dark()
{
    ColorScheme s;
    s.brightness = Brightness::dark;
    // clang-format off
    s.primary                 = QColor::fromRgba(0xFF08AA7C);
    s.surfaceTint             = QColor::fromRgba(0xFF08AA7C);
    s.onPrimary               = QColor::fromRgba(0xFFFFFFFF);
    s.primaryContainer        = QColor::fromRgba(0xFF00563A);
    s.onPrimaryContainer      = QColor::fromRgba(0xFFCCF2E6);
    s.secondary               = QColor::fromRgba(0xFFB3CCBE);
    s.onSecondary             = QColor::fromRgba(0xFF1D352B);
    s.secondaryContainer      = QColor::fromRgba(0xFF26382F);
    s.onSecondaryContainer    = QColor::fromRgba(0xFFCFEBDD);
    s.tertiary                = QColor::fromRgba(0xFFB9C8D1);
    s.onTertiary              = QColor::fromRgba(0xFF20343E);
    s.tertiaryContainer       = QColor::fromRgba(0xFF293A43);
    s.onTertiaryContainer     = QColor::fromRgba(0xFFD5E4EE);
    s.error                   = QColor::fromRgba(0xFFCF2E2E);
    s.onError                 = QColor::fromRgba(0xFFFAF9F6);
    s.errorContainer          = QColor::fromRgba(0xFF93000A);
    s.onErrorContainer        = QColor::fromRgba(0xFFFFDAD6);
    s.surface                 = QColor::fromRgba(0xFF070B0C);
    s.onSurface               = QColor::fromRgba(0xFFF3F6F7);
    s.onSurfaceVariant        = QColor::fromRgba(0xFFAEB8BD);
    s.outline                 = QColor::fromRgba(0xFF253038);
    s.outlineVariant          = QColor::fromRgba(0xFF253038);
    s.shadow                  = QColor::fromRgba(0xFF000000);
    s.scrim                   = QColor::fromRgba(0xFF000000);
    s.inverseSurface          = QColor::fromRgba(0xFFF3F6F7);
    s.onInverseSurface        = QColor::fromRgba(0xFF070B0C);
    s.inversePrimary          = QColor::fromRgba(0xFF00563A);
    s.surfaceDim              = QColor::fromRgba(0xFF070B0C);
    s.surfaceBright           = QColor::fromRgba(0xFF202A31);
    s.surfaceContainerLowest  = QColor::fromRgba(0xFF070B0C);
    s.surfaceContainerLow     = QColor::fromRgba(0xFF151D22);
    s.surfaceContainer        = QColor::fromRgba(0xFF151D22);
    s.surfaceContainerHigh    = QColor::fromRgba(0xFF202A31);
    s.surfaceContainerHighest = QColor::fromRgba(0xFF202A31);
    // clang-format on
    setFixedRoles(s);
    return s;
}

QColor lerpColor(const QColor &from, const QColor &to, double t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

ColorScheme lerpColorScheme(const ColorScheme &from, const ColorScheme &to, double t)
{
    static constexpr QColor ColorScheme::*kRoles[] = {&ColorScheme::primary,
                                                      &ColorScheme::onPrimary,
                                                      &ColorScheme::primaryContainer,
                                                      &ColorScheme::onPrimaryContainer,
                                                      &ColorScheme::primaryFixed,
                                                      &ColorScheme::primaryFixedDim,
                                                      &ColorScheme::onPrimaryFixed,
                                                      &ColorScheme::onPrimaryFixedVariant,
                                                      &ColorScheme::secondary,
                                                      &ColorScheme::onSecondary,
                                                      &ColorScheme::secondaryContainer,
                                                      &ColorScheme::onSecondaryContainer,
                                                      &ColorScheme::secondaryFixed,
                                                      &ColorScheme::secondaryFixedDim,
                                                      &ColorScheme::onSecondaryFixed,
                                                      &ColorScheme::onSecondaryFixedVariant,
                                                      &ColorScheme::tertiary,
                                                      &ColorScheme::onTertiary,
                                                      &ColorScheme::tertiaryContainer,
                                                      &ColorScheme::onTertiaryContainer,
                                                      &ColorScheme::tertiaryFixed,
                                                      &ColorScheme::tertiaryFixedDim,
                                                      &ColorScheme::onTertiaryFixed,
                                                      &ColorScheme::onTertiaryFixedVariant,
                                                      &ColorScheme::error,
                                                      &ColorScheme::onError,
                                                      &ColorScheme::errorContainer,
                                                      &ColorScheme::onErrorContainer,
                                                      &ColorScheme::surface,
                                                      &ColorScheme::onSurface,
                                                      &ColorScheme::onSurfaceVariant,
                                                      &ColorScheme::outline,
                                                      &ColorScheme::outlineVariant,
                                                      &ColorScheme::shadow,
                                                      &ColorScheme::scrim,
                                                      &ColorScheme::inverseSurface,
                                                      &ColorScheme::onInverseSurface,
                                                      &ColorScheme::inversePrimary,
                                                      &ColorScheme::surfaceTint,
                                                      &ColorScheme::surfaceDim,
                                                      &ColorScheme::surfaceBright,
                                                      &ColorScheme::surfaceContainerLowest,
                                                      &ColorScheme::surfaceContainerLow,
                                                      &ColorScheme::surfaceContainer,
                                                      &ColorScheme::surfaceContainerHigh,
                                                      &ColorScheme::surfaceContainerHighest};
    ColorScheme mixed = t < 0.5 ? from : to;
    for (QColor ColorScheme::*role : kRoles)
        mixed.*role = lerpColor(from.*role, to.*role, t);
    return mixed;
}

} // namespace velmo
