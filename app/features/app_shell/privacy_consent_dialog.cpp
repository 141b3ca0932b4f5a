#include "features/app_shell/privacy_consent_dialog.h"

#include "core/widgets/button.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace velmo {

namespace {

QLabel *makeText(qreal size, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A document's name in the primary colour, in corner brackets, linking to `link`.
QString documentLink(const QString &name, const QString &link, const QColor &colour)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
        .arg(link, colour.name(),
             escaped(QStringLiteral("\u300c") + name + QStringLiteral("\u300d")));
}

} // namespace

ConsentCheckBox::ConsentCheckBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("privacyConsentCheckBox"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
}

void ConsentCheckBox::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
    Q_EMIT toggled(m_checked);
}

void ConsentCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        setChecked(!m_checked);
}

void ConsentCheckBox::paintEvent(QPaintEvent *)
{
    const ColorScheme &colors = Theme::of(this).colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (!m_checked) {
        painter.setPen(QPen(colors.outline, 2));
        painter.drawRoundedRect(box, kRadius, kRadius);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawRoundedRect(box, kRadius, kRadius);
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    painter.setPen(QPen(colors.onPrimary, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

PrivacyConsentDialog::PrivacyConsentDialog(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("PrivacyConsentDialog"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto *texts = new QWidget;
    m_title = makeText(kTitleSize, QFont::Bold, texts);
    m_body = makeText(kBodySize, QFont::Normal, texts);
    m_checkBox = new ConsentCheckBox(texts);
    m_checkBox->setObjectName(QStringLiteral("privacyConsentCheckBox"));
    m_agreement = makeText(kBodySize, QFont::Normal, texts);
    m_agreement->setObjectName(QStringLiteral("privacyConsentAgreement"));
    m_agreement->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_agreement->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_agreement, &QLabel::linkActivated, this, [this](const QString &link) {
        if (m_callbacks.openLink)
            m_callbacks.openLink(link);
    });
    connect(m_checkBox, &ConsentCheckBox::toggled, this, [this] { refreshAccept(); });

    auto *agreementRow = new QHBoxLayout;
    agreementRow->setContentsMargins(0, 0, 0, 0);
    agreementRow->setSpacing(8);
    agreementRow->addWidget(m_checkBox, 0, Qt::AlignTop);
    agreementRow->addWidget(m_agreement, 1);

    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(kSpacing);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_body);
    textColumn->addLayout(agreementRow);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("privacyConsentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    texts->setAutoFillBackground(false);
    scroll->setWidget(texts);

    m_reject = new Button(
        QString(),
        [this] {
            if (m_callbacks.reject)
                m_callbacks.reject();
        },
        ButtonSize::large, ButtonVariant::outlined);
    m_reject->setObjectName(QStringLiteral("privacyConsentReject"));
    m_accept = new Button(QString(), {}, ButtonSize::large, ButtonVariant::filled);
    m_accept->setObjectName(QStringLiteral("privacyConsentAccept"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addWidget(m_reject, 1);
    buttons->addWidget(m_accept, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing + 8);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    retranslate();
    refreshAccept();
    setFixedWidth(kWidth);
}

void PrivacyConsentDialog::retranslate()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const QColor primary = Theme::of(this).colors.primary;
    m_title->setText(escaped(l10n.privacyConsentTitle()));
    // The body's line height.
    m_body->setText(QStringLiteral("<p style=\"line-height:%1%\">%2</p>")
                        .arg(qRound(kBodyLineHeight * 100))
                        .arg(escaped(l10n.privacyConsentContent())));
    m_agreement->setText(escaped(l10n.privacyConsentAgreePrefix()) + QLatin1Char(' ') +
                         documentLink(l10n.authPageUserAgreement(), agreementLink(), primary) +
                         QLatin1Char(' ') + escaped(l10n.authPageAnd()) + QLatin1Char(' ') +
                         documentLink(l10n.settingsAboutPrivacyPolicy(), privacyLink(), primary));
    m_reject->setText(l10n.privacyConsentReject());
    m_accept->setText(l10n.privacyConsentAccept());
}

void PrivacyConsentDialog::refreshAccept()
{
    // Only a ticked box lets the user agree.
    if (m_checkBox->isChecked())
        m_accept->setOnPressed([this] {
            if (m_callbacks.accept)
                m_callbacks.accept();
        });
    else
        m_accept->setOnPressed({});
}

void PrivacyConsentDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        retranslate();
}

void PrivacyConsentDialog::paintEvent(QPaintEvent *)
{
    const ColorScheme &colors = Theme::of(this).colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

QCoro::Task<bool> PrivacyConsentDialog::show(QWidget &context, std::function<void()> quit,
                                             std::function<void(const QString &)> openAddress,
                                             QString agreementAddress, QString privacyAddress)
{
    auto *dialog = new PrivacyConsentDialog({});
    dialog->m_callbacks.accept = [dialog] { completeDialog(dialog, QVariant(true)); };
    dialog->m_callbacks.reject = std::move(quit);
    dialog->m_callbacks.openLink =
        [openAddress = std::move(openAddress), agreementAddress = std::move(agreementAddress),
         privacyAddress = std::move(privacyAddress)](const QString &link) {
            if (openAddress)
                openAddress(link == agreementLink() ? agreementAddress : privacyAddress);
        };
    PopupOptions options;
    options.name = QStringLiteral("PrivacyConsentDialog");
    options.barrierDismissible = false;
    // Centred, within the window's margins, at most 80 % of its height (the texts scroll).
    options.placement = [](const QRect &available, QWidget &frame) {
        const int width = std::min(frame.sizeHint().width(), available.width() - 2 * kPadding);
        const int most = qRound(available.height() * kMaxHeightFactor);
        const int height = std::min(frame.sizeHint().height(), most);
        QRect placed(0, 0, std::max(width, 0), std::max(height, 0));
        placed.moveCenter(available.center());
        return placed;
    };
    const PopupResult result = co_await PopupLayer::of(&context)->exec(dialog, std::move(options));
    co_return result && result->toBool();
}

} // namespace velmo
