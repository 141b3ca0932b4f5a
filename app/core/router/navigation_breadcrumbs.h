#pragma once

// Navigation breadcrumbs for the crash reporter: every push, pop and replacement of a page route
// becomes one breadcrumb handed to a function (the crash-reporting client's breadcrumb trail).
// Removals and popups are left out.

#include "core/router/navigation_observer.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmo {

struct NavigationBreadcrumb
{
    // "didPush", "didPop" or "didReplace".
    QString state;
    // The page names left and reached; nothing for a route without a name.
    std::optional<QString> from;
    std::optional<QString> to;

    // Breadcrumbs of this kind have the type and category "navigation".
    static QString type() { return QStringLiteral("navigation"); }
};

class NavigationBreadcrumbObserver : public NavigationObserver
{
public:
    using Sink = std::function<void(const NavigationBreadcrumb &)>;

    explicit NavigationBreadcrumbObserver(Sink sink);

    void didPush(const NavigationEntry &route,
                 const std::optional<NavigationEntry> &previous) override;
    void didPop(const NavigationEntry &route,
                const std::optional<NavigationEntry> &previous) override;
    void didReplace(const NavigationEntry &newRoute, const NavigationEntry &oldRoute) override;

private:
    void add(const QString &state, const std::optional<NavigationEntry> &from,
             const std::optional<NavigationEntry> &to);

    Sink m_sink;
};

} // namespace velmo
