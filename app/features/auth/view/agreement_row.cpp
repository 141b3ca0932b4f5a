#include "features/auth/view/agreement_row.h"

#include "core/widgets/icons/icons.h"
#include "core/widgets/theme/text_styles.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace velmo {

namespace {

constexpr int kTickSpacing = 6;

QString documentLink(const QString &name, const QString &link, const QColor &colour)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">「%3」</a>")
        .arg(link, colour.name(), name.toHtmlEscaped());
}

} // namespace

AgreementTick::AgreementTick(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("auth-agreement-tick"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
}

void AgreementTick::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme &theme = Theme::of(this);
    if (isChecked())
        paintIcon(painter, rect(), Icons::circleCheckFilled, theme.colors.primary);
    else
        paintIcon(painter, rect(), Icons::circle, theme.secondaryTextColor());
}

AgreementRow::AgreementRow(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_tick(new AgreementTick)
    , m_caption(new QLabel)
{
    setObjectName(QStringLiteral("auth-agreement-row"));
    m_caption->setObjectName(QStringLiteral("auth-agreement-caption"));
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::RichText);
    m_caption->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_caption->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTickSpacing);
    layout->addStretch(1);
    layout->addWidget(m_tick, 0, Qt::AlignVCenter);
    layout->addWidget(m_caption, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    connect(m_tick, &QAbstractButton::toggled, this, [this](bool agreed) {
        if (m_callbacks.toggled)
            m_callbacks.toggled(agreed);
    });
    connect(m_caption, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == userAgreementLink() && m_callbacks.openUserAgreement)
            m_callbacks.openUserAgreement();
        else if (link == privacyPolicyLink() && m_callbacks.openPrivacyPolicy)
            m_callbacks.openPrivacyPolicy();
    });
    updateCaption();
}

bool AgreementRow::isAgreed() const
{
    return m_tick->isChecked();
}

void AgreementRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateCaption();
}

void AgreementRow::updateCaption()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const Theme &theme = Theme::of(this);
    const QColor primary = theme.colors.primary;
    m_caption->setFont(AppTextStyles::caption().font(font()));
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, theme.secondaryTextColor());
    m_caption->setPalette(palette);
    m_caption->setText(
        l10n.authPageReadAgree().toHtmlEscaped() + QLatin1Char(' ') +
        documentLink(l10n.authPageUserAgreement(), userAgreementLink(), primary) +
        QLatin1Char(' ') + l10n.authPageAnd().toHtmlEscaped() + QLatin1Char(' ') +
        documentLink(l10n.settingsAboutPrivacyPolicy(), privacyPolicyLink(), primary));
}

} // namespace velmo
