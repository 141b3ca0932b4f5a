#include "core/widgets/toast/toast_host.h"

#include <QEvent>

#include <algorithm>

namespace velmo {

// Loader overlay.

LoaderOverlay::LoaderOverlay(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("LoaderOverlay"));
    hide();
}

void LoaderOverlay::showContent(QWidget *content)
{
    if (m_content && m_content != content) {
        // Later: the content being replaced may be the sender of what asked for this.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    setGeometry(parentWidget()->rect());
    placeContent();
    show();
    raise();
}

void LoaderOverlay::hideContent()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    hide();
}

void LoaderOverlay::placeContent()
{
    if (!m_content)
        return;
    const QSize wanted = m_content->sizeHint().boundedTo(size());
    m_content->setGeometry(
        QRect(QPoint((width() - wanted.width()) / 2, (height() - wanted.height()) / 2), wanted));
}

void LoaderOverlay::resizeEvent(QResizeEvent *event)
{
    placeContent();
    QWidget::resizeEvent(event);
}

// Host.

ToastHost::ToastHost(QWidget &window, Clock &clock)
    : QObject(&window)
    , m_window(&window)
    , m_clock(clock)
    , m_overlay(new LoaderOverlay(&window))
{
    setObjectName(QStringLiteral("ToastHost"));
    window.installEventFilter(this);
}

ToastHost *ToastHost::install(QWidget &window, Clock &clock)
{
    if (auto *host = window.findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new ToastHost(window, clock);
}

ToastHost *ToastHost::find(const QWidget *context)
{
    for (const QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (auto *host = widget->findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

NotificationToast *ToastHost::addNotification(NotificationKind kind, QString title,
                                              std::optional<QString> description,
                                              std::chrono::milliseconds autoCloseDuration)
{
    auto *toast = new NotificationToast(kind, std::move(title), std::move(description),
                                        autoCloseDuration, m_clock, m_window);
    connect(toast, &NotificationToast::closed, this, [this, toast] {
        m_notifications.removeAll(toast);
        toast->deleteLater();
        placeNotifications();
    });
    m_notifications.append(toast);
    placeNotifications();
    toast->show();
    raiseSurfaces();
    return toast;
}

QList<NotificationToast *> ToastHost::notifications() const
{
    QList<NotificationToast *> toasts;
    for (const QPointer<NotificationToast> &toast : m_notifications) {
        if (toast && !toast->isClosed())
            toasts.append(toast);
    }
    return toasts;
}

void ToastHost::placeNotifications()
{
    const int margin = ToastMetrics::kStackMargin;
    const int width =
        std::max(1, std::min(ToastMetrics::kNotificationMaxWidth, m_window->width() - 2 * margin));
    int top = margin;
    for (NotificationToast *toast : notifications()) {
        const int height = toast->heightForWidth(width);
        toast->setGeometry((m_window->width() - width) / 2, top, width, height);
        top += height + ToastMetrics::kStackSpacing;
    }
}

void ToastHost::raiseSurfaces()
{
    if (m_overlay->isVisible())
        m_overlay->raise();
    for (NotificationToast *toast : notifications())
        toast->raise();
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_overlay->isVisible())
                m_overlay->setGeometry(m_window->rect());
            placeNotifications();
            break;
        case QEvent::ChildPolished:
            // A screen added later goes beneath the toasts.
            raiseSurfaces();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
