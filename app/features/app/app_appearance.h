#pragma once

// The application follows the locale and theme-mode holders: the root page binds them once, and
// every later choice of the user (or change of the system's brightness in the system mode)
// reaches the screens through the localization scope and the application's theme.

#include "core/widgets/theme/theme.h"

#include <QObject>

#include <optional>

class QVariantAnimation;

namespace velmo {

class LocaleCubit;
class LocalizationsScope;
class SystemAppearance;
class ThemeModeCubit;

// Installs the catalog of the holder's effective locale on `root` and replaces it whenever the
// effective locale changes. Ends with `root`.
LocalizationsScope *bindLocalizations(LocaleCubit &locales, QObject &root);

// Moves the application's theme to another one over 200 ms, linearly: every colour role in step,
// the brightness switching half way. The first theme is applied at once; a change during a move
// starts from the colours shown at that moment.
class ThemeTransition final : public QObject
{
public:
    static constexpr int kDurationMs = 200;

    explicit ThemeTransition(QObject *parent = nullptr);

    void moveTo(const Theme &target);
    // The theme last applied (part of the way during a move); none before the first.
    const std::optional<Theme> &shown() const { return m_shown; }
    QVariantAnimation *animation() const { return m_animation; }

private:
    void applyAt(double progress);

    Theme m_from;
    Theme m_to;
    std::optional<Theme> m_shown;
    QVariantAnimation *m_animation;
};

// Applies the theme of the holder's mode to the application now and whenever the mode, or in the
// system mode the system's brightness, changes, moving there through the transition it gives
// back. A change to the theme already shown does nothing. Ends with `context`.
ThemeTransition *bindApplicationTheme(ThemeModeCubit &modes, SystemAppearance &system,
                                      QObject &context);

} // namespace velmo
