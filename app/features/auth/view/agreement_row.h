#pragma once

// The agreement row of the sign-in screens: a round tick and the caption "Please read and agree
// to 「User Agreement」 and 「Privacy Policy」", centred and wrapping when narrow; the two
// document names in the primary colour open their links. The tick is the screen's own state.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmo {

// The round tick: an empty circle, or a filled circle with a tick in the primary colour.
class AgreementTick : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kSize = 18;

    explicit AgreementTick(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class AgreementRow : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(bool agreed)> toggled;
        std::function<void()> openUserAgreement;
        std::function<void()> openPrivacyPolicy;
    };

    static QString userAgreementLink() { return QStringLiteral("agreement:user"); }
    static QString privacyPolicyLink() { return QStringLiteral("agreement:privacy"); }

    explicit AgreementRow(Callbacks callbacks, QWidget *parent = nullptr);

    bool isAgreed() const;
    AgreementTick *tick() const { return m_tick; }
    QLabel *caption() const { return m_caption; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateCaption();

    Callbacks m_callbacks;
    AgreementTick *m_tick;
    QLabel *m_caption;
};

} // namespace velmo
