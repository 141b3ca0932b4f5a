#include "core/widgets/dialogs/app_action_sheet.h"

#include "core/widgets/dialogs/dialog_parts.h"
#include "core/widgets/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

using Sm = AppActionSheetMetrics;

namespace {

DialogButton *makeRow(const QString &label, const QWidget *context)
{
    auto *row = new DialogButton(DialogButton::Variant::text, label);
    row->setFixedHeight(Sm::kRowHeight);
    row->setIconSize(QSize(Sm::kIconSize, Sm::kIconSize));
    row->setFont(TextStyle{Sm::kTextSize, QFont::Normal}.font(Theme::of(context).font()));
    return row;
}

} // namespace

PopupRoute *AppActionSheet::open(const QWidget *context, QList<AppActionSheetItem> items,
                                 QString cancelText, std::optional<QString> title,
                                 PopupCompletion completion)
{
    PopupLayer *layer = PopupLayer::of(context);
    if (!layer) {
        if (completion)
            completion(std::nullopt);
        return nullptr;
    }
    const Theme &theme = Theme::of(context);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("AppActionSheet"));
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(Sm::kCardGap);

    auto *choices = new DialogCard;
    auto *choicesLayout = new QVBoxLayout(choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    choicesLayout->setSpacing(0);
    if (title) {
        QLabel *label = makeDialogLabel(*title, Sm::kTitleSize, QFont::Normal, context);
        label->setObjectName(QStringLiteral("AppActionSheetTitle"));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.secondaryTextColor());
        label->setPalette(palette);
        label->setContentsMargins(Sm::kTitlePadding, Sm::kTitlePadding, Sm::kTitlePadding,
                                  Sm::kTitlePadding);
        choicesLayout->addWidget(label);
    }
    QList<DialogButton *> rows;
    for (const AppActionSheetItem &item : items) {
        DialogButton *row = makeRow(item.label, context);
        row->setObjectName(QStringLiteral("AppActionSheetItem"));
        row->setIcon(item.icon);
        row->setForeground(item.destructive ? theme.colors.error : theme.textColor());
        choicesLayout->addWidget(row);
        rows.append(row);
    }
    sheetLayout->addWidget(choices);

    auto *cancelCard = new DialogCard;
    auto *cancelLayout = new QVBoxLayout(cancelCard);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    DialogButton *cancel = makeRow(cancelText, context);
    cancel->setObjectName(QStringLiteral("AppActionSheetCancel"));
    cancelLayout->addWidget(cancel);
    sheetLayout->addWidget(cancelCard);

    PopupOptions popup;
    popup.placement = [](const QRect &available, QWidget &frame) {
        const int width = std::min(Sm::kMaxWidth, available.width() - 2 * Sm::kMargin);
        const int height =
            std::min(frame.heightForWidth(width), available.height() - 2 * Sm::kMargin);
        return QRect(available.x() + (available.width() - width) / 2,
                     available.bottom() + 1 - Sm::kMargin - height, width, height);
    };
    PopupRoute *route = layer->open(sheet, std::move(popup), std::move(completion));
    for (qsizetype index = 0; index < rows.size(); ++index) {
        QObject::connect(rows[index], &QAbstractButton::clicked, route,
                         [route, value = items[index].value] { route->complete(value); });
    }
    QObject::connect(cancel, &QAbstractButton::clicked, route,
                     [route] { route->complete(std::nullopt); });
    return route;
}

QCoro::Task<PopupResult> AppActionSheet::show(const QWidget *context,
                                              QList<AppActionSheetItem> items, QString cancelText,
                                              std::optional<QString> title)
{
    auto state = std::make_shared<PopupResultAwaiter::State>();
    open(context, std::move(items), std::move(cancelText), std::move(title),
         PopupResultAwaiter::completionFor(state));
    co_return co_await PopupResultAwaiter(state);
}

} // namespace velmo
