#pragma once

// The first page of a run: the logo, then, 300 ms after it was first shown, the consent check
// (the consent dialog until the user agreed once), the services that wait for consent (channel
// flags, analytics and crash reporting, the media file types, the language configuration) and
// the way on: on-boarding until it was finished, sign-in without a valid session, else the app.
// A user who disagrees closes the application; a failure on the way closes it as well, except
// one while choosing the way on, which sends the user to sign-in.
//
// Every step stops when the page has gone meanwhile.

#include <QPixmap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/async/lifetime_guard.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velmo {

class AppConfigCubit;
class Clock;
class OnBoardingCubit;
class ScheduledTimer;

struct SplashServices
{
    Clock *clock = nullptr;
    // The app-wide holders; each throws while it cannot be read.
    std::function<AppConfigCubit &()> appConfig;
    std::function<OnBoardingCubit &()> onBoarding;
    // Starts analytics and crash reporting with the three event switches (lifecycle, rage
    // clicks, screens).
    std::function<QCoro::Task<void>(bool lifecycle, bool rageclick, bool screen)>
        initializeAnalytics;
    // Left running; optional.
    std::function<void()> warmUpMediaFileTypes;
    // Reads the stored session from the preferences; throws when they cannot be read.
    std::function<bool()> hasValidSession;
    // Goes to the route of that name; throws or gives false when it cannot.
    std::function<bool(const QString &routeName)> goNamed;
    // Closes the application.
    std::function<void()> quit;
    // Asks for consent over `context`: true once the user agreed. The consent dialog by default.
    std::function<QCoro::Task<bool>(QWidget &context)> askConsent;
};

class SplashPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kStartDelay{300};
    static constexpr std::chrono::milliseconds kRetryDelay{500};
    static constexpr int kLogoWidth = 200;
    static constexpr int kLogoHeight = 140;
    static QString logoResource() { return QStringLiteral(":/velmo/icon/logo.png"); }

    // Throws std::invalid_argument when a service other than the optional ones is missing.
    explicit SplashPage(SplashServices services, QWidget *parent = nullptr);
    ~SplashPage() override;

    // The logo's rectangle: centred, fitted into 200 x 140 keeping its proportions.
    QRect logoRect() const;

Q_SIGNALS:
    // The consent check started (after the start delay).
    void checkStarted();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> checkPrivacyAndNavigate();
    QCoro::Task<void> initializeAndNavigate();
    void navigateOn();

    SplashServices m_services;
    QPixmap m_logo;
    std::unique_ptr<ScheduledTimer> m_startTimer;
    bool m_started = false;
    LifetimeGuard m_lifetime{"SplashPage"};
};

} // namespace velmo
