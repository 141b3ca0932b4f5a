#include "features/notices/version_update_dialog.h"

#include "core/utils/record_hash.h"

#include "core/widgets/button.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toasts.h"
#include "features/notices/changelog_content.h"
#include "features/notices/notices_log.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace velmo {

VELMO_RECORD_HASH(VersionUpdateButtonState)

namespace {

using UpdateMetrics = VersionUpdateDialogMetrics;

QLabel *updateTextLabel(const QString &html, qreal size, QFont::Weight weight, qreal opacity,
                        const QWidget *context)
{
    auto *label = new QLabel;
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    label->setFont(font);
    QColor color = Theme::of(context).colors.onSurface;
    color.setAlphaF(float(opacity));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setText(html);
    return label;
}

} // namespace

VersionUpdateDialog::VersionUpdateDialog(AppVersionInfo info, VersionUpdateServices services,
                                         const QWidget *context)
    : m_info(std::move(info))
    , m_services(std::move(services))
    , m_alive(std::make_shared<QPointer<VersionUpdateDialog>>(this))
{
    setObjectName(QStringLiteral("VersionUpdateDialog"));
    const AppLocalizations &l10n = AppLocalizations::of(context);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(UpdateMetrics::kColumnGap);
    auto *version = updateTextLabel(l10n.latestVersion(m_info.latestVersion).toHtmlEscaped(),
                                    UpdateMetrics::kTextSize, QFont::Normal,
                                    UpdateMetrics::kVersionOpacity, context);
    version->setObjectName(QStringLiteral("versionUpdateLatest"));
    bodyColumn->addWidget(version);
    if (m_info.updateDescription && !m_info.updateDescription->isEmpty()) {
        auto *description =
            updateTextLabel(QStringLiteral("<p style=\"line-height:%1%\">%2</p>")
                                .arg(qRound(UpdateMetrics::kDescriptionLineHeight * 100))
                                .arg(m_info.updateDescription->toHtmlEscaped()),
                            UpdateMetrics::kTextSize, QFont::Normal, 1.0, context);
        description->setObjectName(QStringLiteral("versionUpdateDescription"));
        bodyColumn->addWidget(description);
    }
    if (!m_info.changelogSections.isEmpty() || !m_info.features.isEmpty()) {
        const std::optional<QString> fallback = m_info.changelogSections.isEmpty()
                                                    ? std::optional<QString>(l10n.newFeatures())
                                                    : std::nullopt;
        bodyColumn->addWidget(
            new ChangelogContent(m_info.changelogSections, m_info.features, fallback, 0));
    }
    bodyColumn->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    if (const QWidget *window = context ? context->window() : nullptr)
        scroll->setMaximumHeight(qRound(window->height() * UpdateMetrics::kMaxHeightFactor));

    // The row of buttons.
    m_buttons = new QWidget;
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(UpdateMetrics::kButtonGap);
    m_later = new Button(
        l10n.updateLater(), [this] { completeDialog(this, QVariant(false)); }, ButtonSize::large,
        ButtonVariant::text);
    m_later->setObjectName(QStringLiteral("versionUpdateLater"));
    m_later->setVisible(!m_info.forceUpdate);
    m_update =
        new Button(QString(), [this] { pressUpdate(); }, ButtonSize::large, ButtonVariant::filled);
    m_update->setObjectName(QStringLiteral("versionUpdateNow"));
    row->addWidget(m_later, 1);
    row->addWidget(m_update, 1);

    // The downloading view.
    m_downloading = new QWidget;
    auto *downloadColumn = new QVBoxLayout(m_downloading);
    downloadColumn->setContentsMargins(0, 0, 0, 0);
    downloadColumn->setSpacing(8);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("versionUpdateProgress"));
    m_progress->setFixedHeight(UpdateMetrics::kProgressHeight);
    m_progress->setTextVisible(false);
    downloadColumn->addWidget(m_progress);
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    m_status = updateTextLabel(QString(), UpdateMetrics::kStatusSize, QFont::Normal,
                               UpdateMetrics::kStatusOpacity, context);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("versionUpdateStatus"));
    statusRow->addWidget(m_status, 1);
    m_cancelDownload = new Button(
        l10n.updateLater(), [this] { cancelDownload(QStringLiteral("user_cancel")); },
        ButtonSize::small, ButtonVariant::text);
    m_cancelDownload->setObjectName(QStringLiteral("versionUpdateCancelDownload"));
    statusRow->addWidget(m_cancelDownload);
    downloadColumn->addLayout(statusRow);

    m_buttonArea = new QWidget;
    auto *area = new QVBoxLayout(m_buttonArea);
    area->setContentsMargins(0, UpdateMetrics::kButtonsTop, 0, 0);
    area->addWidget(m_buttons);
    area->addWidget(m_downloading);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(m_buttonArea);
    render();
}

