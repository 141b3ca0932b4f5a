#pragma once

// The SMS sign-in page ("/auth/signin"): the page scaffold titled "Mobile Login" around the SMS
// form. The form asks for a code (a 60 s countdown after each sent code, on the injectable
// clock) and signs in with it; it needs its own agreement tick for signing in, not for sending.
// A successful sign-in is taken on by the landing page beneath.

#include "core/async/lifetime_guard.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace velmo {

class AgreementRow;
class AppContainer;
class AuthCubit;
class Button;
class CenterLoading;
class Clock;
class ScheduledTimer;

struct AuthSmsServices
{
    AuthCubit *auth = nullptr;
    Clock *clock = nullptr;
    std::function<void(const QString &address)> openAddress;
    QString userAgreementAddress;
    QString userPrivacyAddress;
};

class AuthSmsWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCodeMaxLength = 4;
    static constexpr int kCountdownSeconds = 60;
    static constexpr std::chrono::milliseconds kTick{1000};
    static constexpr int kSpacing = 16;
    static constexpr int kPadding = 24;
    static constexpr int kIndicatorSize = 16;

    explicit AuthSmsWidget(AuthSmsServices services, QWidget *parent = nullptr);
    ~AuthSmsWidget() override;

    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *codeField() const { return m_code; }
    Button *sendButton() const { return m_send; }
    Button *loginButton() const { return m_login; }
    AgreementRow *agreementRow() const { return m_agreement; }
    int countdown() const { return m_countdown; }
    bool isSending() const { return m_sending; }
    bool isVerifying() const { return m_verifying; }

    void sendCode();
    void signIn();

private:
    QCoro::Task<void> runSend(QString phone);
    QCoro::Task<void> runSignIn(QString phone, QString code);
    void setCountdown(int seconds);
    void render();

    AuthSmsServices m_services;
    QLineEdit *m_phone;
    QLineEdit *m_code;
    Button *m_send;
    CenterLoading *m_sendIndicator;
    Button *m_login;
    CenterLoading *m_loginIndicator;
    AgreementRow *m_agreement;
    bool m_agreed = false;
    int m_countdown = 0;
    bool m_sending = false;
    bool m_verifying = false;
    std::unique_ptr<ScheduledTimer> m_timer;
    LifetimeGuard m_lifetime{"The SMS form"};
};

class AuthSigninPage final : public QWidget
{
    Q_OBJECT

public:
    // `back` leaves the page (the router's pop); optional.
    AuthSigninPage(AuthSmsServices services, std::function<void()> back, QWidget *parent = nullptr);

    AppContainer *container() const { return m_container; }
    AuthSmsWidget *form() const { return m_form; }

private:
    AppContainer *m_container;
    AuthSmsWidget *m_form;
};

} // namespace velmo
