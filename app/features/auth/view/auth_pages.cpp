#include "features/auth/view/auth_pages.h"

#include "core/widgets/router/page_registry.h"
#include "features/auth/auth_cubit.h"
#include "features/auth/view/auth_page.h"
#include "features/auth/view/auth_signin_page.h"
#include "features/user/user_cubit.h"

#include <QPointer>

namespace velmo {

void registerAuthPages(PageRegistry &pages, AuthPagesServices services)
{
    pages.registerPage(PageKey::auth,
                       [services](const PageArguments &, PageContext &context) -> QWidget * {
                           ProviderScope *scope = context.scope();
                           if (!scope)
                               return nullptr;
                           QPointer<Router> router(&context.router());
                           AuthPageServices page;
                           page.auth = &scope->get<AuthCubit>();
                           page.refreshUser = [scope] { scope->get<UserCubit>().refresh(); };
                           page.goNamed = [router](const QString &name) {
                               if (router)
                                   router->goNamed(name);
                           };
                           page.openAddress = services.openAddress;
                           page.userAgreementAddress = services.userAgreementAddress;
                           page.userPrivacyAddress = services.userPrivacyAddress;
                           page.lifecycle = services.lifecycle;
                           return new AuthPage(std::move(page));
                       });
    pages.registerPage(PageKey::authSignin,
                       [services](const PageArguments &, PageContext &context) -> QWidget * {
                           ProviderScope *scope = context.scope();
                           if (!scope)
                               return nullptr;
                           QPointer<Router> router(&context.router());
                           AuthSmsServices form;
                           form.auth = &scope->get<AuthCubit>();
                           form.clock = services.clock;
                           form.openAddress = services.openAddress;
                           form.userAgreementAddress = services.userAgreementAddress;
                           form.userPrivacyAddress = services.userPrivacyAddress;
                           return new AuthSigninPage(std::move(form), [router] {
                               if (router)
                                   router->pop();
                           });
                       });
}

} // namespace velmo
