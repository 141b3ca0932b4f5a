#pragma once

// The common question dialog: a title, a text, an outlined cancel button (unless hidden) and a
// filled confirm button. Completes with true on confirm (after onConfirm ran), false on cancel,
// none when dismissed by a press outside (when dismissible) or by Escape.

#include "core/widgets/popup/popup_layer.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct AppAlertDialogMetrics
{
    static constexpr int kMaxWidth = 400;
    static constexpr int kWindowInset = 40;
    static constexpr int kPadding = 24;
    static constexpr qreal kTitleSize = 18;
    static constexpr QFont::Weight kTitleWeight = QFont::DemiBold;
    static constexpr qreal kContentSize = 14;
    static constexpr int kTitleSpacing = 12;
    static constexpr int kButtonsSpacing = 24;
    static constexpr int kButtonGap = 12;
};

struct AppAlertDialogOptions
{
    QString title;
    QString content;
    QString confirmText;
    // The catalog's "Cancel" when absent.
    std::optional<QString> cancelText;
    // Runs on confirm, before the dialog closes.
    std::function<void()> onConfirm;
    bool showCancel = true;
    bool barrierDismissible = true;
};

class AppAlertDialog
{
public:
    static PopupRoute *open(const QWidget *context, AppAlertDialogOptions options,
                            std::function<void(std::optional<bool>)> completion = {});
    static QCoro::Task<std::optional<bool>> show(const QWidget *context,
                                                 AppAlertDialogOptions options);
};

} // namespace velmo
