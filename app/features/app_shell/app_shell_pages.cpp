#include "features/app_shell/app_shell_pages.h"

#include "core/widgets/responsive.h"
#include "core/widgets/router/fallback_pages.h"
#include "core/widgets/router/page_registry.h"
#include "core/widgets/theme/theme.h"
#include "features/app_config/app_config_cubit.h"
#include "features/app_shell/privacy_consent_dialog.h"
#include "features/app_shell/sidebar_cubit.h"
#include "features/app_shell/splash_page.h"
#include "features/app_shell/tab_scaffold.h"
#include "features/app_shell/wide_sidebar_shell.h"
#include "features/onboarding/onboarding_cubit.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <stdexcept>

namespace velmo {

namespace {

// The Home tab's page until the home screen exists: the "not available yet" page, which tells
// the notices of the home screen's first load when it is first shown. The tab shell keeps the
// page while other tabs show, so that happens once per Home page.
class HomeTabPage final : public QWidget
{
public:
    HomeTabPage(Router &router, std::function<void(QWidget &home)> loaded)
        : m_loaded(std::move(loaded))
    {
        setObjectName(QStringLiteral("HomePage"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(notAvailablePage(QStringLiteral("HomePage"), router, this));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (m_loaded) {
            const std::function<void(QWidget &)> loaded = std::move(m_loaded);
            m_loaded = nullptr;
            loaded(*this);
        }
    }

private:
    std::function<void(QWidget &home)> m_loaded;
};

QWidget *buildWideSidebarShell(PageContext &context)
{
    if (!context.scope() || !context.childView())
        return nullptr;
    SidebarCubit &sidebar = context.scope()->get<SidebarCubit>();
    Router &router = context.router();
    QPointer<Router> routerGuard(&router);
    WideSidebarShell::Callbacks callbacks;
    callbacks.toggle = [&sidebar] { sidebar.toggle(); };
    callbacks.setWidth = [&sidebar](double width) { sidebar.setWidth(width); };
    callbacks.goNamed = [routerGuard](const QString &routeName) {
        if (routerGuard)
            routerGuard->goNamed(routeName);
    };
    auto *shell =
        new WideSidebarShell(context.childView(), sidebar.state(),
                             Responsive::isDesktop(hostTargetPlatform()), std::move(callbacks));
    shell->setLocation(router.currentLocation());
    QObject::connect(&sidebar, &CubitBase::stateChanged, shell,
                     [shell, &sidebar] { shell->setState(sidebar.state()); });
    QObject::connect(&router, &Router::changed, shell, [shell, routerGuard] {
        if (routerGuard)
            shell->setLocation(routerGuard->currentLocation());
    });
    return shell;
}

QWidget *buildTabScaffold(PageContext &context)
{
    if (!context.childView())
        return nullptr;
    Router &router = context.router();
    QPointer<Router> routerGuard(&router);
    const quint64 shellEntry = context.entryId();
    // Phones and tablets get the bar; the desktop reaches the tabs through the sidebar.
    const bool mobile = !Responsive::isDesktop(hostTargetPlatform());
    auto *scaffold = new TabScaffold(context.childView(), mobile, [routerGuard](int index) {
        if (routerGuard)
            routerGuard->goBranch(index);
    });
    scaffold->setCurrentIndex(router.shellBranch(shellEntry));
    QObject::connect(&router, &Router::changed, scaffold, [scaffold, routerGuard, shellEntry] {
        if (routerGuard && routerGuard->entry(shellEntry))
            scaffold->setCurrentIndex(routerGuard->shellBranch(shellEntry));
    });
    return scaffold;
}

QWidget *buildSplashPage(const AppShellServices &shell, PageContext &context)
{
    ProviderScope *scope = context.scope();
    if (!scope)
        return nullptr;
    QPointer<Router> router(&context.router());
    SplashServices services;
    services.clock = shell.clock;
    services.appConfig = [scope]() -> AppConfigCubit & { return scope->get<AppConfigCubit>(); };
    services.onBoarding = [scope]() -> OnBoardingCubit & { return scope->get<OnBoardingCubit>(); };
    services.initializeAnalytics = shell.initializeAnalytics;
    services.hasValidSession = shell.hasValidSession;
    services.quit = shell.quit;
    services.goNamed = [router](const QString &name) {
        if (!router || !router->namedLocation(name))
            return false;
        // Applied before it returns: nothing waits at these routes.
        router->goNamed(name);
        return true;
    };
    services.askConsent = shell.askConsent;
    if (!services.askConsent)
        services.askConsent = [shell](QWidget &context) {
            return PrivacyConsentDialog::show(context, shell.quit, shell.openAddress,
                                              shell.userAgreementAddress, shell.userPrivacyAddress);
        };
    return new SplashPage(std::move(services));
}

} // namespace

void registerAppShellPages(PageRegistry &pages, AppShellServices services)
{
    if (services.clock)
        pages.registerPage(PageKey::splash,
                           [services](const PageArguments &, PageContext &context) {
                               return buildSplashPage(services, context);
                           });
    if (services.homeLoaded)
        pages.registerPage(PageKey::home, [loaded = services.homeLoaded](const PageArguments &,
                                                                         PageContext &context) {
            return new HomeTabPage(context.router(), loaded);
        });
    pages.registerPage(PageKey::wideSidebarShell, [](const PageArguments &, PageContext &context) {
        return buildWideSidebarShell(context);
    });
    pages.registerPage(
        PageKey::scaffoldWithBottomBar,
        [](const PageArguments &, PageContext &context) { return buildTabScaffold(context); });
}

} // namespace velmo
