#include "core/router/screen_view_observer.h"

#include "core/utils/white_space.h"

namespace velmo {

GatedScreenViewObserver::GatedScreenViewObserver(const AnalyticsSwitches &switches,
                                                 const AppProcessState &process,
                                                 AnalyticsCapture capture)
    : m_switches(switches)
    , m_process(process)
    , m_capture(std::move(capture))
{}

std::optional<QString> GatedScreenViewObserver::screenName(const QString &pageName)
{
    if (isBlank(pageName))
        return std::nullopt;
    if (pageName == QStringLiteral("/"))
        return QStringLiteral("root ('/')");
    return pageName;
}

void GatedScreenViewObserver::didPush(const NavigationEntry &route,
                                      const std::optional<NavigationEntry> &)
{
    sendScreenView(route);
}

void GatedScreenViewObserver::didPop(const NavigationEntry &,
                                     const std::optional<NavigationEntry> &previous)
{
    sendScreenView(previous);
}

void GatedScreenViewObserver::didReplace(const NavigationEntry &newRoute, const NavigationEntry &)
{
    sendScreenView(newRoute);
}

void GatedScreenViewObserver::sendScreenView(const std::optional<NavigationEntry> &route)
{
    if (!m_switches.screenEventsEnabled() || !route || !route->isPageRoute())
        return;
    if (m_process.appInBackground() || !m_capture)
        return;
    const std::optional<QString> name = screenName(route->name);
    if (!name)
        return;
    json::Object properties;
    properties["$screen_name"] = json::fromQString(*name);
    m_capture(QStringLiteral("$screen"), properties);
}

} // namespace velmo
