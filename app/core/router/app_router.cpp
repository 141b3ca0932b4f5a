#include "core/router/app_router.h"

#include <stdexcept>

namespace velmo {

namespace {

const AnalyticsSwitches &required(const AnalyticsSwitches *switches)
{
    if (!switches)
        throw std::invalid_argument("the application router needs the analytics switches");
    return *switches;
}

const AppProcessState &required(const AppProcessState *process)
{
    if (!process)
        throw std::invalid_argument("the application router needs the process state");
    return *process;
}

} // namespace

AppRouter::AppRouter(AppRouterServices services)
    : m_guards(std::move(services.guards))
    , m_breadcrumbs(std::move(services.breadcrumbs))
    , m_screenViews(required(services.switches), required(services.process),
                    std::move(services.captureScreenView))
    , m_router(appRouteTable(), RouterOptions{m_guards.redirect(), std::move(services.extraTypes),
                                              std::move(services.exitGuards), services.holders,
                                              std::move(services.scopes)})
{
    m_router.addObserver(&m_routeObserver);
    m_router.addObserver(&m_breadcrumbs);
    m_router.addObserver(&m_screenViews);
}

} // namespace velmo
