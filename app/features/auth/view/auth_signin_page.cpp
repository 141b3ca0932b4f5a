#include "features/auth/view/auth_signin_page.h"

#include "core/time/clock.h"
#include "core/widgets/button.h"
#include "core/widgets/parts/app_container.h"
#include "core/widgets/parts/center_loading.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toasts.h"
#include "features/auth/auth_cubit.h"
#include "features/auth/view/agreement_row.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_y.h"
#include "shared/exception/sign_in_exceptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmo {

namespace {

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    return label;
}

} // namespace

AuthSmsWidget::AuthSmsWidget(AuthSmsServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_phone(new QLineEdit)
    , m_code(new QLineEdit)
{
    setObjectName(QStringLiteral("AuthSmsWidget"));
    const AppLocalizations &l10n = AppLocalizations::of(parent);

    m_phone->setObjectName(QStringLiteral("auth-sms-phone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto *prefix = new QLabel(QStringLiteral("+86 "));
    prefix->setObjectName(QStringLiteral("auth-sms-prefix"));
    auto *phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(0);
    phoneRow->addWidget(prefix);
    phoneRow->addWidget(m_phone, 1);

    m_code->setObjectName(QStringLiteral("auth-sms-code"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setMaxLength(kCodeMaxLength);
    m_send = new Button(
        l10n.authPageSendVerifyCode(), [this] { sendCode(); }, ButtonSize::small,
        ButtonVariant::text);
    m_send->setObjectName(QStringLiteral("auth-sms-send"));
    m_sendIndicator = new CenterLoading;
    m_sendIndicator->setFixedSize(kIndicatorSize, kIndicatorSize);
    m_sendIndicator->hide();
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_send);
    codeRow->addWidget(m_sendIndicator);

    m_login = new Button(
        l10n.authPageLogin(), [this] { signIn(); }, ButtonSize::large, ButtonVariant::filled);
    m_login->setObjectName(QStringLiteral("auth-sms-login"));
    m_login->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_loginIndicator = new CenterLoading(m_login);
    m_loginIndicator->setFixedSize(kIndicatorSize * 2, kIndicatorSize * 2);
    m_loginIndicator->hide();

    AgreementRow::Callbacks callbacks;
    callbacks.toggled = [this](bool agreed) { m_agreed = agreed; };
    callbacks.openUserAgreement = [this] {
        if (m_services.openAddress)
            m_services.openAddress(m_services.userAgreementAddress);
    };
    callbacks.openPrivacyPolicy = [this] {
        if (m_services.openAddress)
            m_services.openAddress(m_services.userPrivacyAddress);
    };
    m_agreement = new AgreementRow(std::move(callbacks));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    layout->addWidget(fieldLabel(l10n.settingsAccountPhone()));
    layout->addLayout(phoneRow);
    layout->addWidget(fieldLabel(l10n.authPageVerifyCode()));
    layout->addLayout(codeRow);
    layout->addWidget(m_login);
    layout->addWidget(m_agreement);
    layout->addStretch(1);
    render();
}

AuthSmsWidget::~AuthSmsWidget() = default;

void AuthSmsWidget::sendCode()
{
    if (m_sending || m_countdown > 0)
        return;
    const QString phone = m_phone->text();
    if (phone.isEmpty()) {
        showErrorToast(this, AppLocalizations::of(this).authPagePleaseEnterPhone());
        return;
    }
    runSend(phone);
}

QCoro::Task<void> AuthSmsWidget::runSend(QString phone)
{
    const LifetimeToken alive = m_lifetime.token();
    m_sending = true;
    render();
    bool sent = false;
    std::optional<QString> failureCode;
    try {
        co_await m_services.auth->sendSmsCode(phone);
        sent = true;
    } catch (const SmsSendFailedException &error) {
        failureCode = error.code();
    } catch (...) {
        // Nothing is shown for other failures.
    }
    if (!alive)
        co_return;
    if (sent)
        setCountdown(kCountdownSeconds);
    if (failureCode)
        showErrorToast(
            this, AppLocalizationsY::smsSendErrorMessage(AppLocalizations::of(this), *failureCode));
    m_sending = false;
    render();
}

void AuthSmsWidget::signIn()
{
    if (m_verifying)
        return;
    const QString phone = m_phone->text();
    const QString code = m_code->text();
    if (phone.isEmpty() || code.isEmpty() || !m_agreed) {
        const AppLocalizations &l10n = AppLocalizations::of(this);
        showErrorToast(this, m_agreed ? l10n.authPagePleaseEnterPhoneAndVerifyCode()
                                      : l10n.authPagePleaseReadAgree());
        return;
    }
    runSignIn(phone, code);
}

QCoro::Task<void> AuthSmsWidget::runSignIn(QString phone, QString code)
{
    const LifetimeToken alive = m_lifetime.token();
    m_verifying = true;
    render();
    std::optional<bool> refused;
    try {
        co_await m_services.auth->verifySmsCode(phone, code);
    } catch (const SmsVerifyFailedException &) {
        refused = true;
    } catch (...) {
        refused = false;
    }
    if (!alive)
        co_return;
    if (refused) {
        const AppLocalizations &l10n = AppLocalizations::of(this);
        showErrorToast(this,
                       *refused ? l10n.authPageVerifyCodeFailed() : l10n.authPageLoginFailed());
    }
    m_verifying = false;
    render();
}

void AuthSmsWidget::setCountdown(int seconds)
{
    m_timer.reset();
    m_countdown = seconds;
    render();
    if (m_countdown >= 1 && m_services.clock)
        m_timer = m_services.clock->schedule(kTick, [this] { setCountdown(m_countdown - 1); });
}

void AuthSmsWidget::render()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const Theme &theme = Theme::of(this);
    m_send->setVisible(!m_sending);
    m_sendIndicator->setVisible(m_sending);
    if (m_countdown > 0) {
        m_send->setText(l10n.authPageSendVerifyTips(QString::number(m_countdown)));
        m_send->setColor(theme.secondaryTextColor());
    } else {
        m_send->setText(l10n.authPageSendVerifyCode());
        m_send->setColor(theme.colors.primary);
    }
    m_send->setOnPressed(m_sending || m_countdown > 0 ? Button::Action{}
                                                      : Button::Action{[this] { sendCode(); }});
    m_login->setText(m_verifying ? QString() : l10n.authPageLogin());
    m_login->setOnPressed(m_verifying ? Button::Action{} : Button::Action{[this] { signIn(); }});
    m_loginIndicator->setVisible(m_verifying);
    if (m_verifying)
        m_loginIndicator->move((m_login->width() - m_loginIndicator->width()) / 2,
                               (m_login->height() - m_loginIndicator->height()) / 2);
}

AuthSigninPage::AuthSigninPage(AuthSmsServices services, std::function<void()> back,
                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthSigninPage"));
    m_form = new AuthSmsWidget(std::move(services), this);
    m_container = new AppContainer(m_form, this);
    m_container->setTitle(AppLocalizations::of(parent).authPageMobileLogin());
    if (back) {
        m_container->setShowBackButton(true);
        m_container->setBackAction(std::move(back));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
}

} // namespace velmo
