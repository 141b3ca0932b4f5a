#pragma once

// The application's router as the composition root builds it once: the route table, the route
// guards as its top-level redirect, and its three observers in this order: routeObserver, the
// crash reporter's navigation breadcrumbs, and the screen views behind the screen-view switch.

#include "core/router/app_routes.h"
#include "core/router/navigation_breadcrumbs.h"
#include "core/router/route_guards.h"
#include "core/router/route_observer.h"
#include "core/router/router.h"
#include "core/router/screen_view_observer.h"

#include <map>

namespace velmo {

struct AppRouterServices
{
    RouteGuardInputs guards;
    RouteExtraTypes extraTypes;
    // The player's exit guard (playerExitGuard) under ExitGuardKind::playerLocalImport.
    std::map<ExitGuardKind, ExitGuard> exitGuards;
    // The application's holders, which route scopes look up beyond their own.
    ProviderScope *holders = nullptr;
    std::map<ScopeKind, RouteScopeFactory> scopes;
    // Both must outlive the router.
    const AnalyticsSwitches *switches = nullptr;
    const AppProcessState *process = nullptr;
    AnalyticsCapture captureScreenView;
    NavigationBreadcrumbObserver::Sink breadcrumbs;
};

class AppRouter
{
public:
    // Throws std::invalid_argument without the switches or the process state.
    explicit AppRouter(AppRouterServices services);
    AppRouter(const AppRouter &) = delete;
    AppRouter &operator=(const AppRouter &) = delete;

    Router &router() { return m_router; }
    RouteObserver &routeObserver() { return m_routeObserver; }
    const RouteGuards &guards() const { return m_guards; }

private:
    RouteGuards m_guards;
    RouteObserver m_routeObserver;
    NavigationBreadcrumbObserver m_breadcrumbs;
    GatedScreenViewObserver m_screenViews;
    Router m_router;
};

} // namespace velmo