VersionUpdateDialog::~VersionUpdateDialog()
{
    *m_alive = nullptr;
    cancelDownload(QStringLiteral("dialog_dismissed"));
}

bool VersionUpdateDialog::autoUpdate() const
{
    return m_info.windowsDownloadUrl && !m_info.windowsDownloadUrl->trimmed().isEmpty();
}

Button *VersionUpdateDialog::laterButton() const
{
    return m_buttons->isVisibleTo(this) && m_later->isVisibleTo(this) ? m_later : nullptr;
}

Button *VersionUpdateDialog::updateButton() const
{
    return m_buttons->isVisibleTo(this) ? m_update : nullptr;
}

Button *VersionUpdateDialog::cancelDownloadButton() const
{
    return m_downloading->isVisibleTo(this) && m_cancelDownload->isVisibleTo(this)
               ? m_cancelDownload
               : nullptr;
}

QProgressBar *VersionUpdateDialog::progressBar() const
{
    return m_downloading->isVisibleTo(this) ? m_progress : nullptr;
}

QLabel *VersionUpdateDialog::statusLabel() const
{
    return m_downloading->isVisibleTo(this) ? m_status : nullptr;
}

void VersionUpdateDialog::render()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const bool busy = autoUpdate() && (m_state.phase == WindowsUpdatePhase::downloading ||
                                       m_state.phase == WindowsUpdatePhase::launching);
    m_buttons->setVisible(!busy);
    m_downloading->setVisible(busy);
    if (!busy) {
        m_update->setText(m_state.phase == WindowsUpdatePhase::failed ? l10n.windowsUpdateRetry()
                                                                      : l10n.updateNow());
        return;
    }
    const bool downloading = m_state.phase == WindowsUpdatePhase::downloading;
    if (downloading && m_state.progress) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(qRound(std::clamp(*m_state.progress, 0.0, 1.0) * 1000));
    } else {
        m_progress->setRange(0, 0);
    }
    if (!downloading)
        m_status->setText(l10n.windowsUpdateLaunchingInstaller());
    else if (m_state.progress)
        m_status->setText(l10n.windowsUpdateDownloading(
            QString::number(qRound(std::clamp(*m_state.progress, 0.0, 1.0) * 100))));
    else
        m_status->setText(l10n.windowsUpdateDownloadingIndeterminate());
    m_cancelDownload->setVisible(downloading && !m_info.forceUpdate);
}

void VersionUpdateDialog::pressUpdate()
{
    if (autoUpdate())
        startWindowsUpdate();
    else
        openDownloadPage();
}

void VersionUpdateDialog::cancelDownload(const QString &reason)
{
    if (m_cancel)
        m_cancel->cancel(reason);
}

InstallerProgressCallback
VersionUpdateDialog::progressReporter(std::shared_ptr<QPointer<VersionUpdateDialog>> alive)
{
    return [alive](const InstallerDownloadProgress &progress) {
        if (VersionUpdateDialog *dialog = *alive) {
            dialog->m_state.progress = progress.fraction;
            dialog->render();
        }
    };
}

