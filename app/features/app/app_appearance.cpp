#include "features/app/app_appearance.h"

#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/system_appearance.h"
#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"
#include "l10n/app_localizations_lookup.h"
#include "l10n/localizations_scope.h"

#include <QObject>
#include <QVariantAnimation>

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

ThemeTransition::ThemeTransition(QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyAt(value.toDouble()); });
}

void ThemeTransition::moveTo(const Theme &target)
{
    m_animation->stop();
    if (!m_shown) {
        m_shown = target;
        applyApplicationTheme(target);
        return;
    }
    m_from = *m_shown;
    m_to = target;
    m_animation->setCurrentTime(0);
    m_animation->start();
}

void ThemeTransition::applyAt(double progress)
{
    if (m_animation->state() != QAbstractAnimation::Running && progress < 1.0)
        return;
    Theme theme = m_to;
    theme.colors = lerpColorScheme(m_from.colors, m_to.colors, progress);
    m_shown = theme;
    applyApplicationTheme(theme);
}

ThemeTransition *bindApplicationTheme(ThemeModeCubit &modes, SystemAppearance &system,
                                      QObject &context)
{
    auto *transition = new ThemeTransition(&context);
    // The brightness applied last, so that an unchanged theme is not applied again.
    auto applied = std::make_shared<std::optional<Brightness>>();
    auto apply = [&modes, &system, applied, transition] {
        const Theme theme = themeForMode(modes.state(), system.brightness());
        if (*applied == theme.brightness())
            return;
        *applied = theme.brightness();
        transition->moveTo(theme);
    };
    apply();
    QObject::connect(&modes, &CubitBase::stateChanged, &context, apply);
    QObject::connect(&system, &SystemAppearance::brightnessChanged, &context, apply);
    return transition;
}

} // namespace velmo
