#pragma once

// Asks for a whole number: an adaptive dialog with a digits-only field (focused, prefilled and
// all selected), a cancel and a confirm button. Confirm with an empty or unreadable field does
// nothing; otherwise the number, kept at least `min` and at most `max` (when given), closes the
// dialog, after `onSubmit` succeeded when one is given (a failure keeps the dialog open with an
// error line, and the dialog then cannot be dismissed by a press outside). Cancel and
// dismissing give none.

#include "core/widgets/dialogs/adaptive_dialog.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct NumberInputDialogMetrics
{
    static constexpr int kMaxWidth = 360;
    static constexpr int kFieldSpacing = 8;
    static constexpr int kButtonsSpacing = 20;
    static constexpr int kButtonGap = 12;
    static constexpr qreal kErrorSize = 12;
};

struct NumberInputOptions
{
    // Runs with the number before the dialog closes; a thrown error keeps the dialog open.
    std::function<QCoro::Task<void>(qint64)> onSubmit;
    std::optional<AdaptiveDialogShowType> showType;
};

// The number a confirm with `text` gives: none for an empty or unreadable text, else the number
// kept at least `min` and, when given, at most `max`.
std::optional<qint64> numberInputValue(const QString &text, std::optional<qint64> max, qint64 min);

PopupRoute *openNumberInputDialog(const QWidget *context, std::optional<qint64> initial,
                                  const QString &title, std::optional<qint64> max, qint64 min,
                                  NumberInputOptions options = {},
                                  std::function<void(std::optional<qint64>)> completion = {});

QCoro::Task<std::optional<qint64>>
showNumberInputDialog(const QWidget *context, std::optional<qint64> initial, QString title,
                      std::optional<qint64> max, qint64 min, NumberInputOptions options = {});

} // namespace velmo
