#pragma once

// Registers the application shell's pages: the splash page (consent and the way on), the desktop
// shell around the main shell's navigator (the sidebar's app-wide holder, the router's current
// location) and the tab shell's scaffold (the router's branches).

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace velmo {

class Clock;
class PageRegistry;

// What the shell's pages need besides the app-wide holders they look up.
struct AppShellServices
{
    Clock *clock = nullptr;
    // Starts analytics and crash reporting with the three event switches.
    std::function<QCoro::Task<void>(bool lifecycle, bool rageclick, bool screen)>
        initializeAnalytics;
    // Reads the stored session; throws when the preferences cannot be read.
    std::function<bool()> hasValidSession;
    // Closes the application.
    std::function<void()> quit;
    // Opens an address in the web browser.
    std::function<void(const QString &address)> openAddress;
    // The user agreement and the privacy policy.
    QString userAgreementAddress;
    QString userPrivacyAddress;
    // Asks for consent; the consent dialog when absent.
    std::function<QCoro::Task<bool>(QWidget &context)> askConsent;
    // The Home tab's first load, once per Home page: the notices that follow it. The Home tab's
    // page (the "not available yet" page until the home screen exists) is registered only with
    // it.
    std::function<void(QWidget &home)> homeLoaded;
};

// The splash page is registered only when `services` has a clock, the Home tab's page only when
// it has homeLoaded.
void registerAppShellPages(PageRegistry &pages, AppShellServices services);

} // namespace velmo
