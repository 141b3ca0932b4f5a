#pragma once

// The toasts' own parts, painted from the theme and the fixed colours the design gives them:
// the notification toast of the stack at the top of the window, and the two contents of the
// loader overlay, the loading toast and the text toast (OverlayToast).

#include "core/time/clock.h"

#include <QAbstractButton>
#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace velmo {

// Colours and metrics of the toasts, in logical pixels.
struct ToastMetrics
{
    static inline const QColor kErrorAccent = QColor::fromRgba(0xFFFF3A30);
    static inline const QColor kSuccessAccent = QColor::fromRgba(0xFF32BC32);
    // The notification toast's one soft shadow.
    static inline const QColor kNotificationShadow = QColor::fromRgba(0x14000000);
    static constexpr qreal kNotificationShadowOffsetY = 20;
    static constexpr qreal kNotificationShadowBlur = 30;
    static constexpr int kTitlePixelSize = 15;
    static constexpr int kDescriptionPixelSize = 14;
    // The notification toast's box: its widest, corners, inner padding, the accent icon, the gap
    // between icon, texts and close button, and the close button's cross.
    static constexpr int kNotificationMaxWidth = 400;
    static constexpr qreal kNotificationRadius = 12;
    static constexpr int kNotificationPadding = 16;
    static constexpr int kNotificationIconSize = 24;
    static constexpr int kNotificationGap = 12;
    static constexpr int kNotificationLineGap = 4;
    static constexpr int kNotificationCloseSize = 16;
    // The stack: its distance from the top and the window's sides, and between two toasts.
    static constexpr int kStackMargin = 16;
    static constexpr int kStackSpacing = 10;
    // A toast dragged sideways by more than this share of its width is dismissed.
    static constexpr qreal kDragDismissShare = 0.4;

    // Both loader-overlay contents: grey boxes with white content.
    static inline const QColor kOverlayBackground = QColor::fromRgba(0xFF424242);
    static inline const QColor kOverlayForeground = QColor::fromRgba(0xFFFFFFFF);
    // The loading toast.
    static constexpr int kLoadingMinimumExtent = 50;
    static constexpr int kLoadingPadding = 24;
    static constexpr qreal kLoadingRadius = 16;
    static constexpr int kLoadingIndicatorSize = 24;
    static constexpr int kLoadingMessageGap = 12;
    static constexpr int kLoadingMessageMaxWidth = 220;
    static constexpr int kLoadingDotCount = 3;
    static constexpr int kLoadingCycleMs = 1200;
    // The text toast.
    static constexpr int kOverlayToastMaxWidth = 320;
    static constexpr int kOverlayToastPaddingX = 16;
    static constexpr int kOverlayToastPaddingY = 8;
    static constexpr qreal kOverlayToastRadius = 8;
    static constexpr int kOverlayToastCloseIconSize = 18;
    static constexpr int kOverlayToastCloseButtonSize = 36;
};

enum class NotificationKind { error, success };

// One notification toast: an accent icon of its kind, a title, an optional description, and a
// close button that is always shown. It closes itself after its closing time, which is paused
// while the mouse pointer rests on it; it can be dragged away sideways.
class NotificationToast : public QWidget
{
    Q_OBJECT

public:
    NotificationToast(NotificationKind kind, QString title, std::optional<QString> description,
                      std::chrono::milliseconds autoCloseDuration, Clock &clock,
                      QWidget *parent = nullptr);
    ~NotificationToast() override;

    NotificationKind kind() const { return m_kind; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &description() const { return m_description; }
    bool isClosed() const { return m_closed; }
    // Whether the toast has been painted once.
    bool hasShownFrame() const { return m_framesShown; }
    bool isClosingPaused() const { return !m_autoClose; }

    // Closes the toast now (the close button, a drag, or its closing time); nothing happens when
    // it is closed already. The host removes it.
    void dismiss();
    // After the first frame, dismisses the toast `delay` later whatever its closing time does.
    void dismissAfterFirstFrame(std::chrono::milliseconds delay);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void closed();
    void firstFrameShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Layout;
    Layout layoutFor(int width) const;
    QRect closeButtonRect() const;
    void pauseClosing();
    void resumeClosing();

    NotificationKind m_kind;
    QString m_title;
    std::optional<QString> m_description;
    Clock &m_clock;
    std::chrono::nanoseconds m_closeAt{};
    std::chrono::nanoseconds m_remaining{};
    std::unique_ptr<ScheduledTimer> m_autoClose;
    std::unique_ptr<ScheduledTimer> m_forcedDismissal;
    std::optional<std::chrono::milliseconds> m_forcedDelay;
    bool m_framesShown = false;
    bool m_closed = false;
    bool m_hovered = false;
    std::optional<int> m_dragStartX;
    int m_dragOffset = 0;
};

// The loading toast: a white wave of dots with an optional message below, on a grey box.
class LoadingToast : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingToast(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);

    const std::optional<QString> &message() const { return m_message; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect messageRect() const;

    std::optional<QString> m_message;
    QVariantAnimation *m_wave;
};

// The close button of a text toast: a white cross.
class OverlayToastCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OverlayToastCloseButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The text toast: a message in white on a grey box, with a close button when it has a close
// action. `closeTooltip` is the close button's tooltip (the catalog's text for "close").
class OverlayToast : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayToast(QString message, std::function<void()> onClose = {},
                          QString closeTooltip = {}, QWidget *parent = nullptr);

    const QString &message() const { return m_message; }
    // The close button, or null without a close action.
    QAbstractButton *closeButton() const { return m_closeButton; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect messageRect(int width) const;

    QString m_message;
    OverlayToastCloseButton *m_closeButton = nullptr;
};

} // namespace velmo
