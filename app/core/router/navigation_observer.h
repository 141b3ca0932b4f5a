#pragma once

// What the navigators report while they change their page stacks, and to whom.
//
// Every navigator of a router (the root one and those of its shells and branches) reports each
// change to the router's observers, in the order the changes happen, once the whole navigation is
// applied. "previous" is the entry below the one concerned in the same navigator, when there is
// one. Entries are values: an observer may keep them after the entry is gone.

#include "core/router/route_definition.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace velmo {

struct NavigationEntry
{
    enum class Kind {
        // A page of a route.
        page,
        // The page of a shell route, around a navigator of its own.
        shell,
        // A dialog, sheet or menu over a page; not a page route.
        popup,
        // The router's page for a location that no route matches.
        error,
    };

    // Unique for the router's lifetime; a page kept by a later navigation keeps its id.
    quint64 id = 0;
    Kind kind = Kind::page;
    // The page's name: its route's name, or its route's own path where the route has none; a
    // popup's name as given; empty for shells and the error page.
    QString name;
    // The key of the navigator the entry stands in.
    QString navigator;
    PageRequest page;
    // The location the entry was navigated to ("/word-detail/3?x=1"); empty for popups.
    QString location;

    bool isPageRoute() const { return kind != Kind::popup; }
};

class NavigationObserver
{
public:
    virtual ~NavigationObserver() = default;

    // `route` was put on top of `previous`.
    virtual void didPush(const NavigationEntry &route,
                         const std::optional<NavigationEntry> &previous)
    {}
    // `route` left the top, uncovering `previous`.
    virtual void didPop(const NavigationEntry &route,
                        const std::optional<NavigationEntry> &previous)
    {}
    // `route` was taken out of the stack without a pop; `previous` was below it.
    virtual void didRemove(const NavigationEntry &route,
                           const std::optional<NavigationEntry> &previous)
    {}
    // `newRoute` took the place of `oldRoute`.
    virtual void didReplace(const NavigationEntry &newRoute, const NavigationEntry &oldRoute) {}
};

} // namespace velmo
