#include "features/auth/view/sign_in_buttons.h"

#include "core/widgets/button.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toasts.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace velmo {

namespace {

constexpr auto kOutcomeCodeGoogleNetwork = "GOOGLE_SIGNIN_NETWORK_UNREACHABLE";
constexpr auto kOutcomeCodeWechatCancelled = "WECHAT_SIGNIN_CANCELLED";
constexpr auto kOutcomeCodeWechatFailed = "WECHAT_SIGNIN_FAILED";

} // namespace

BrandButtonLabel::BrandButtonLabel(const QString &logoAssetPath, QString text, QWidget *parent)
    : QWidget(parent)
    , m_logo(logoAssetPath)
    , m_text(std::move(text))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandButtonLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BrandButtonLabel::setFaded(bool faded)
{
    m_faded = faded;
    update();
}

QSize BrandButtonLabel::sizeHint() const
{
    const QFontMetrics metrics(AppTextStyles::button().font(font()));
    return {kLogoSize + kSpacing + metrics.horizontalAdvance(m_text),
            std::max(kLogoSize, metrics.height())};
}

void BrandButtonLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_faded)
        painter.setOpacity(kFadedOpacity);
    const QFont labelFont = AppTextStyles::button().font(font());
    const QFontMetrics metrics(labelFont);
    const int textWidth = metrics.horizontalAdvance(m_text);
    const int total = kLogoSize + kSpacing + textWidth;
    const int left = (width() - total) / 2;
    const QRectF logoRect(left, (height() - kLogoSize) / 2.0, kLogoSize, kLogoSize);
    if (const std::optional<IconGlyph> glyph = brandPictureGlyph(m_logo))
        paintIcon(painter, logoRect, *glyph, m_color);
    painter.setFont(labelFont);
    painter.setPen(m_color);
    painter.drawText(QRect(left + kLogoSize + kSpacing, 0, textWidth, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

SigninButtonBase::SigninButtonBase(const QString &logoAssetPath, const QString &text, bool agreed,
                                   std::function<void()> signIn, QWidget *parent)
    : QWidget(parent)
    , m_label(new BrandButtonLabel(logoAssetPath, text))
    , m_agreed(agreed)
    , m_signIn(std::move(signIn))
{
    m_button = new Button(m_label, [this] { tap(); }, ButtonSize::large, ButtonVariant::filled);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SigninButtonBase::tap()
{
    if (!m_agreed) {
        autoShowThenHideOverlayToast(this, AppLocalizations::of(this).authPageReadAgree());
        return;
    }
    if (m_signIn)
        m_signIn();
}

void SigninButtonBase::setAuthState(const AuthState &state)
{
    const bool loading = loadingOf(state);
    const std::optional<QString> message = messageOf(state);
    const bool first = !m_lastLoading.has_value();
    const bool changed = first || *m_lastLoading != loading || m_lastMessage != message;
    m_lastLoading = loading;
    m_lastMessage = message;
    if (first || !changed)
        return;
    if (loading) {
        showLoadingToast(this);
        return;
    }
    hideLoadingToast(this);
    if (!message)
        return;
    if (const std::optional<QString> shown = shownMessage(*message))
        autoShowThenHideOverlayToast(this, *shown);
}

void SigninButtonBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_followsTheme &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
         event->type() == QEvent::StyleChange))
        applyColors();
}

GoogleSigninButton::GoogleSigninButton(bool agreed, bool enabled, std::function<void()> signIn,
                                       QWidget *parent)
    : SigninButtonBase(logoAssetPath(), AppLocalizations::of(parent).authPageSignInWithGoogle(),
                       agreed, std::move(signIn), parent)
    , m_enabled(enabled)
{
    setObjectName(QStringLiteral("GoogleSigninButton"));
    m_label->setFaded(!enabled);
    if (!enabled) {
        // Drawn as it is with a faded label; a tap does nothing.
        m_button->setOnPressed([] {});
        m_button->setCursor(Qt::ArrowCursor);
    }
    m_followsTheme = true;
    applyColors();
}

std::optional<QString> GoogleSigninButton::shownMessage(const QString &message) const
{
    if (message == QLatin1String(kOutcomeCodeGoogleNetwork))
        return AppLocalizations::of(this).authPageSignInWithGoogleNetworkError();
    return message;
}

void GoogleSigninButton::applyColors()
{
    const Brightness brightness = Theme::of(this).brightness();
    m_button->setColor(BrandColors::google(brightness));
    m_button->setForegroundColor(BrandColors::onGoogle(brightness));
    m_label->setColor(BrandColors::onGoogle(brightness));
}

WechatSigninButton::WechatSigninButton(bool agreed, bool, std::function<void()> signIn,
                                       QWidget *parent)
    : SigninButtonBase(logoAssetPath(), AppLocalizations::of(parent).authPageSignInWithWechat(),
                       agreed, std::move(signIn), parent)
{
    setObjectName(QStringLiteral("WechatSigninButton"));
    m_followsTheme = true;
    applyColors();
}

std::optional<QString> WechatSigninButton::shownMessage(const QString &message) const
{
    if (message == QLatin1String(kOutcomeCodeWechatCancelled))
        return std::nullopt;
    if (message == QLatin1String(kOutcomeCodeWechatFailed))
        return AppLocalizations::of(this).authPageSignInWithWechatFailed();
    return message;
}

void WechatSigninButton::applyColors()
{
    m_button->setColor(BrandColors::wechat());
    m_button->setForegroundColor(BrandColors::onWechat());
    m_label->setColor(BrandColors::onWechat());
}

WechatSigninButton *wechatSignInIfAvailable(bool agreed, std::function<void()> signIn,
                                            QWidget *parent)
{
    return new WechatSigninButton(agreed, true, std::move(signIn), parent);
}

} // namespace velmo
