#pragma once

// A short list of choices over the screen: a card of rows (a destructive one in the error
// colour) with an optional title, and a cancel entry below it. Completes with the chosen row's
// value, or none when cancelled or dismissed by a press outside.

#include "core/widgets/icons/icons.h"
#include "core/widgets/popup/popup_layer.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct AppActionSheetMetrics
{
    static constexpr int kMaxWidth = 340;
    // Space between the sheet and the window's edges, and between the two cards.
    static constexpr int kMargin = 16;
    static constexpr int kCardGap = 8;
    static constexpr int kRowHeight = 52;
    static constexpr int kIconSize = 20;
    static constexpr int kIconSpacing = 8;
    static constexpr qreal kTextSize = 16;
    static constexpr qreal kTitleSize = 13;
    static constexpr int kTitlePadding = 14;
};

struct AppActionSheetItem
{
    QString label;
    QVariant value;
    std::optional<IconGlyph> icon = std::nullopt;
    bool destructive = false;
};

class AppActionSheet
{
public:
    static PopupRoute *open(const QWidget *context, QList<AppActionSheetItem> items,
                            QString cancelText, std::optional<QString> title = std::nullopt,
                            PopupCompletion completion = {});
    static QCoro::Task<PopupResult> show(const QWidget *context, QList<AppActionSheetItem> items,
                                         QString cancelText,
                                         std::optional<QString> title = std::nullopt);
};

} // namespace velmo
