#pragma once

// Choosing the catalog of a locale.

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_catalogs.h"

#include <QList>

#include <memory>
#include <optional>

namespace velmo {

// A newly created catalog for a locale, tried in this order: the whole tag "zh_Hant_HK", the
// whole tag "zh_Hant_TW", the language "zh" with the country "CN", then the language alone (de,
// en, es, fr, ja, ko, pt, ru, th, vi, zh). So zh_TW, zh_HK and the bare zh_Hant reach the
// simplified-Chinese catalog, and zh_Hant_CN the mainland one. Any other language throws
// UnsupportedLocaleError naming the locale.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const AppLocale &locale);

// The system's preferred interface locales, most preferred first.
QList<AppLocale> systemPreferredLocales();

// The locale whose catalog the interface uses: the chosen locale alone when there is one, else
// the system's preferred locales, resolved against the supported locales (AppLocale::resolve).
AppLocale effectiveAppLocale(const std::optional<AppLocale> &chosen,
                             const QList<AppLocale> &systemPreferred);

// What the interface asks for the catalog of a locale.
class AppLocalizationsDelegate
{
public:
    // True when the locale's language has a catalog, whatever its country.
    bool isSupported(const AppLocale &locale) const;
    // The catalog lookupAppLocalizations gives for the locale.
    std::shared_ptr<const AppLocalizations> load(const AppLocale &locale) const;
    // A catalog is replaced only when the locale changes, never reloaded in place.
    bool shouldReload() const { return false; }
};

} // namespace velmo
