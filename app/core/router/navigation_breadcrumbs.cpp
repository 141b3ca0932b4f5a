#include "core/router/navigation_breadcrumbs.h"

namespace velmo {

namespace {

std::optional<QString> nameOf(const std::optional<NavigationEntry> &route)
{
    if (!route || route->name.isEmpty())
        return std::nullopt;
    return route->name;
}

} // namespace

NavigationBreadcrumbObserver::NavigationBreadcrumbObserver(Sink sink)
    : m_sink(std::move(sink))
{}

void NavigationBreadcrumbObserver::didPush(const NavigationEntry &route,
                                           const std::optional<NavigationEntry> &previous)
{
    if (route.isPageRoute())
        add(QStringLiteral("didPush"), previous, route);
}

void NavigationBreadcrumbObserver::didPop(const NavigationEntry &route,
                                          const std::optional<NavigationEntry> &previous)
{
    if (route.isPageRoute())
        add(QStringLiteral("didPop"), route, previous);
}

void NavigationBreadcrumbObserver::didReplace(const NavigationEntry &newRoute,
                                              const NavigationEntry &oldRoute)
{
    if (newRoute.isPageRoute())
        add(QStringLiteral("didReplace"), oldRoute, newRoute);
}

void NavigationBreadcrumbObserver::add(const QString &state,
                                       const std::optional<NavigationEntry> &from,
                                       const std::optional<NavigationEntry> &to)
{
    if (m_sink)
        m_sink(NavigationBreadcrumb{state, nameOf(from), nameOf(to)});
}

} // namespace velmo
