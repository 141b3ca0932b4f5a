#include "core/widgets/toast/toasts.h"

#include "core/widgets/toast/toast_host.h"

#include <QPointer>

namespace velmo {

namespace {

// The loader overlay found last, where a hide goes when its context has none.
QPointer<LoaderOverlay> &lastLoaderOverlay()
{
    static QPointer<LoaderOverlay> overlay;
    return overlay;
}

LoaderOverlay *loaderOverlayFor(const QWidget *context)
{
    if (ToastHost *host = ToastHost::find(context))
        lastLoaderOverlay() = &host->loaderOverlay();
    return lastLoaderOverlay();
}

void showInLoaderOverlay(const QWidget *context, QWidget *content)
{
    if (LoaderOverlay *overlay = loaderOverlayFor(context))
        overlay->showContent(content);
    else
        delete content;
}

} // namespace

NotificationToast *showErrorToast(const QWidget *context, const QString &message,
                                  std::chrono::milliseconds autoCloseDuration,
                                  const std::optional<QString> &description)
{
    ToastHost *host = ToastHost::find(context);
    if (!host)
        return nullptr;
    return host->addNotification(NotificationKind::error, message, description, autoCloseDuration);
}

NotificationToast *showSuccessToast(const QWidget *context, const QString &message,
                                    std::chrono::milliseconds autoCloseDuration)
{
    ToastHost *host = ToastHost::find(context);
    if (!host)
        return nullptr;
    NotificationToast *toast =
        host->addNotification(NotificationKind::success, message, std::nullopt, autoCloseDuration);
    toast->dismissAfterFirstFrame(autoCloseDuration + ToastDurations::kSuccessForcedDismissalExtra);
    return toast;
}

void showLoadingToast(const QWidget *context, const std::optional<QString> &message)
{
    showInLoaderOverlay(context, new LoadingToast(message));
}

void hideLoadingToast(const QWidget *context)
{
    if (LoaderOverlay *overlay = loaderOverlayFor(context))
        overlay->hideContent();
}

std::function<void()> showLoadingToastUntilDone(const QWidget *context)
{
    showLoadingToast(context);
    QPointer<LoaderOverlay> overlay = loaderOverlayFor(context);
    return [overlay] {
        if (overlay)
            overlay->hideContent();
    };
}

void showOverlayToast(const QWidget *context, const QString &message)
{
    showInLoaderOverlay(context, new OverlayToast(message));
}

QCoro::Task<void> autoShowThenHideOverlayToast(const QWidget *context, QString message,
                                               std::chrono::milliseconds duration)
{
    const QPointer<const QWidget> alive(context);
    ToastHost *host = ToastHost::find(context);
    showOverlayToast(context, message);
    if (!host)
        co_return;
    co_await sleepFor(host->clock(), duration);
    if (!alive)
        co_return;
    hideLoadingToast(alive);
}

QCoro::Task<void> replaceLoadingToastWithOverlayToast(const QWidget *context, QString message)
{
    hideLoadingToast(context);
    co_await autoShowThenHideOverlayToast(context, std::move(message),
                                          ToastDurations::kOverlayToast);
}

} // namespace velmo
