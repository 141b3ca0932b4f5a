#include "core/widgets/toast/toast_widgets.h"

#include "core/widgets/theme/theme.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {

using Metrics = ToastMetrics;

QFont withPixelSize(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

// Text wraps at word boundaries, and within a word that is wider than the line.
QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The size `text` takes when wrapped at `maxWidth`: its widest line and the lines' height.
QSize wrappedSize(const QFont &font, const QString &text, int maxWidth)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    layout.beginLayout();
    qreal width = 0;
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(maxWidth, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSize(std::min(qCeil(width), std::max(maxWidth, 1)), qCeil(height));
}

int wrappedHeight(const QFont &font, const QString &text, int width)
{
    return wrappedSize(font, text, width).height();
}

int wrappedWidth(const QFont &font, const QString &text, int maxWidth)
{
    return wrappedSize(font, text, maxWidth).width();
}

void drawWrapped(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment alignment)
{
    painter.drawText(QRectF(rect), text, wrapping(alignment));
}

void fillRoundedBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

void drawCross(QPainter &painter, const QRectF &box, const QColor &color, qreal stroke)
{
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = box.width() / 4;
    const QRectF cross = box.adjusted(inset, inset, -inset, -inset);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

// The kind's icon: a disc in the accent colour with an exclamation mark or a tick in white.
void drawKindIcon(QPainter &painter, const QRectF &box, NotificationKind kind)
{
    const QColor accent =
        kind == NotificationKind::error ? Metrics::kErrorAccent : Metrics::kSuccessAccent;
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(box);
    const qreal unit = box.width() / 24;
    const QPointF origin = box.topLeft();
    painter.setPen(QPen(Qt::white, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (kind == NotificationKind::error) {
        painter.drawLine(origin + QPointF(12, 7) * unit, origin + QPointF(12, 13) * unit);
        painter.drawPoint(origin + QPointF(12, 17) * unit);
    } else {
        QPainterPath tick;
        tick.moveTo(origin + QPointF(7.5, 12.5) * unit);
        tick.lineTo(origin + QPointF(10.5, 15.5) * unit);
        tick.lineTo(origin + QPointF(16.5, 9) * unit);
        painter.drawPath(tick);
    }
}

} // namespace

// Notification toast.

struct NotificationToast::Layout
{
    QRect icon;
    QRect title;
    QRect description;
    QRect close;
    int height = 0;
};

NotificationToast::NotificationToast(NotificationKind kind, QString title,
                                     std::optional<QString> description,
                                     std::chrono::milliseconds autoCloseDuration, Clock &clock,
                                     QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_clock(clock)
    , m_remaining(autoCloseDuration)
{
    setObjectName(QStringLiteral("NotificationToast"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Metrics::kNotificationShadow);
    shadow->setOffset(0, Metrics::kNotificationShadowOffsetY);
    shadow->setBlurRadius(Metrics::kNotificationShadowBlur);
    setGraphicsEffect(shadow);
    resumeClosing();
}

NotificationToast::~NotificationToast() = default;

NotificationToast::Layout NotificationToast::layoutFor(int width) const
{
    Layout layout;
    const int padding = Metrics::kNotificationPadding;
    const int gap = Metrics::kNotificationGap;
    const int textLeft = padding + Metrics::kNotificationIconSize + gap;
    const int closeLeft = width - padding - Metrics::kNotificationCloseSize;
    const int textWidth = std::max(1, closeLeft - gap - textLeft);
    const QFont titleFont = withPixelSize(font(), Metrics::kTitlePixelSize);
    const QFont descriptionFont = withPixelSize(font(), Metrics::kDescriptionPixelSize);

    const int titleHeight = wrappedHeight(titleFont, m_title, textWidth);
    layout.title = QRect(textLeft, padding, textWidth, titleHeight);
    int textHeight = titleHeight;
    if (m_description) {
        const int descriptionTop = padding + titleHeight + Metrics::kNotificationLineGap;
        const int descriptionHeight = wrappedHeight(descriptionFont, *m_description, textWidth);
        layout.description = QRect(textLeft, descriptionTop, textWidth, descriptionHeight);
        textHeight += Metrics::kNotificationLineGap + descriptionHeight;
    }
    const int contentHeight = std::max(textHeight, Metrics::kNotificationIconSize);
    layout.icon =
        QRect(padding, padding, Metrics::kNotificationIconSize, Metrics::kNotificationIconSize);
    layout.close =
        QRect(closeLeft, padding, Metrics::kNotificationCloseSize, Metrics::kNotificationCloseSize);
    layout.height = contentHeight + 2 * padding;
    return layout;
}

QSize NotificationToast::sizeHint() const
{
    return QSize(Metrics::kNotificationMaxWidth, heightForWidth(Metrics::kNotificationMaxWidth));
}

int NotificationToast::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

QRect NotificationToast::closeButtonRect() const
{
    return layoutFor(width()).close;
}

void NotificationToast::dismiss()
{
    if (m_closed)
        return;
    m_closed = true;
    m_autoClose.reset();
    m_forcedDismissal.reset();
    hide();
    Q_EMIT closed();
}

void NotificationToast::dismissAfterFirstFrame(std::chrono::milliseconds delay)
{
    m_forcedDelay = delay;
    if (m_framesShown && !m_closed)
        m_forcedDismissal = m_clock.schedule(delay, [this] { dismiss(); });
}

void NotificationToast::pauseClosing()
{
    if (!m_autoClose)
        return;
    m_remaining = std::max(std::chrono::nanoseconds{0}, m_closeAt - m_clock.monotonic());
    m_autoClose.reset();
}

void NotificationToast::resumeClosing()
{
    if (m_closed || m_autoClose)
        return;
    m_closeAt = m_clock.monotonic() + m_remaining;
    m_autoClose = m_clock.schedule(std::chrono::ceil<std::chrono::milliseconds>(m_remaining),
                                   [this] { dismiss(); });
}

void NotificationToast::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedBox(painter, QRectF(rect()), Metrics::kNotificationRadius,
                   theme.colors.surfaceBright);
    drawKindIcon(painter, QRectF(layout.icon), m_kind);

    painter.setPen(theme.colors.onSurface);
    painter.setFont(withPixelSize(font(), Metrics::kTitlePixelSize));
    drawWrapped(painter, layout.title, m_title, Qt::AlignLeft | Qt::AlignTop);
    if (m_description) {
        painter.setPen(theme.colors.onSurfaceVariant);
        painter.setFont(withPixelSize(font(), Metrics::kDescriptionPixelSize));
        drawWrapped(painter, layout.description, *m_description, Qt::AlignLeft | Qt::AlignTop);
    }
    drawCross(painter, QRectF(layout.close), theme.colors.onSurfaceVariant, 1.5);

    if (!m_framesShown) {
        m_framesShown = true;
        if (m_forcedDelay)
            dismissAfterFirstFrame(*m_forcedDelay);
        Q_EMIT firstFrameShown();
    }
}

void NotificationToast::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    pauseClosing();
    QWidget::enterEvent(event);
}

void NotificationToast::leaveEvent(QEvent *event)
{
    m_hovered = false;
    if (!m_dragStartX)
        resumeClosing();
    QWidget::leaveEvent(event);
}

void NotificationToast::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragStartX = qRound(event->globalPosition().x());
    m_dragOffset = 0;
    event->accept();
}

void NotificationToast::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragStartX)
        return QWidget::mouseMoveEvent(event);
    const int offset = qRound(event->globalPosition().x()) - *m_dragStartX;
    move(x() + offset - m_dragOffset, y());
    m_dragOffset = offset;
}

