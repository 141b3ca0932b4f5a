#pragma once

// The sign-in landing page ("/auth"): the responsive auth view with the sign-in choices. The
// desktop always shows the wide layout (brand part and action part, side by side in landscape
// with the action part twice as wide, stacked in portrait); the narrow layout is for phones.
// Both have their own agreement tick, which every sign-in needs first.
//
// When the sign-in holder turns authenticated (here or on the SMS page stacked above), the
// page hides the loading overlay, asks for the signed-in user and goes to the Home tab.

#include "core/async/lifetime_guard.h"
#include "features/auth/auth_state.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace velmo {

class AgreementRow;
class AppLifecycleEvents;
class AuthCubit;
class Button;
class GoogleSigninButton;
class ResponsiveLayout;
class WechatSigninButton;

struct AuthPageServices
{
    AuthCubit *auth = nullptr;
    // Loads the signed-in user (UserCubit::refresh); left running.
    std::function<void()> refreshUser;
    // Goes to a route by name ("app", "auth/signin").
    std::function<void(const QString &routeName)> goNamed;
    // Opens a web page (openWebBrowser).
    std::function<void(const QString &address)> openAddress;
    QString userAgreementAddress;
    QString userPrivacyAddress;
    // The application's foreground changes; optional.
    AppLifecycleEvents *lifecycle = nullptr;
};

// What one layout of the landing page holds: its tick and its buttons.
class AuthViewPart : public QWidget
{
    Q_OBJECT

public:
    AuthViewPart(const AuthPageServices &services, bool withGoogle, QWidget *parent = nullptr);

    bool agreed() const { return m_agreed; }
    AgreementRow *agreementRow() const { return m_agreement; }
    GoogleSigninButton *googleButton() const { return m_google; }
    WechatSigninButton *wechatButton() const { return m_wechat; }
    Button *mobileLoginButton() const { return m_mobileLogin; }

    void setAuthState(const AuthState &state);

protected:
    const AuthPageServices &m_services;
    AgreementRow *m_agreement;
    GoogleSigninButton *m_google = nullptr;
    WechatSigninButton *m_wechat;
    Button *m_mobileLogin;
    bool m_agreed = false;
};

// The narrow layout: the logo in the free space, then WeChat, mobile login and the agreement.
class MobileAuthView final : public AuthViewPart
{
    Q_OBJECT

public:
    explicit MobileAuthView(const AuthPageServices &services, QWidget *parent = nullptr);
};

// The wide layout: the brand part (logo, slogan, accent) and the action part (Google, WeChat,
// mobile login, agreement).
class TabletAuthView final : public AuthViewPart
{
    Q_OBJECT

public:
    static constexpr int kLogoHeight = 96;
    static constexpr int kAccentWidth = 40;
    static constexpr int kAccentHeight = 4;
    static constexpr int kButtonSpacing = 12;
    static constexpr int kActionPadding = 24;

    explicit TabletAuthView(const AuthPageServices &services, QWidget *parent = nullptr);

    bool isLandscape() const { return m_landscape; }
    QWidget *brandPart() const { return m_brand; }
    QWidget *actionPart() const { return m_action; }

    // Lays the parts out for the window's orientation and sizes the buttons: a quarter of the
    // window's width in landscape, full width in portrait.
    void applyOrientation();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QBoxLayout *m_parts;
    QWidget *m_brand;
    QWidget *m_action;
    bool m_landscape = false;
};

class AuthPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AuthPage(AuthPageServices services, QWidget *parent = nullptr);

    ResponsiveLayout *responsiveLayout() const { return m_layout; }
    MobileAuthView *mobileView() const { return m_mobile; }
    TabletAuthView *tabletView() const { return m_tablet; }
    // The layout in use.
    AuthViewPart *currentView() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onState();

    AuthPageServices m_services;
    ResponsiveLayout *m_layout;
    MobileAuthView *m_mobile;
    TabletAuthView *m_tablet;
    bool m_shown = false;
    bool m_authenticated = false;
    LifetimeGuard m_lifetime{"The sign-in page"};
};

// The logo picture of the application.
QString appLogoAssetPath();

} // namespace velmo
