#pragma once

// The application follows the locale and theme-mode holders: the root page binds them once, and
// every later choice of the user (or change of the system's brightness in the system mode)
// reaches the screens through the localization scope and the application's theme.

class QObject;

namespace velmo {

class LocaleCubit;
class LocalizationsScope;
class SystemAppearance;
class ThemeModeCubit;

// Installs the catalog of the holder's effective locale on `root` and replaces it whenever the
// effective locale changes. Ends with `root`.
LocalizationsScope *bindLocalizations(LocaleCubit &locales, QObject &root);

// Applies the theme of the holder's mode to the application now and whenever the mode, or in the
// system mode the system's brightness, changes. Ends with `context`.
void bindApplicationTheme(ThemeModeCubit &modes, SystemAppearance &system, QObject &context);

} // namespace velmo