void NotificationToast::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragStartX || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int offset = m_dragOffset;
    m_dragStartX.reset();
    m_dragOffset = 0;
    if (std::abs(offset) > width() * Metrics::kDragDismissShare) {
        dismiss();
        return;
    }
    move(x() - offset, y());
    if (offset == 0 && closeButtonRect().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    if (!m_hovered)
        resumeClosing();
}

// Loading toast.

LoadingToast::LoadingToast(std::optional<QString> message, QWidget *parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_wave(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("LoadingToast"));
    m_wave->setStartValue(0.0);
    m_wave->setEndValue(1.0);
    m_wave->setDuration(Metrics::kLoadingCycleMs);
    m_wave->setLoopCount(-1);
    connect(m_wave, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_wave->start();
}

QRect LoadingToast::messageRect() const
{
    if (!m_message)
        return {};
    const int width = wrappedWidth(font(), *m_message, Metrics::kLoadingMessageMaxWidth);
    const int height = wrappedHeight(font(), *m_message, width);
    return QRect(0, 0, width, height);
}

QSize LoadingToast::sizeHint() const
{
    const QRect message = messageRect();
    const int contentWidth = std::max(Metrics::kLoadingIndicatorSize, message.width());
    int contentHeight = Metrics::kLoadingIndicatorSize;
    if (m_message)
        contentHeight += Metrics::kLoadingMessageGap + message.height();
    return QSize(
        std::max(Metrics::kLoadingMinimumExtent, contentWidth + 2 * Metrics::kLoadingPadding),
        std::max(Metrics::kLoadingMinimumExtent, contentHeight + 2 * Metrics::kLoadingPadding));
}

void LoadingToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedBox(painter, QRectF(rect()), Metrics::kLoadingRadius, Metrics::kOverlayBackground);

    // The dots rise one after the other, a wave running across the indicator's square.
    const QRect message = messageRect();
    int contentHeight = Metrics::kLoadingIndicatorSize;
    if (m_message)
        contentHeight += Metrics::kLoadingMessageGap + message.height();
    const int top = (height() - contentHeight) / 2;
    const qreal size = Metrics::kLoadingIndicatorSize;
    const QRectF indicator((width() - size) / 2, top, size, size);
    const qreal dot = size / 5;
    const qreal phase = m_wave->currentValue().toReal();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Metrics::kOverlayForeground);
    for (int i = 0; i < Metrics::kLoadingDotCount; ++i) {
        const qreal angle =
            2 * std::numbers::pi * (phase - qreal(i) / (2 * Metrics::kLoadingDotCount));
        const qreal rise = (std::sin(angle) + 1) / 2 * (size - dot) / 2;
        const QPointF centre(indicator.left() + dot / 2 + i * 2 * dot,
                             indicator.center().y() + (size - dot) / 4 - rise);
        painter.drawEllipse(centre, dot / 2, dot / 2);
    }

    if (m_message) {
        painter.setPen(Metrics::kOverlayForeground);
        painter.setFont(font());
        const QRect textRect((width() - message.width()) / 2,
                             top + Metrics::kLoadingIndicatorSize + Metrics::kLoadingMessageGap,
                             message.width(), message.height());
        drawWrapped(painter, textRect, *m_message, Qt::AlignHCenter | Qt::AlignTop);
    }
}