QCoro::Task<void> VersionUpdateDialog::startWindowsUpdate()
{
    const std::shared_ptr<QPointer<VersionUpdateDialog>> alive = m_alive;
    m_state = {WindowsUpdatePhase::downloading, std::nullopt};
    const CancelToken token;
    m_cancel = token;
    render();
    const VersionUpdateServices services = m_services;
    const AppVersionInfo info = m_info;
    std::exception_ptr error;
    try {
        const InstallerProgressCallback onProgress = progressReporter(alive);
        const QString path = co_await services.downloadInstaller(
            *info.windowsDownloadUrl, info.latestVersion, token, onProgress);
        VersionUpdateDialog *dialog = *alive;
        if (token.isCancelled() || !dialog) {
            if (dialog)
                dialog->m_cancel.reset();
            co_return;
        }
        dialog->m_state.phase = WindowsUpdatePhase::launching;
        dialog->render();
        services.launchInstallerAndExit(path);
    } catch (...) {
        error = std::current_exception();
    }
    VersionUpdateDialog *dialog = *alive;
    if (!dialog)
        co_return;
    dialog->m_cancel.reset();
    if (!error)
        co_return;
    if (token.isCancelled()) {
        dialog->m_state = {WindowsUpdatePhase::idle, std::nullopt};
        dialog->render();
        co_return;
    }
    notices_log::debug(QStringLiteral("windows_updater: download/install failed: ") +
                       notices_log::describe(error) + QLatin1Char('\n'));
    dialog->m_state.phase = WindowsUpdatePhase::failed;
    dialog->render();
    showErrorToast(dialog, AppLocalizations::of(dialog).windowsUpdateDownloadFailed());
}

QCoro::Task<void> VersionUpdateDialog::openDownloadPage()
{
    const std::shared_ptr<QPointer<VersionUpdateDialog>> alive = m_alive;
    const VersionUpdateServices services = m_services;
    const QString address = m_info.windowsDownloadUrl.value_or(QString());
    if (address.trimmed().isEmpty()) {
        completeDialog(this, QVariant(true));
        co_return;
    }
    bool opened = false;
    std::exception_ptr error;
    try {
        const QUrl url(address);
        if (co_await services.canOpen(url)) {
            co_await services.openExternal(url);
            opened = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        notices_log::debug(QStringLiteral("version_update: open download url failed: ") +
                           notices_log::describe(error));
    VersionUpdateDialog *dialog = *alive;
    if (!dialog)
        co_return;
    if (opened) {
        completeDialog(dialog, QVariant(true));
        co_return;
    }
    if (services.copyToClipboard)
        services.copyToClipboard(address);
    showErrorToast(dialog, AppLocalizations::of(dialog).updateLinkCopied());
}

QCoro::Task<std::optional<bool>> VersionUpdateDialog::show(const QWidget *context,
                                                           AppVersionInfo info,
                                                           VersionUpdateServices services)
{
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(UpdateMetrics::kTitleIconGap);
    auto *icon = new AppIcon(Icons::update, UpdateMetrics::kTitleIconSize);
    icon->setColorOf([](const Theme &theme) { return theme.colors.primary; });
    titleRow->addWidget(icon);
    auto *titleText =
        updateTextLabel(AppLocalizations::of(context).versionUpdateTitle().toHtmlEscaped(),
                        UpdateMetrics::kTitleSize, QFont::Bold, 1.0, context);
    titleText->setObjectName(QStringLiteral("versionUpdateTitle"));
    titleRow->addWidget(titleText, 1);

    AdaptiveDialogOptions options;
    options.titleWidget = title;
    options.showType = AdaptiveDialogShowType::dialog;
    options.barrierDismissible = false;
    options.routeName = QStringLiteral("version_update");
    auto *dialog = new VersionUpdateDialog(std::move(info), std::move(services), context);
    const PopupResult result = co_await AdaptiveDialog::show(dialog, context, std::move(options));
    if (!result || !result->canConvert<bool>())
        co_return std::nullopt;
    co_return result->toBool();
}

} // namespace velmo
