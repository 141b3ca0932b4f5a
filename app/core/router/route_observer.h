#pragma once

// The application-wide registry through which screens learn that a page was pushed over theirs,
// or that the page over theirs went away (routeObserver). It hears every navigator of the router.
//
// Only changes between page routes count: when a page route is pushed over a watched page route,
// the watched route's subscribers get didPushNext; when a page route is popped and the route below
// it is a watched page route, that route's subscribers get didPopNext and the popped route's own
// subscribers get didPop. Popups opened or closed over a watched page, replacements and removals
// call nothing. Nothing is called when subscribing.

#include "core/router/navigation_observer.h"

#include <QList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velmo {

class RouteAware
{
public:
    virtual ~RouteAware() = default;
    virtual void didPushNext() {}
    virtual void didPopNext() {}
    virtual void didPop() {}
};

class RouteObserver : public NavigationObserver
{
public:
    RouteObserver() = default;
    RouteObserver(const RouteObserver &) = delete;
    RouteObserver &operator=(const RouteObserver &) = delete;

    // Adds `subscriber` to the subscribers of the route of that entry id (once).
    void subscribe(RouteAware *subscriber, quint64 route);
    // Removes `subscriber` from the subscribers of every route.
    void unsubscribe(RouteAware *subscriber);
    bool isSubscribed(const RouteAware *subscriber, quint64 route) const;

    void didPush(const NavigationEntry &route,
                 const std::optional<NavigationEntry> &previous) override;
    void didPop(const NavigationEntry &route,
                const std::optional<NavigationEntry> &previous) override;

private:
    void notify(quint64 route, void (RouteAware::*call)());

    std::map<quint64, std::vector<RouteAware *>> m_subscribers;
};

// What a screen part is told about the routes it watches.
struct RouteCallbacks
{
    // The page over a watched route went away (required).
    std::function<void()> didPopNext;
    // A watched route itself was popped.
    std::function<void()> didPop;
    // Another page was pushed over a watched route.
    std::function<void()> didPushNext;
};

// One screen part's subscription, for as long as it lives: the part's own route when it is a page
// route, and an additional page route (the player pages pass the route that hosts the player
// shell, which the other pages of the main shell cover), a route given twice counted once. With
// no route to watch it subscribes nothing.
class RouteSubscription : private RouteAware
{
public:
    RouteSubscription(RouteObserver &observer, const std::optional<NavigationEntry> &ownRoute,
                      std::optional<quint64> additionalRoute, RouteCallbacks callbacks);
    ~RouteSubscription() override;
    RouteSubscription(const RouteSubscription &) = delete;
    RouteSubscription &operator=(const RouteSubscription &) = delete;

    // A new subscription in place of this one (when what the callbacks depend on changed): the
    // old one is removed first, and only the new callbacks are called afterwards.
    void reset(const std::optional<NavigationEntry> &ownRoute,
               std::optional<quint64> additionalRoute, RouteCallbacks callbacks);

    const QList<quint64> &watchedRoutes() const { return m_routes; }

private:
    void subscribe(const std::optional<NavigationEntry> &ownRoute,
                   std::optional<quint64> additionalRoute, RouteCallbacks callbacks);
    void didPushNext() override;
    void didPopNext() override;
    void didPop() override;

    RouteObserver &m_observer;
    QList<quint64> m_routes;
    RouteCallbacks m_callbacks;
};

} // namespace velmo
