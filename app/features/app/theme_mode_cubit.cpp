#include "features/app/theme_mode_cubit.h"

#include "core/async/await_commit.h"
#include "shared/storage/preferences_store.h"

namespace velmo {

namespace {

ThemeMode storedMode(const PreferencesStore &preferences)
{
    const std::optional<QString> name =
        preferences.getString(QLatin1String(ThemeModeCubit::kPreferenceKey));
    return name ? themeModeFromName(*name) : ThemeMode::system;
}

} // namespace

// Read from memory at once, as the locale holder reads its choice.
ThemeModeCubit::ThemeModeCubit(PreferencesStore &preferences, QObject *parent)
    : Cubit(storedMode(preferences), parent)
    , m_preferences(preferences)
{}

QCoro::Task<void> ThemeModeCubit::setMode(ThemeMode mode)
{
    const LifetimeToken alive = m_lifetime.token();
    co_await awaitCommit(
        m_preferences.setString(QLatin1String(kPreferenceKey), themeModeName(mode)));
    if (!alive)
        co_return;
    emitState(mode);
}

} // namespace velmo
