#include "core/router/route_observer.h"

#include <algorithm>

namespace velmo {

void RouteObserver::subscribe(RouteAware *subscriber, quint64 route)
{
    std::vector<RouteAware *> &subscribers = m_subscribers[route];
    if (std::find(subscribers.begin(), subscribers.end(), subscriber) == subscribers.end())
        subscribers.push_back(subscriber);
}

void RouteObserver::unsubscribe(RouteAware *subscriber)
{
    for (auto it = m_subscribers.begin(); it != m_subscribers.end();) {
        std::vector<RouteAware *> &subscribers = it->second;
        subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), subscriber),
                          subscribers.end());
        it = subscribers.empty() ? m_subscribers.erase(it) : std::next(it);
    }
}

bool RouteObserver::isSubscribed(const RouteAware *subscriber, quint64 route) const
{
    const auto found = m_subscribers.find(route);
    return found != m_subscribers.end() &&
           std::find(found->second.begin(), found->second.end(), subscriber) != found->second.end();
}

void RouteObserver::notify(quint64 route, void (RouteAware::*call)())
{
    const auto found = m_subscribers.find(route);
    if (found == m_subscribers.end())
        return;
    // A subscriber may leave, or make another one leave, while they are told.
    const std::vector<RouteAware *> subscribers = found->second;
    for (RouteAware *subscriber : subscribers) {
        if (isSubscribed(subscriber, route))
            (subscriber->*call)();
    }
}

void RouteObserver::didPush(const NavigationEntry &route,
                            const std::optional<NavigationEntry> &previous)
{
    if (route.isPageRoute() && previous && previous->isPageRoute())
        notify(previous->id, &RouteAware::didPushNext);
}

void RouteObserver::didPop(const NavigationEntry &route,
                           const std::optional<NavigationEntry> &previous)
{
    if (!route.isPageRoute() || !previous || !previous->isPageRoute())
        return;
    notify(previous->id, &RouteAware::didPopNext);
    notify(route.id, &RouteAware::didPop);
}

RouteSubscription::RouteSubscription(RouteObserver &observer,
                                     const std::optional<NavigationEntry> &ownRoute,
                                     std::optional<quint64> additionalRoute,
                                     RouteCallbacks callbacks)
    : m_observer(observer)
{
    subscribe(ownRoute, additionalRoute, std::move(callbacks));
}

RouteSubscription::~RouteSubscription()
{
    m_observer.unsubscribe(this);
}

void RouteSubscription::reset(const std::optional<NavigationEntry> &ownRoute,
                              std::optional<quint64> additionalRoute, RouteCallbacks callbacks)
{
    m_observer.unsubscribe(this);
    m_routes.clear();
    subscribe(ownRoute, additionalRoute, std::move(callbacks));
}

void RouteSubscription::subscribe(const std::optional<NavigationEntry> &ownRoute,
                                  std::optional<quint64> additionalRoute, RouteCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    if (ownRoute && ownRoute->isPageRoute())
        m_routes.append(ownRoute->id);
    if (additionalRoute && !m_routes.contains(*additionalRoute))
        m_routes.append(*additionalRoute);
    for (quint64 route : std::as_const(m_routes))
        m_observer.subscribe(this, route);
}

void RouteSubscription::didPushNext()
{
    if (m_callbacks.didPushNext)
        m_callbacks.didPushNext();
}

void RouteSubscription::didPopNext()
{
    if (m_callbacks.didPopNext)
        m_callbacks.didPopNext();
}

void RouteSubscription::didPop()
{
    if (m_callbacks.didPop)
        m_callbacks.didPop();
}

} // namespace velmo