// Text toast.

OverlayToastCloseButton::OverlayToastCloseButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("OverlayToastCloseButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize OverlayToastCloseButton::sizeHint() const
{
    return QSize(Metrics::kOverlayToastCloseButtonSize, Metrics::kOverlayToastCloseButtonSize);
}

void OverlayToastCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal icon = Metrics::kOverlayToastCloseIconSize;
    const QRectF box((width() - icon) / 2, (height() - icon) / 2, icon, icon);
    drawCross(painter, box, Metrics::kOverlayForeground, 2);
}

OverlayToast::OverlayToast(QString message, std::function<void()> onClose, QString closeTooltip,
                           QWidget *parent)
    : QWidget(parent)
    , m_message(std::move(message))
{
    setObjectName(QStringLiteral("OverlayToast"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (onClose) {
        m_closeButton = new OverlayToastCloseButton(this);
        m_closeButton->setToolTip(closeTooltip);
        connect(m_closeButton, &QAbstractButton::clicked, this,
                [onClose = std::move(onClose)] { onClose(); });
    }
}

QRect OverlayToast::messageRect(int width) const
{
    const int closeWidth = m_closeButton ? m_closeButton->width() : 0;
    const int room = width - 2 * Metrics::kOverlayToastPaddingX - closeWidth;
    const int textHeight = wrappedHeight(font(), m_message, room);
    const int rowHeight = std::max(textHeight, closeWidth);
    return QRect(Metrics::kOverlayToastPaddingX,
                 Metrics::kOverlayToastPaddingY + (rowHeight - textHeight) / 2, room, textHeight);
}

QSize OverlayToast::sizeHint() const
{
    const int closeWidth = m_closeButton ? m_closeButton->width() : 0;
    const int maxRoom =
        Metrics::kOverlayToastMaxWidth - 2 * Metrics::kOverlayToastPaddingX - closeWidth;
    const int textWidth = wrappedWidth(font(), m_message, maxRoom);
    const int width = textWidth + 2 * Metrics::kOverlayToastPaddingX + closeWidth;
    const int textHeight = wrappedHeight(font(), m_message, textWidth);
    return QSize(width, std::max(textHeight, closeWidth) + 2 * Metrics::kOverlayToastPaddingY);
}

void OverlayToast::resizeEvent(QResizeEvent *event)
{
    if (m_closeButton) {
        m_closeButton->move(width() - Metrics::kOverlayToastPaddingX - m_closeButton->width(),
                            (height() - m_closeButton->height()) / 2);
    }
    QWidget::resizeEvent(event);
}

void OverlayToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedBox(painter, QRectF(rect()), Metrics::kOverlayToastRadius,
                   Metrics::kOverlayBackground);
    painter.setPen(Metrics::kOverlayForeground);
    painter.setFont(font());
    drawWrapped(painter, messageRect(width()), m_message, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace velmo
