#pragma once

// The root of the screen tree: built once when start-up ends and shown for the rest of the run.
// It has no screen of its own; it shows the router's view (the router decides which page shows,
// the splash page first) and installs around it what every screen relies on: the toast and
// loading-overlay surfaces on its window, the theme of the theme-mode holder, the catalog of the
// locale holder (none follows the system's locales), the clamped text scale, and the handler of
// the application's lifecycle (the background audio stops when the view is gone).
//
// A theme or locale change reaches the shown pages in place: the router's view and its pages
// stay, so the current page keeps its state.

#include "core/services/app_process_state.h"

#include <QWidget>

#include <functional>

namespace velmo {

class AudioHandler;
class Clock;
class LocaleCubit;
class PageRegistry;
class Router;
class RouterView;
class SystemAppearance;
class ThemeModeCubit;

struct AppPageServices
{
    Router *router = nullptr;
    // Must outlive the page.
    const PageRegistry *pages = nullptr;
    ThemeModeCubit *themeModes = nullptr;
    LocaleCubit *locales = nullptr;
    AudioHandler *audioHandler = nullptr;
    AppLifecycleEvents *lifecycle = nullptr;
    // The toasts' timers.
    Clock *clock = nullptr;
    // The system's brightness for the system theme mode; the page makes its own when null.
    SystemAppearance *systemAppearance = nullptr;
    // The system's text size factor (platform::systemTextScaleFactor in the program), read when
    // the page is made and again whenever the system's theme or the application's font changes;
    // none counts as no scaling.
    std::function<double()> systemTextScale;
};

class AppPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kMinTextScale = 1.0;
    static constexpr double kMaxDesktopTextScale = 2.0;
    static constexpr double kMaxMobileTextScale = 1.4;

    // Throws std::invalid_argument when a service is missing (the system appearance aside).
    explicit AppPage(AppPageServices services, QWidget *parent = nullptr);

    RouterView *routerView() const { return m_routerView; }

    // The factor text is drawn at for the system's text size factor: never below 1, at most 2 on
    // the desktop and 1.4 elsewhere; an unknown factor (0 or less) counts as 1.
    static double clampTextScale(double systemFactor, bool desktop);
    // Scales the page's font by the clamped system factor.
    void setSystemTextScale(double systemFactor);
    // Reads the system's factor again and scales by it.
    void refreshSystemTextScale();
    double textScale() const { return m_textScale; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void handleLifecycle(AppLifecycleState state);

    AppPageServices m_services;
    RouterView *m_routerView;
    double m_baseFontPointSize = 0;
    double m_textScale = 1.0;
};

} // namespace velmo
