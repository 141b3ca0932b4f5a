#include "features/app/app_appearance.h"

#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/system_appearance.h"
#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"
#include "l10n/app_localizations_lookup.h"
#include "l10n/localizations_scope.h"

#include <QObject>

#include <memory>

namespace velmo {

LocalizationsScope *bindLocalizations(LocaleCubit &locales, QObject &root)
{
    LocalizationsScope *scope =
        LocalizationsScope::install(&root, lookupAppLocalizations(locales.effectiveLocale()));
    QObject::connect(&locales, &CubitBase::stateChanged, scope, [&locales, scope] {
        const AppLocale locale = locales.effectiveLocale();
        if (scope->localizations() && scope->localizations()->locale() == locale)
            return;
        scope->setLocalizations(lookupAppLocalizations(locale));
    });
    return scope;
}

void bindApplicationTheme(ThemeModeCubit &modes, SystemAppearance &system, QObject &context)
{
    // The brightness applied last, so that an unchanged theme is not applied again.
    auto applied = std::make_shared<std::optional<Brightness>>();
    auto apply = [&modes, &system, applied] {
        const Theme theme = themeForMode(modes.state(), system.brightness());
        if (*applied == theme.brightness())
            return;
        *applied = theme.brightness();
        applyApplicationTheme(theme);
    };
    apply();
    QObject::connect(&modes, &CubitBase::stateChanged, &context, apply);
    QObject::connect(&system, &SystemAppearance::brightnessChanged, &context, apply);
}

} // namespace velmo
