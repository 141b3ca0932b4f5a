#pragma once

// The consent the application asks for before anything else: the user agreement and the privacy
// policy. The user ticks the box and agrees, or disagrees, which closes the application; the
// dialog cannot be dismissed otherwise. Tapping either document's name opens it in the browser
// while the dialog stays open.

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractButton;
class QLabel;

namespace velmo {

class Button;

// The check box of the agreement line: an empty square, a filled check mark once ticked.
class ConsentCheckBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 20;
    static constexpr qreal kRadius = 4;

    explicit ConsentCheckBox(QWidget *parent = nullptr);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    QSize sizeHint() const override { return {kSize, kSize}; }

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_checked = false;
};

class PrivacyConsentDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kRadius = 20;
    static constexpr int kPadding = 24;
    static constexpr int kWidth = 400;
    static constexpr int kTitleSize = 20;
    static constexpr int kBodySize = 14;
    static constexpr qreal kBodyLineHeight = 1.5;
    static constexpr int kSpacing = 16;
    // The content scrolls within this share of the window's height.
    static constexpr qreal kMaxHeightFactor = 0.8;

    struct Callbacks
    {
        // Agreed: the box is ticked and "Agree" pressed.
        std::function<void()> accept;
        // Disagreed: the application closes.
        std::function<void()> reject;
        // The document's address to open.
        std::function<void(const QString &link)> openLink;
    };

    // The links the document names carry.
    static QString agreementLink() { return QStringLiteral("agreement"); }
    static QString privacyLink() { return QStringLiteral("privacy"); }

    explicit PrivacyConsentDialog(Callbacks callbacks, QWidget *parent = nullptr);

    ConsentCheckBox *checkBox() const { return m_checkBox; }
    Button *acceptButton() const { return m_accept; }
    Button *rejectButton() const { return m_reject; }
    QLabel *agreementLine() const { return m_agreement; }

    // Opens the dialog over the window of `context`; completes with true once the user agreed.
    // Disagreeing runs `quit` and leaves the dialog open, so the result never comes. `openLink`
    // gets the agreement's or the policy's address.
    static QCoro::Task<bool> show(QWidget &context, std::function<void()> quit,
                                  std::function<void(const QString &address)> openAddress,
                                  QString agreementAddress, QString privacyAddress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refreshAccept();

    Callbacks m_callbacks;
    QLabel *m_title;
    QLabel *m_body;
    ConsentCheckBox *m_checkBox;
    QLabel *m_agreement;
    Button *m_reject;
    Button *m_accept;
};

} // namespace velmo
