#pragma once

// The ways every screen tells the user something briefly. Each takes a widget of the screen as
// its context and reaches the toast host of its window (toast_host.h); without a host nothing
// is shown. Durations run on the host's clock.
//   - notification toasts in the stack at the top: showErrorToast, showSuccessToast;
//   - the loader overlay: showLoadingToast, showOverlayToast (a text toast), hidden by
//     hideLoadingToast; the timed text toasts hide it by themselves.

#include "core/widgets/toast/toast_widgets.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace velmo {

struct ToastDurations
{
    static constexpr std::chrono::milliseconds kError{4000};
    static constexpr std::chrono::milliseconds kSuccess{2000};
    // How long after its closing time a success toast is dismissed when it is still there,
    // counted from its first frame.
    static constexpr std::chrono::milliseconds kSuccessForcedDismissalExtra{800};
    static constexpr std::chrono::milliseconds kOverlayToast{2000};
};

// An error toast: the message as its title, the description (when given) below it; closes after
// `autoCloseDuration`. Gives the toast, or null without a host.
NotificationToast *
showErrorToast(const QWidget *context, const QString &message,
               std::chrono::milliseconds autoCloseDuration = ToastDurations::kError,
               const std::optional<QString> &description = std::nullopt);

// A success toast closing after `autoCloseDuration`; one that is still there `autoCloseDuration`
// plus 800 ms after its first frame is dismissed then.
NotificationToast *
showSuccessToast(const QWidget *context, const QString &message,
                 std::chrono::milliseconds autoCloseDuration = ToastDurations::kSuccess);

// Shows the loading toast, with `message` below the indicator when given, in the loader overlay.
void showLoadingToast(const QWidget *context, const std::optional<QString> &message = std::nullopt);
// Hides the loader overlay, whatever it shows.
void hideLoadingToast(const QWidget *context);
// Shows the loading toast without a message and gives a function that hides the loader overlay
// found now, also after `context` is gone.
std::function<void()> showLoadingToastUntilDone(const QWidget *context);

// Shows a text toast with the message in the loader overlay until something hides it.
void showOverlayToast(const QWidget *context, const QString &message);
// Shows a text toast, waits `duration`, then hides the loader overlay when `context` still
// exists (whatever the overlay shows by then). Ends after that.
QCoro::Task<void>
autoShowThenHideOverlayToast(const QWidget *context, QString message,
                             std::chrono::milliseconds duration = ToastDurations::kOverlayToast);
// Hides the loader overlay, then shows the message as a text toast for 2 s.
QCoro::Task<void> replaceLoadingToastWithOverlayToast(const QWidget *context, QString message);

} // namespace velmo
