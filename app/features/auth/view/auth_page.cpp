#include "features/auth/view/auth_page.h"

#include "core/services/app_process_state.h"
#include "core/widgets/button.h"
#include "core/widgets/responsive.h"
#include "core/widgets/theme/text_styles.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toasts.h"
#include "features/auth/auth_cubit.h"
#include "features/auth/view/agreement_row.h"
#include "features/auth/view/sign_in_buttons.h"
#include "l10n/app_localizations.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

namespace velmo {

namespace {

constexpr int kSloganSpacing = 16;
constexpr int kMobilePadding = 24;

QPixmap appLogo()
{
    // The bundled pictures live under ":/velmo/" without their "assets/" folder.
    return QPixmap(QStringLiteral(":/velmo/") + appLogoAssetPath().mid(7));
}

QLabel *logoLabel(int height)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("auth-logo"));
    const QPixmap logo = appLogo();
    if (!logo.isNull())
        label->setPixmap(logo.scaledToHeight(height, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The small accent bar under the slogan.
class Accent final : public QWidget
{
public:
    Accent()
    {
        setObjectName(QStringLiteral("auth-accent"));
        setFixedSize(TabletAuthView::kAccentWidth, TabletAuthView::kAccentHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::of(this).colors.primary);
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    }
};

} // namespace

QString appLogoAssetPath()
{
    return QStringLiteral("assets/icon/logo.png");
}

AuthViewPart::AuthViewPart(const AuthPageServices &services, bool withGoogle, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    AgreementRow::Callbacks callbacks;
    callbacks.toggled = [this](bool agreed) {
        m_agreed = agreed;
        if (m_google)
            m_google->setAgreed(agreed);
        m_wechat->setAgreed(agreed);
    };
    callbacks.openUserAgreement = [this] {
        if (m_services.openAddress)
            m_services.openAddress(m_services.userAgreementAddress);
    };
    callbacks.openPrivacyPolicy = [this] {
        if (m_services.openAddress)
            m_services.openAddress(m_services.userPrivacyAddress);
    };
    m_agreement = new AgreementRow(std::move(callbacks), this);
    AuthCubit *auth = services.auth;
    if (withGoogle)
        m_google = new GoogleSigninButton(
            false, true,
            [auth] {
                if (auth)
                    auth->signInWithGoogle();
            },
            this);
    m_wechat = wechatSignInIfAvailable(
        false,
        [auth] {
            if (auth)
                auth->signInWithWechat();
        },
        this);
    const AppLocalizations &l10n = AppLocalizations::of(parent);
    m_mobileLogin = new Button(
        l10n.authPageMobileLogin(),
        [this] {
            if (!m_agreed) {
                autoShowThenHideOverlayToast(this,
                                             AppLocalizations::of(this).authPagePleaseReadAgree());
                return;
            }
            if (m_services.goNamed)
                m_services.goNamed(QStringLiteral("auth/signin"));
        },
        ButtonSize::large, ButtonVariant::text, this);
    m_mobileLogin->setObjectName(QStringLiteral("auth-mobile-login"));
    m_mobileLogin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (auth) {
        if (m_google)
            m_google->setAuthState(auth->state());
        m_wechat->setAuthState(auth->state());
    }
}

void AuthViewPart::setAuthState(const AuthState &state)
{
    if (m_google)
        m_google->setAuthState(state);
    m_wechat->setAuthState(state);
}

MobileAuthView::MobileAuthView(const AuthPageServices &services, QWidget *parent)
    : AuthViewPart(services, false, parent)
{
    setObjectName(QStringLiteral("MobileAuthView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMobilePadding, kMobilePadding, kMobilePadding, kMobilePadding);
    layout->setSpacing(TabletAuthView::kButtonSpacing);
    layout->addStretch(1);
    layout->addWidget(logoLabel(TabletAuthView::kLogoHeight), 0, Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(m_wechat);
    layout->addWidget(m_mobileLogin);
    layout->addWidget(m_agreement);
}

TabletAuthView::TabletAuthView(const AuthPageServices &services, QWidget *parent)
    : AuthViewPart(services, true, parent)
    , m_brand(new QWidget)
    , m_action(new QWidget)
{
    setObjectName(QStringLiteral("TabletAuthView"));
    m_brand->setObjectName(QStringLiteral("auth-brand"));
    m_action->setObjectName(QStringLiteral("auth-actions"));

    auto *brand = new QVBoxLayout(m_brand);
    brand->setSpacing(kSloganSpacing);
    brand->addStretch(1);
    brand->addWidget(logoLabel(kLogoHeight), 0, Qt::AlignCenter);
    auto *slogan = new QLabel(AppLocalizations::of(parent).slogan());
    slogan->setObjectName(QStringLiteral("auth-slogan"));
    slogan->setAlignment(Qt::AlignCenter);
    slogan->setWordWrap(true);
    slogan->setFont(AppTextStyles::subtitle().font(slogan->font()));
    brand->addWidget(slogan);
    brand->addWidget(new Accent, 0, Qt::AlignCenter);
    brand->addStretch(1);

    auto *action = new QVBoxLayout(m_action);
    action->setContentsMargins(kActionPadding, kActionPadding, kActionPadding, kActionPadding);
    action->setSpacing(kButtonSpacing);
    action->addStretch(1);
    for (QWidget *button : {static_cast<QWidget *>(m_google), static_cast<QWidget *>(m_wechat),
                            static_cast<QWidget *>(m_mobileLogin)})
        action->addWidget(button, 0, Qt::AlignHCenter);
    action->addWidget(m_agreement);
    action->addStretch(1);

    m_parts = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_parts->setContentsMargins(0, 0, 0, 0);
    m_parts->setSpacing(0);
    m_parts->addWidget(m_brand, 1);
    m_parts->addWidget(m_action, 2);
    applyOrientation();
}

void TabletAuthView::applyOrientation()
{
    const QSizeF media = mediaSize(this);
    m_landscape = media.width() > media.height();
    m_parts->setDirection(m_landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int actionInner = std::max(0, m_action->width() - 2 * kActionPadding);
    for (QWidget *button : {static_cast<QWidget *>(m_google), static_cast<QWidget *>(m_wechat),
                            static_cast<QWidget *>(m_mobileLogin)}) {
        if (m_landscape) {
            button->setFixedWidth(static_cast<int>(media.width() / 4));
        } else {
            button->setMinimumWidth(0);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
            button->setFixedWidth(std::max(actionInner, button->minimumSizeHint().width()));
        }
    }
}

void TabletAuthView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyOrientation();
}

void TabletAuthView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyOrientation();
}

AuthPage::AuthPage(AuthPageServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("AuthPage"));
    m_mobile = new MobileAuthView(m_services, this);
    m_tablet = new TabletAuthView(m_services, this);
    m_layout = new ResponsiveLayout(m_mobile, m_tablet, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layout);
    if (m_services.auth) {
        m_authenticated = m_services.auth->state().authenticated;
        connect(m_services.auth, &CubitBase::stateChanged, this, [this] { onState(); });
    }
    if (m_services.lifecycle)
        connect(m_services.lifecycle, &AppLifecycleEvents::lifecycleStateChanged, this,
                [this](AppLifecycleState state) {
                    if (state == AppLifecycleState::resumed && m_services.auth)
                        m_services.auth->canSignInWithOneTimeToken();
                });
}

AuthViewPart *AuthPage::currentView() const
{
    QWidget *current = m_layout->currentPart();
    if (current == m_mobile)
        return m_mobile;
    if (current == m_tablet)
        return m_tablet;
    const DeviceType device = deviceType(this);
    return ResponsiveLayout::partFor(device, true, false) == DeviceType::mobile
               ? static_cast<AuthViewPart *>(m_mobile)
               : m_tablet;
}

void AuthPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown || !m_services.auth)
        return;
    m_shown = true;
    const LifetimeToken alive = m_lifetime.token();
    AuthCubit *auth = m_services.auth;
    [](AuthCubit *auth, LifetimeToken alive) -> QCoro::Task<void> {
        co_await auth->canSignInWithOneTimeToken();
        if (!alive)
            co_return;
        auth->resetAuthenticatedIfNeeded();
    }(auth, alive);
}

void AuthPage::onState()
{
    const AuthState &state = m_services.auth->state();
    currentView()->setAuthState(state);
    if (state.authenticated == m_authenticated)
        return;
    m_authenticated = state.authenticated;
    if (!m_authenticated)
        return;
    hideLoadingToast(this);
    if (m_services.refreshUser)
        m_services.refreshUser();
    if (m_services.goNamed)
        m_services.goNamed(QStringLiteral("app"));
}

} // namespace velmo
