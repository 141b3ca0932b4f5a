#include "core/widgets/dialogs/app_alert_dialog.h"

#include "core/widgets/button.h"
#include "core/widgets/dialogs/dialog_parts.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velmo {

namespace {

using Am = AppAlertDialogMetrics;

std::optional<bool> toFlag(const PopupResult &value)
{
    if (!value)
        return std::nullopt;
    return value->toBool();
}

PopupRoute *openAlert(const QWidget *context, AppAlertDialogOptions options,
                      PopupCompletion completion)
{
    PopupLayer *layer = PopupLayer::of(context);
    if (!layer) {
        if (completion)
            completion(std::nullopt);
        return nullptr;
    }
    auto *card = new DialogCard;
    card->setObjectName(QStringLiteral("AppAlertDialog"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(Am::kPadding, Am::kPadding, Am::kPadding, Am::kPadding);
    layout->setSpacing(0);
    QLabel *title = makeDialogLabel(options.title, Am::kTitleSize, Am::kTitleWeight, context);
    title->setObjectName(QStringLiteral("AppAlertDialogTitle"));
    layout->addWidget(title);
    layout->addSpacing(Am::kTitleSpacing);
    QLabel *content = makeDialogLabel(options.content, Am::kContentSize, QFont::Normal, context);
    content->setObjectName(QStringLiteral("AppAlertDialogContent"));
    layout->addWidget(content);
    layout->addSpacing(Am::kButtonsSpacing);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Am::kButtonGap);
    Button *cancel = nullptr;
    if (options.showCancel) {
        cancel = new Button(options.cancelText.value_or(AppLocalizations::of(context).cancel()), {},
                            ButtonSize::medium, ButtonVariant::outlined);
        cancel->setObjectName(QStringLiteral("AppAlertDialogCancel"));
        buttons->addWidget(cancel, 1);
    }
    auto *confirm = new Button(options.confirmText, {}, ButtonSize::medium, ButtonVariant::filled);
    confirm->setObjectName(QStringLiteral("AppAlertDialogConfirm"));
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);

    PopupOptions popup;
    popup.barrierDismissible = options.barrierDismissible;
    popup.placement = [](const QRect &available, QWidget &frame) {
        const int width = std::min(Am::kMaxWidth, available.width() - 2 * Am::kWindowInset);
        const int height = std::min(frame.heightForWidth(width), available.height());
        return QRect(available.x() + (available.width() - width) / 2,
                     available.y() + (available.height() - height) / 2, width, height);
    };
    PopupRoute *route = layer->open(card, std::move(popup), std::move(completion));
    QPointer<PopupRoute> guard(route);
    confirm->setOnPressed([guard, onConfirm = std::move(options.onConfirm)] {
        if (!guard || !guard->isActive())
            return;
        if (onConfirm)
            onConfirm();
        if (guard)
            guard->complete(true);
    });
    if (cancel) {
        cancel->setOnPressed([guard] {
            if (guard)
                guard->complete(false);
        });
    }
    return route;
}

} // namespace

PopupRoute *AppAlertDialog::open(const QWidget *context, AppAlertDialogOptions options,
                                 std::function<void(std::optional<bool>)> completion)
{
    return openAlert(context, std::move(options),
                     [completion = std::move(completion)](PopupResult value) {
                         if (completion)
                             completion(toFlag(value));
                     });
}

QCoro::Task<std::optional<bool>> AppAlertDialog::show(const QWidget *context,
                                                      AppAlertDialogOptions options)
{
    auto state = std::make_shared<PopupResultAwaiter::State>();
    openAlert(context, std::move(options), PopupResultAwaiter::completionFor(state));
    const PopupResult value = co_await PopupResultAwaiter(state);
    co_return toFlag(value);
}

} // namespace velmo
