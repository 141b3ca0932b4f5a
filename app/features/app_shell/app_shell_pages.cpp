#include "features/app_shell/app_shell_pages.h"

#include "core/widgets/responsive.h"
#include "core/widgets/router/page_registry.h"
#include "features/app_shell/sidebar_cubit.h"
#include "features/app_shell/wide_sidebar_shell.h"

#include <QPointer>

namespace velmo {

void registerAppShellPages(PageRegistry &pages)
{
    pages.registerPage(
        PageKey::wideSidebarShell, [](const PageArguments &, PageContext &context) -> QWidget * {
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
            auto *shell = new WideSidebarShell(context.childView(), sidebar.state(),
                                               Responsive::isDesktop(hostTargetPlatform()),
                                               std::move(callbacks));
            shell->setLocation(router.currentLocation());
            QObject::connect(&sidebar, &CubitBase::stateChanged, shell,
                             [shell, &sidebar] { shell->setState(sidebar.state()); });
            QObject::connect(&router, &Router::changed, shell, [shell, routerGuard] {
                if (routerGuard)
                    shell->setLocation(routerGuard->currentLocation());
            });
            return shell;
        });
}

} // namespace velmo
