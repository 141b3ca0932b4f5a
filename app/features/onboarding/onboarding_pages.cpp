#include "features/onboarding/onboarding_pages.h"

#include "core/widgets/router/page_registry.h"
#include "features/app_config/app_config_cubit.h"
#include "features/onboarding/onboarding_cubit.h"
#include "features/onboarding/onboarding_page.h"

#include <QPointer>

namespace velmo {

void registerOnBoardingPages(PageRegistry &pages)
{
    pages.registerPage(
        PageKey::onboarding, [](const PageArguments &, PageContext &context) -> QWidget * {
            ProviderScope *scope = context.scope();
            if (!scope)
                return nullptr;
            QPointer<Router> router(&context.router());
            AppConfigCubit &config = scope->get<AppConfigCubit>();
            OnBoardingPageServices services;
            services.onBoarding = &scope->get<OnBoardingCubit>();
            services.appConfig = &config;
            services.privacyConsent = [&config] { return config.state().privacyConsent; };
            services.languageConfig = [&config] { return config.state().languageConfig; };
            services.fetchLanguageConfig = [&config] { config.getLanguageConfigWithRetry(); };
            services.replaceNamed = [router](const QString &name) {
                if (!router)
                    return;
                if (const std::optional<QString> location = router->namedLocation(name))
                    router->replace(*location);
            };
            return new OnBoardingPage(std::move(services));
        });
}

} // namespace velmo
