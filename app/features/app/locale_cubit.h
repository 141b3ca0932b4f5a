#pragma once

// The user's interface language, kept between runs in the preferences. No locale means that the
// system decides.

#include "core/async/lifetime_guard.h"
#include "l10n/app_locale.h"
#include "shared/cubit/cubit.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class PreferencesStore;

class LocaleCubit : public Cubit<std::optional<AppLocale>>
{
    Q_OBJECT

public:
    // The preference: the locale's codes joined by "_", such as "zh_Hant_TW".
    static constexpr char kPreferenceKey[] = "app_locale";

    // Starts with the stored locale; an empty or missing one leaves the choice to the system.
    // `systemLocales` gives the system's preferred locales, most preferred first, each time it is
    // asked (the program passes systemPreferredLocales).
    LocaleCubit(PreferencesStore &preferences, std::function<QList<AppLocale>()> systemLocales,
                QObject *parent = nullptr);

    // Stores the locale and, once it is written and the holder is still open, makes it the
    // state. Throws the store's error when the write fails.
    QCoro::Task<void> setLocale(AppLocale locale);

    // The locale the catalog uses now: the chosen one, else the system's preferred locales,
    // resolved against the supported locales.
    AppLocale effectiveLocale() const;

private:
    PreferencesStore &m_preferences;
    std::function<QList<AppLocale>()> m_systemLocales;
    LifetimeGuard m_lifetime{"The locale holder"};
};

} // namespace velmo
