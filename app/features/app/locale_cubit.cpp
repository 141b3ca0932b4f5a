#include "features/app/locale_cubit.h"

#include "core/async/await_commit.h"
#include "l10n/app_localizations_lookup.h"
#include "shared/storage/preferences_store.h"

namespace velmo {

namespace {

std::optional<AppLocale> storedLocale(const PreferencesStore &preferences)
{
    const QString text =
        preferences.getString(QLatin1String(LocaleCubit::kPreferenceKey)).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    return AppLocale::parse(text);
}

} // namespace

// The preferences are read from memory, so the stored choice is the state from the start and a
// choice the user makes later is never overwritten by it.
LocaleCubit::LocaleCubit(PreferencesStore &preferences,
                         std::function<QList<AppLocale>()> systemLocales, QObject *parent)
    : Cubit(storedLocale(preferences), parent)
    , m_preferences(preferences)
    , m_systemLocales(std::move(systemLocales))
{}

QCoro::Task<void> LocaleCubit::setLocale(AppLocale locale)
{
    const LifetimeToken alive = m_lifetime.token();
    co_await awaitCommit(m_preferences.setString(QLatin1String(kPreferenceKey), locale.toString()));
    if (!alive)
        co_return;
    emitState(std::move(locale));
}

AppLocale LocaleCubit::effectiveLocale() const
{
    return effectiveAppLocale(state(), m_systemLocales ? m_systemLocales() : QList<AppLocale>());
}

} // namespace velmo
