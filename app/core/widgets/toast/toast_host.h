#pragma once

// The two surfaces the toasts are drawn on, over one top-level window: the notification stack at
// the top centre, which holds several notification toasts at once, and the loader overlay, one
// slot above every screen that shows one content at a time (showing replaces, hiding empties).
// The root page installs the host on its window; the toast functions (toasts.h) find it from any
// widget inside. Both surfaces stay above the window's other children.

#include "core/time/clock.h"
#include "core/widgets/toast/toast_widgets.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmo {

// The loader overlay: covers the window while it shows a content, centred; the screens beneath
// take no input meanwhile.
class LoaderOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit LoaderOverlay(QWidget *window);

    // Shows `content` (taken), replacing what the overlay showed.
    void showContent(QWidget *content);
    // Hides the overlay, whatever it shows.
    void hideContent();
    // What the overlay shows, or null.
    QWidget *content() const { return m_content; }

    void placeContent();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
};

class ToastHost : public QObject
{
    Q_OBJECT

public:
    // The host of `window` (a top-level widget), made on the first call. Its timers run on
    // `clock`, which must outlive the window.
    static ToastHost *install(QWidget &window, Clock &clock);
    // The host of the window of `context`, or of the nearest ancestor that has one.
    static ToastHost *find(const QWidget *context);

    Clock &clock() const { return m_clock; }
    QWidget *window() const { return m_window; }

    // Adds a notification toast to the stack.
    NotificationToast *addNotification(NotificationKind kind, QString title,
                                       std::optional<QString> description,
                                       std::chrono::milliseconds autoCloseDuration);
    // The toasts in the stack, top first.
    QList<NotificationToast *> notifications() const;

    LoaderOverlay &loaderOverlay() const { return *m_overlay; }
    // Puts the overlay and the notifications back above the window's other children (the popup
    // layer calls it after raising itself).
    void raiseSurfaces();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToastHost(QWidget &window, Clock &clock);
    void placeNotifications();

    QWidget *m_window;
    Clock &m_clock;
    LoaderOverlay *m_overlay;
    QList<QPointer<NotificationToast>> m_notifications;
};

} // namespace velmo
