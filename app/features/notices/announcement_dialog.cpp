#include "features/notices/announcement_dialog.h"

#include "core/utils/record_hash.h"

#include "core/router/route_location.h"
#include "core/widgets/button.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/parts/surface_card.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo {

VELMO_RECORD_HASH(AnnouncementRouteTarget)

namespace {

using AnnouncementMetrics = AnnouncementDialogMetrics;

QString announcementSource(const QString &key)
{
    return QStringLiteral("announcement_") + key;
}

QLabel *announcementLabel(const QString &html, qreal size, QFont::Weight weight)
{
    auto *text = new QLabel;
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    QFont font = text->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    text->setFont(font);
    text->setText(html);
    return text;
}

QVariant announcementResultValue(AnnouncementDialogResult result)
{
    return QVariant(static_cast<int>(result));
}

json::Object announcementEventProperties(const Announcement &announcement)
{
    json::Object properties;
    properties["announcement_id"] = announcement.id;
    properties["announcement_key"] = json::fromQString(announcement.key);
    return properties;
}

} // namespace

AnnouncementRouteTarget announcementRouteTarget(const QString &value, const QString &key)
{
    AnnouncementRouteTarget target;
    if (value.startsWith(QLatin1Char('/'))) {
        const RouteLocation location = RouteLocation::parse(value);
        QMap<QString, QString> query = location.queryParameters();
        query.insert(QStringLiteral("source"), announcementSource(key));
        target.location = location.path() + QLatin1Char('?') + encodeRouteQuery(query);
        return target;
    }
    target.name = value;
    target.query.insert(QStringLiteral("source"), announcementSource(key));
    return target;
}

