#include "core/widgets/dialogs/app_action_sheet.h"

#include "core/widgets/button.h"
#include "core/widgets/dialogs/dialog_parts.h"
#include "core/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velmo {

using Sm = AppActionSheetMetrics;

namespace {

// A row of the sheet: a large text button, with the item's icon before its label when it has one.
Button *makeRow(const QString &label, std::optional<IconGlyph> icon, const QColor &color,
                const QWidget *context)
{
    const QFont font = TextStyle{Sm::kTextSize, QFont::Normal}.font(Theme::of(context).font());
    Button *row = nullptr;
    if (icon) {
        auto *content = new QWidget;
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Sm::kIconSpacing);
        layout->addStretch();
        layout->addWidget(new AppIcon(*icon, Sm::kIconSize, color));
        auto *text = new QLabel(label);
        text->setFont(font);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, color);
        text->setPalette(palette);
        layout->addWidget(text);
        layout->addStretch();
        row = new Button(content, {}, ButtonSize::large, ButtonVariant::text);
    } else {
        row = new Button(label, {}, ButtonSize::large, ButtonVariant::text);
        row->setTextStyle(TextStyle{Sm::kTextSize, QFont::Normal});
    }
    row->setColor(color);
    row->setFixedHeight(Sm::kRowHeight);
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
    QList<Button *> rows;
    for (const AppActionSheetItem &item : items) {
        Button *row = makeRow(item.label, item.icon,
                              item.destructive ? theme.colors.error : theme.textColor(), context);
        row->setObjectName(QStringLiteral("AppActionSheetItem"));
        choicesLayout->addWidget(row);
        rows.append(row);
    }
    sheetLayout->addWidget(choices);

    auto *cancelCard = new DialogCard;
    auto *cancelLayout = new QVBoxLayout(cancelCard);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    Button *cancel = makeRow(cancelText, std::nullopt, theme.textColor(), context);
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
    QPointer<PopupRoute> guard(route);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        rows[index]->setOnPressed([guard, value = items[index].value] {
            if (guard)
                guard->complete(value);
        });
    }
    cancel->setOnPressed([guard] {
        if (guard)
            guard->complete(std::nullopt);
    });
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
