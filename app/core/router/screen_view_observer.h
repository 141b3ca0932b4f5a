#pragma once

// Screen views for product analytics, behind the screen-view switch (GatedScreenViewObserver).
//
// While AnalyticsSwitches::screenEventsEnabled() is on (read at every event), a push, a pop and a
// replace send one screen view for the page route on top afterwards: the pushed route, the route a
// pop uncovers, the new route of a replacement. Removals send nothing, and so do routes that are
// not page routes (a popup pushed; a popup closed sends one for the page under it). The screen
// name is the page's name (its route's name, or the route's own path); a blank name sends
// nothing, and "/" is sent as "root ('/')". Nothing is sent while the application is not in the
// resumed lifecycle state.
//
// A screen view is the event "$screen" with the property "$screen_name", handed to the capture
// function (PostHogService::capture in the application, which queues it).

#include "core/json/json.h"
#include "core/router/navigation_observer.h"
#include "core/services/analytics_switches.h"
#include "core/services/app_process_state.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmo {

using AnalyticsCapture = std::function<void(const QString &event, const json::Object &properties)>;

class GatedScreenViewObserver : public NavigationObserver
{
public:
    // The switches and the process state must outlive the observer.
    GatedScreenViewObserver(const AnalyticsSwitches &switches, const AppProcessState &process,
                            AnalyticsCapture capture);

    // The screen name sent for a page name; nothing for a blank one.
    static std::optional<QString> screenName(const QString &pageName);

    void didPush(const NavigationEntry &route,
                 const std::optional<NavigationEntry> &previous) override;
    void didPop(const NavigationEntry &route,
                const std::optional<NavigationEntry> &previous) override;
    void didReplace(const NavigationEntry &newRoute, const NavigationEntry &oldRoute) override;

private:
    void sendScreenView(const std::optional<NavigationEntry> &route);

    const AnalyticsSwitches &m_switches;
    const AppProcessState &m_process;
    AnalyticsCapture m_capture;
};

} // namespace velmo
