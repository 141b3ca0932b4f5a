#pragma once

// The Google and WeChat sign-in buttons of the sign-in page. Each is a full-width, large, filled
// button with the provider's logo and label; a tap starts its sign-in when the user ticked the
// agreement, else it reminds them to agree. Each follows the sign-in state and reacts only when
// its own loading flag or its own message changed: the loading overlay while its sign-in runs,
// then the outcome as a short overlay toast.

#include "features/auth/auth_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmo {

class Button;

// The logo and label of a brand button, centred, in one colour; drawn faded when disabled.
class BrandButtonLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLogoSize = 20;
    static constexpr int kSpacing = 8;
    static constexpr qreal kFadedOpacity = 0.38;

    BrandButtonLabel(const QString &logoAssetPath, QString text, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setFaded(bool faded);
    bool isFaded() const { return m_faded; }
    const QString &text() const { return m_text; }
    const QString &logoAssetPath() const { return m_logo; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_logo;
    QString m_text;
    QColor m_color;
    bool m_faded = false;
};

class SigninButtonBase : public QWidget
{
    Q_OBJECT

public:
    void setAgreed(bool agreed) { m_agreed = agreed; }
    bool agreed() const { return m_agreed; }
    Button *button() const { return m_button; }
    BrandButtonLabel *label() const { return m_label; }

    // Follows the sign-in state; reacts only when this button's flag or message changed.
    void setAuthState(const AuthState &state);

protected:
    SigninButtonBase(const QString &logoAssetPath, const QString &text, bool agreed,
                     std::function<void()> signIn, QWidget *parent);

    virtual bool loadingOf(const AuthState &state) const = 0;
    virtual std::optional<QString> messageOf(const AuthState &state) const = 0;
    // The text shown for a message of the state; none shows nothing.
    virtual std::optional<QString> shownMessage(const QString &message) const = 0;
    virtual void applyColors() = 0;
    void tap();

    void changeEvent(QEvent *event) override;

    Button *m_button;
    BrandButtonLabel *m_label;
    // Set by the final classes once they can give their colours.
    bool m_followsTheme = false;

private:
    bool m_agreed;
    std::function<void()> m_signIn;
    std::optional<bool> m_lastLoading;
    std::optional<QString> m_lastMessage;
};

class GoogleSigninButton final : public SigninButtonBase
{
    Q_OBJECT

public:
    static QString logoAssetPath() { return QStringLiteral("assets/images/icon/google.svg"); }

    // `signIn` starts the Google sign-in (AuthCubit::signInWithGoogle).
    GoogleSigninButton(bool agreed, bool enabled, std::function<void()> signIn,
                       QWidget *parent = nullptr);

    bool isSigninEnabled() const { return m_enabled; }

protected:
    bool loadingOf(const AuthState &state) const override { return state.googleSignInLoading; }
    std::optional<QString> messageOf(const AuthState &state) const override
    {
        return state.googleSignInErrorMessage;
    }
    std::optional<QString> shownMessage(const QString &message) const override;
    void applyColors() override;

private:
    bool m_enabled;
};

class WechatSigninButton final : public SigninButtonBase
{
    Q_OBJECT

public:
    static QString logoAssetPath() { return QStringLiteral("assets/images/icon/wechat.svg"); }

    // `signIn` starts the WeChat sign-in (AuthCubit::signInWithWechat). Always tappable.
    WechatSigninButton(bool agreed, bool enabled, std::function<void()> signIn,
                       QWidget *parent = nullptr);

protected:
    bool loadingOf(const AuthState &state) const override { return state.wechatSignInLoading; }
    std::optional<QString> messageOf(const AuthState &state) const override
    {
        return state.wechatSignInErrorMessage;
    }
    std::optional<QString> shownMessage(const QString &message) const override;
    void applyColors() override;
};

// The WeChat button where WeChat sign-in is offered, which is always the case here.
WechatSigninButton *wechatSignInIfAvailable(bool agreed, std::function<void()> signIn,
                                            QWidget *parent = nullptr);

} // namespace velmo