AnnouncementDialog::AnnouncementDialog(Announcement announcement,
                                       AnnouncementDialogServices services, const QWidget *context)
    : m_announcement(std::move(announcement))
    , m_services(std::move(services))
    , m_alive(std::make_shared<AnnouncementDialogAlive>())
{
    m_alive->dialog = this;
    setObjectName(QStringLiteral("AnnouncementDialog"));
    const AppLocalizations &l10n = AppLocalizations::of(context);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(AnnouncementMetrics::kImageGap);
    if (m_announcement.imageUrl && !m_announcement.imageUrl->isEmpty() &&
        m_services.images.defaultSource) {
        AppImageOptions imageOptions;
        imageOptions.resolve = false;
        imageOptions.fit = ImageFit::cover;
        // Nothing takes the image's place when it cannot be loaded.
        imageOptions.error = [](const QString &) { return new QWidget; };
        auto *image = new AppImage(m_services.images, imageOptions);
        image->setObjectName(QStringLiteral("announcementImage"));
        image->setFixedHeight(AnnouncementMetrics::kImageHeight);
        image->setAddress(*m_announcement.imageUrl);
        SurfaceCardOptions card;
        card.padding = {};
        card.radius = AnnouncementMetrics::kImageRadius;
        card.clip = true;
        bodyColumn->addWidget(new SurfaceCard(image, card));
    }
    auto *text = announcementLabel(QStringLiteral("<p style=\"line-height:%1%\">%2</p>")
                                       .arg(qRound(AnnouncementMetrics::kBodyLineHeight * 100))
                                       .arg(m_announcement.body.toHtmlEscaped().replace(
                                           QLatin1Char('\n'), QStringLiteral("<br>"))),
                                   AnnouncementMetrics::kBodySize, QFont::Normal);
    text->setObjectName(QStringLiteral("announcementBody"));
    bodyColumn->addWidget(text);
    bodyColumn->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    if (const QWidget *window = context ? context->window() : nullptr)
        scroll->setMaximumHeight(qRound(window->height() * AnnouncementMetrics::kMaxHeightFactor));

    m_dismiss = new Button(
        l10n.announcementDismiss(), [this] { end(AnnouncementDialogResult::dismiss); },
        ButtonSize::large, ButtonVariant::text);
    m_dismiss->setObjectName(QStringLiteral("announcementDismiss"));
    if (offersAction())
        m_primary = new Button(
            *m_announcement.ctaLabel, [this] { runAction(); }, ButtonSize::large,
            ButtonVariant::filled);
    else
        m_primary = new Button(
            l10n.announcementLater(), [this] { end(AnnouncementDialogResult::later); },
            ButtonSize::large, ButtonVariant::filled);
    m_primary->setObjectName(QStringLiteral("announcementPrimary"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, AnnouncementMetrics::kButtonsTop, 0, 0);
    buttons->setSpacing(AnnouncementMetrics::kButtonGap);
    buttons->addWidget(m_dismiss, 1);
    buttons->addWidget(m_primary, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
}

AnnouncementDialog::~AnnouncementDialog() = default;

bool AnnouncementDialog::offersAction() const
{
    return m_announcement.ctaLabel && !m_announcement.ctaLabel->isEmpty() && m_announcement.cta;
}

bool AnnouncementDialog::end(AnnouncementDialogResult result)
{
    return completeDialog(this, announcementResultValue(result));
}

namespace {

// Ends the dialog, while it is there, with `acted`; whether it closed.
bool endAnnouncementActed(const AnnouncementDialogAlive &alive)
{
    return alive.dialog &&
           completeDialog(alive.dialog, announcementResultValue(AnnouncementDialogResult::acted));
}

// The call to action; `alive` tells whether the dialog is still there after each wait. Throws
// when a step fails.
QCoro::Task<void> handleAnnouncementAction(std::shared_ptr<AnnouncementDialogAlive> alive,
                                           Announcement announcement,
                                           AnnouncementDialogServices services)
{
    if (!announcement.cta) {
        endAnnouncementActed(*alive);
        co_return;
    }
    const AnnouncementCta cta = *announcement.cta;
    json::Object properties = announcementEventProperties(announcement);
    properties["cta_type"] = json::fromQString(cta.type);
    properties["cta_value"] = json::fromQString(cta.value);
    co_await services.capture(QStringLiteral("announcement_cta_clicked"), std::move(properties));

    if (cta.type == AnnouncementCta::urlType()) {
        const QUrl address(cta.value, QUrl::StrictMode);
        // Only what the record lets through is handed to the system: http and https.
        bool openable = false;
        if (cta.isOpenable() && address.isValid())
            openable = co_await services.canOpen(address);
        if (!alive->dialog)
            co_return;
        const PopupRoute *route = PopupRoute::of(alive->dialog);
        if (openable && route && route->isActive()) {
            co_await services.openExternal(address);
            if (!alive->dialog)
                co_return;
        }
        endAnnouncementActed(*alive);
        co_return;
    }
    if (cta.type == AnnouncementCta::routeType()) {
        if (endAnnouncementActed(*alive) && services.navigate)
            services.navigate(announcementRouteTarget(cta.value, announcement.key));
        co_return;
    }
    endAnnouncementActed(*alive);
}

QCoro::Task<void> runAnnouncementAction(std::shared_ptr<AnnouncementDialogAlive> alive,
                                        Announcement announcement,
                                        AnnouncementDialogServices services,
                                        std::function<void()> enableAgain)
{
    bool failed = false;
    try {
        co_await handleAnnouncementAction(alive, std::move(announcement), std::move(services));
    } catch (...) {
        failed = true;
    }
    if (failed && alive->dialog)
        enableAgain();
}

} // namespace

void AnnouncementDialog::runAction()
{
    m_primary->setOnPressed({});
    runAnnouncementAction(m_alive, m_announcement, m_services,
                          [this] { m_primary->setOnPressed([this] { runAction(); }); });
}

QCoro::Task<std::optional<AnnouncementDialogResult>>
AnnouncementDialog::show(Announcement announcement, const QWidget *context,
                         AnnouncementDialogServices services)
{
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(AnnouncementMetrics::kTitleIconGap);
    auto *icon = new AppIcon(Icons::announcement, AnnouncementMetrics::kTitleIconSize);
    icon->setColorOf([](const Theme &theme) { return theme.colors.primary; });
    titleRow->addWidget(icon);
    auto *titleText = announcementLabel(announcement.title.toHtmlEscaped(),
                                        AnnouncementMetrics::kTitleSize, QFont::Bold);
    titleText->setObjectName(QStringLiteral("announcementTitle"));
    titleRow->addWidget(titleText, 1);

    AdaptiveDialogOptions options;
    options.titleWidget = title;
    options.showType = AdaptiveDialogShowType::dialog;
    options.barrierDismissible = false;
    options.routeName = QStringLiteral("announcement");
    auto *dialog = new AnnouncementDialog(std::move(announcement), std::move(services), context);
    const PopupResult result = co_await AdaptiveDialog::show(dialog, context, std::move(options));
    if (!result || !result->canConvert<int>())
        co_return std::nullopt;
    co_return static_cast<AnnouncementDialogResult>(result->toInt());
}

} // namespace velmo
