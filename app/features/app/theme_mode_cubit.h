#pragma once

// Whether the application is light, dark or follows the system, kept between runs in the
// preferences.

#include "core/async/lifetime_guard.h"
#include "core/widgets/theme/theme.h"
#include "shared/cubit/cubit.h"

#include <qcoro/qcorotask.h>

namespace velmo {

class PreferencesStore;

class ThemeModeCubit : public Cubit<ThemeMode>
{
    Q_OBJECT

public:
    // The preference: "system", "light" or "dark".
    static constexpr char kPreferenceKey[] = "app_theme_mode";

    // Starts with the stored mode: light for "light", dark for "dark", the system mode for any
    // other text and when nothing is stored.
    explicit ThemeModeCubit(PreferencesStore &preferences, QObject *parent = nullptr);

    // Stores the mode's name and, once it is written, makes it the state. Throws the store's
    // error when the write fails.
    QCoro::Task<void> setMode(ThemeMode mode);

private:
    PreferencesStore &m_preferences;
    LifetimeGuard m_lifetime{"The theme mode holder"};
};

} // namespace velmo
